// The difficulty table: its lookup, the developer's override file and what a damaged one does, the
// checks on the game's own table, and the schedule that climbs through the steps as a run goes on.
#include <gtest/gtest.h>

#include "content/patterns_assets.h"
#include "game/track/difficulty_data.h"
#include "patterns_fixture.h"

using namespace bexo;
using bexo::testing::LogCapture;
using bexo::testing::TempDir;

namespace {

Difficulty Step(int rating, int duration, float speed, int cars = 2) {
    Difficulty d;
    d.name = "Step" + std::to_string(rating);
    d.difficultyRating = rating;
    d.durationOfDifficulty = duration;
    d.playerSpeed = speed;
    d.gapBetweenObstacles = {float(10 + rating), float(20 + rating)};
    for (int i = 0; i < cars; ++i) {
        ObstacleData o;
        o.speed = float(i);
        o.probability = 10 * (i + 1);
        o.count = {0, i + 1};
        d.obstacles.push_back(o);
    }
    return d;
}

std::shared_ptr<DifficultyData> Table(std::initializer_list<Difficulty> steps) {
    auto t = std::make_shared<DifficultyData>();
    t->difficulty = steps;
    return t;
}

/// Points the override at a scratch folder for one test.
class OverrideFolder {
public:
    OverrideFolder() { DifficultyData::SetDataFolder(dir.path()); }
    ~OverrideFolder() { DifficultyData::SetDataFolder({}); }
    void Write(const std::string& text) const { dir.Write(DifficultyData::kOverrideFileName, text); }
    std::string Read() const { return dir.Read(DifficultyData::kOverrideFileName); }
    TempDir dir;
};

}  // namespace

TEST(DifficultyTable, UnclaimedNumbersTakeTheLastStep) {
    auto t = Table({Step(0, 30, 9), Step(1, 30, 10), Step(2, 30, 11)});
    struct Case {
        int number;
        int rating;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}, Case{-1, 2}})
        EXPECT_EQ(t->Lookup(c.number).difficultyRating, c.rating) << "difficulty " << c.number;
    // The last step also serves its own rating when an earlier step claims it first.
    auto dup = Table({Step(0, 30, 9), Step(1, 30, 10), Step(1, 30, 12)});
    EXPECT_EQ(dup->Lookup(1).playerSpeed, 10.0f);
    EXPECT_EQ(dup->Lookup(5).playerSpeed, 12.0f);
    EXPECT_EQ(Table({})->Lookup(3).playerSpeed, 0.0f) << "an empty table answers with a blank step";
}

TEST(DifficultyTable, OverrideFileIsSearchedWhileItExists) {
    OverrideFolder folder;
    auto t = Table({Step(0, 30, 9), Step(1, 30, 10), Step(2, 30, 11)});
    DataHandler edited;
    edited.modifiedDifficulty = {Step(0, 40, 15), Step(1, 50, 16), Step(2, 60, 17)};
    edited.modifiedDifficulty[1].obstacles[1].probability = 99;
    folder.Write(DataHandlerToJson(edited));

    ASSERT_TRUE(t->InitList());
    EXPECT_EQ(t->Lookup(1).playerSpeed, 16.0f) << "the override list answers";
    EXPECT_EQ(t->difficulty[1].playerSpeed, 16.0f) << "and its values are copied over the table";
    EXPECT_EQ(t->difficulty[1].durationOfDifficulty, 50);
    EXPECT_EQ(t->difficulty[1].obstacles[1].probability, 99);
    EXPECT_EQ(t->difficulty[1].name, "Step1") << "names are not copied";
    EXPECT_EQ(t->difficulty[2].playerSpeed, 11.0f) << "nor is the last step";

    std::filesystem::remove(folder.dir.path() / DifficultyData::kOverrideFileName);
    t->difficulty[1].playerSpeed = 10.5f;
    EXPECT_EQ(t->Lookup(1).playerSpeed, 10.5f) << "without the file the table answers again";
}

TEST(DifficultyTable, AShorterOverrideReachesOnlyAsFarAsItGoes) {
    OverrideFolder folder;
    auto t = Table({Step(0, 30, 9, 3), Step(1, 30, 10, 3), Step(2, 30, 11, 3), Step(3, 30, 12, 3)});
    DataHandler edited;
    edited.modifiedDifficulty = {Step(0, 45, 14, 1)};
    folder.Write(DataHandlerToJson(edited));

    ASSERT_TRUE(t->InitList());
    EXPECT_EQ(t->difficulty[0].playerSpeed, 14.0f);
    EXPECT_EQ(t->difficulty[0].obstacles[0].probability, 10);
    EXPECT_EQ(t->difficulty[0].obstacles[2].probability, 30) << "cars the override lacks keep their values";
    EXPECT_EQ(t->difficulty[1].playerSpeed, 10.0f);
    EXPECT_EQ(t->difficulty[2].playerSpeed, 11.0f);
    EXPECT_EQ(t->Lookup(3).playerSpeed, 14.0f) << "the one-step override serves every number";
}

TEST(DifficultyTable, AnUnusableOverrideLeavesTheTableInForceAndTheFileInPlace) {
    struct Case {
        const char* what;
        const char* text;
    };
    for (Case c :
         {Case{"not JSON", "{\"modifiedDifficulty\": [ {"}, Case{"not an object", "[1, 2, 3]"},
          Case{"no list", "{\"difficulty\": []}"},
          Case{"list of the wrong kind", "{\"modifiedDifficulty\": 5}"},
          Case{"step of the wrong shape", "{\"modifiedDifficulty\": [{\"playerSpeed\": \"fast\"}]}"},
          Case{"cars of the wrong shape", "{\"modifiedDifficulty\": [{\"obstacles\": [{\"count\": 3}]}]}"},
          Case{"empty list", "{\"modifiedDifficulty\": []}"}}) {
        SCOPED_TRACE(c.what);
        OverrideFolder folder;
        folder.Write(c.text);
        auto t = Table({Step(0, 30, 9), Step(1, 30, 10), Step(2, 30, 11)});
        LogCapture log;
        EXPECT_FALSE(t->InitList());
        EXPECT_TRUE(log.Has(DifficultyData::GetDataPath())) << "the log line names the file";
        EXPECT_TRUE(log.Has("built-in difficulty table"));
        EXPECT_EQ(t->Lookup(1).playerSpeed, 10.0f);
        EXPECT_EQ(t->difficulty[0].playerSpeed, 9.0f);
        EXPECT_EQ(folder.Read(), c.text) << "the developer's file is left as it was";
    }
}

TEST(DifficultyTable, OverrideFileRoundTripsInTheEditorsShape) {
    DataHandler h;
    h.modifiedDifficulty = {Step(0, 30, 9.5f), Step(4, 60, 16.7f)};
    std::string text = DataHandlerToJson(h);
    EXPECT_LT(text.find("\"name\""), text.find("\"difficultyRating\""));
    EXPECT_LT(text.find("\"bossDistance\""), text.find("\"gapBetweenObstacles\""));
    EXPECT_NE(text.find("16.7,"), std::string::npos) << text;
    DataHandler back;
    std::string error;
    ASSERT_TRUE(ParseDataHandler(text, back, &error)) << error;
    ASSERT_EQ(back.modifiedDifficulty.size(), 2u);
    EXPECT_EQ(back.modifiedDifficulty[1].difficultyRating, 4);
    EXPECT_EQ(back.modifiedDifficulty[1].obstacles[1].count.maximumCount, 2);
}

TEST(DifficultyTable, AFaultInTheGamesTableNamesTheFileAndTheField) {
    const std::filesystem::path shipped = content::AssetDataDir();
    std::string table;
    {
        std::ifstream in(shipped / "difficulty.json");
        table.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(table.empty());
    auto replaceFirst = [](std::string s, const std::string& from, const std::string& to) {
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    auto nth = [](const std::string& s, const std::string& what, int n) {
        size_t at = 0;
        for (int i = 0; i <= n; ++i)
            at = s.find(what, i == 0 ? 0 : at + 1);
        return at;
    };
    // The fourth step's speed, as a word.
    std::string fourth = table;
    size_t speedAt = nth(fourth, "\"playerSpeed\": ", 3);
    ASSERT_NE(speedAt, std::string::npos);
    fourth.replace(speedAt, std::string("\"playerSpeed\": 12.0").size(), "\"playerSpeed\": \"fast\"");

    struct Case {
        std::string text;
        std::string message;
    };
    std::vector<Case> cases = {
        {fourth, "difficulty.json: steps[3].playerSpeed must be a number"},
        {replaceFirst(table, "\"durationOfDifficulty\": 30,", ""),
         "steps[0].durationOfDifficulty is missing"},
        {replaceFirst(table, "\"difficultyRating\": 0", "\"difficultyRating\": 12"),
         "steps[0].difficultyRating must be a pattern rating from 0 to 9"},
        {replaceFirst(table, "\"obstacle\": \"ParkedVan\"", "\"obstacle\": \"Tractor\""),
         "steps[0].obstacles[1].obstacle names no car of cars.json (\"Tractor\")"},
        {replaceFirst(table, "\"probability\": 70", "\"probability\": 170"),
         "steps[0].obstacles[0].probability must be a percentage from 0 to 100"},
        {replaceFirst(table, "\"minimumCount\": 0, \"maximumCount\": 3",
                      "\"minimumCount\": 3, \"maximumCount\": 1"),
         "steps[0].obstacles[0].count.maximumCount must not be below minimumCount"},
        {"{\"steps\": {}}", "difficulty.json: steps must be an array"},
        {"{\"steps\": [", "difficulty.json: is not JSON"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const char* f : {"cars.json", "patterns.json"})
            std::filesystem::copy_file(shipped / f, dir.path() / f);
        dir.Write("difficulty.json", c.text);
        content::PatternAssets assets;
        std::string error;
        EXPECT_FALSE(content::LoadPatternAssets(dir.path(), assets, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find((dir.path() / "difficulty.json").string()), 0u)
            << "the message starts with the file";
    }
    content::PatternAssets assets;
    std::string error;
    EXPECT_TRUE(content::LoadPatternAssets(shipped, assets, &error)) << error;
}

// ---- the schedule
// -------------------------------------------------------------------------------------------

namespace {
class DifficultySchedule : public bexo::testing::PatternsFixture {};
}  // namespace

TEST_F(DifficultySchedule, StagesFollowTheTablesDurationsFromTheOutfitsBase) {
    gm().difficultyData = Table({Step(0, 30, 9), Step(1, 60, 10), Step(2, 90, 11)});
    gm().BuildDifficultyStages();
    EXPECT_EQ(gm().difficultyDurations, (std::vector<int>{30, 90, 180}));
    //                         P = 10 20 30 ... 80     90 ... 170                    180 190 200
    std::vector<int> expected = {0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    for (int base : {0, 3}) {
        gm().playerID = base;
        gm().ResetDifficulty();
        bexo::testing::Fired changed(GameManager::OnDifficultyChanged);
        for (size_t i = 0; i < expected.size(); ++i) {
            gm().ManageDifficulty();
            EXPECT_EQ(gm().difficulty, base + expected[i])
                << "outfit " << base << ", play time " << gm().playTime;
        }
        EXPECT_EQ(changed(), 2u);
        EXPECT_EQ(GameManager::GameDifficulty(), base + 2);
    }
}

TEST_F(DifficultySchedule, APausedMinuteDoesNotAdvanceIt) {
    gm().difficultyData = Table({Step(0, 10, 9), Step(1, 10, 10), Step(2, 10, 11), Step(3, 1000, 12)});
    gm().BuildDifficultyStages();
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    Seconds(11);
    float played = gm().playTime;
    int difficulty = gm().difficulty;
    EXPECT_GE(played, 10.0f);
    gm().PauseGame();
    Seconds(60);
    EXPECT_EQ(gm().playTime, played);
    EXPECT_EQ(gm().difficulty, difficulty);
    gm().ResumeGame();
    Seconds(15);  // the resume countdown, then play again
    EXPECT_GT(gm().playTime, played);
}

TEST_F(DifficultySchedule, TheShippedTableMakesARunOfSeveralMinutes) {
    const auto& steps = gm().difficultyData->difficulty;
    ASSERT_GE(steps.size(), 10u);
    EXPECT_GE(gm().difficultyDurations.back(), 8 * 60) << "the top step comes after minutes, not seconds";
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].difficultyRating, std::min<int>(static_cast<int>(i), 9)) << "step " << i;
        if (i == 0) continue;
        EXPECT_GT(steps[i].playerSpeed, steps[i - 1].playerSpeed) << "step " << i;
        EXPECT_LE(steps[i].playerSpeed - steps[i - 1].playerSpeed, 2.0f) << "no jumps in speed at step " << i;
        EXPECT_GE(steps[i].gapBetweenObstacles.minimumDistance,
                  steps[i - 1].gapBetweenObstacles.minimumDistance);
    }
    // The lookup's view of a run: the outfit's base plus the stage, the top step serving all beyond.
    EXPECT_EQ(gm().difficultyData->Lookup(0).playerSpeed, steps.front().playerSpeed);
    EXPECT_EQ(gm().difficultyData->Lookup(16).playerSpeed, steps.back().playerSpeed);
}
