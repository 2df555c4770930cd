// The difficulty table: its lookup, the developer's override file and what a damaged one does, the
// checks on the game's own table, and the schedule that climbs through the steps as a run goes on.
#include <gtest/gtest.h>

#include <climits>

#include "content/patterns_assets.h"
#include "game/track/difficulty_data.h"
#include "patterns_fixture.h"

using namespace bexo;
using bexo::testing::LogCapture;
using bexo::testing::TempDir;

namespace {

// Builds a step whose values follow from its arguments, so a test can tell which step it got.
// Step(1, 30, 10) is named "Step1", has a gap of 11 to 21, and two cars: speeds 0 and 1,
// probabilities 10 and 20, counts 0 to 1 and 0 to 2. Several tests below rely on these exact
// figures.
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

// Makes a table in memory, with nothing read from disk. The order of the steps matters: the last
// one is the fallback of Lookup.
std::shared_ptr<DifficultyData> Table(std::initializer_list<Difficulty> steps) {
    auto t = std::make_shared<DifficultyData>();
    t->difficulty = steps;
    return t;
}

/// Points the override at a scratch folder for one test.
class OverrideFolder {
public:
    // The data folder is a static setting of DifficultyData, so it reaches every table in the
    // process, not just one. The member `dir` is built before this body runs, so its path is ready
    // here.
    OverrideFolder() { DifficultyData::SetDataFolder(dir.path()); }
    // Puts the setting back so that later tests do not look in this folder. The body runs before
    // `dir` is destroyed, so the setting never points at a folder already gone.
    ~OverrideFolder() { DifficultyData::SetDataFolder({}); }
    void Write(const std::string& text) const { dir.Write(DifficultyData::kOverrideFileName, text); }
    std::string Read() const { return dir.Read(DifficultyData::kOverrideFileName); }
    TempDir dir;
};

}  // namespace

// Lookup goes by a step's rating, not by its position. A number that matches no rating, whether
// too high (7) or negative (-1), gets the last step.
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
    // The first match wins: the second step, with speed 10, takes rating 1. The last step has the
    // same rating but is reached only by unclaimed numbers such as 5, hence 12.
    EXPECT_EQ(dup->Lookup(1).playerSpeed, 10.0f);
    EXPECT_EQ(dup->Lookup(5).playerSpeed, 12.0f);
    EXPECT_EQ(Table({})->Lookup(3).playerSpeed, 0.0f) << "an empty table answers with a blank step";
}

// An override works in two ways at once: InitList copies its values into the table, and Lookup
// answers from the override's own list for as long as the file is there. The test tells the two
// apart.
TEST(DifficultyTable, OverrideFileIsSearchedWhileItExists) {
    OverrideFolder folder;
    auto t = Table({Step(0, 30, 9), Step(1, 30, 10), Step(2, 30, 11)});
    DataHandler edited;
    edited.modifiedDifficulty = {Step(0, 40, 15), Step(1, 50, 16), Step(2, 60, 17)};
    // Step gives the second car a probability of 20, so 99 in the table later can only have come
    // from the file.
    edited.modifiedDifficulty[1].obstacles[1].probability = 99;
    folder.Write(DataHandlerToJson(edited));

    ASSERT_TRUE(t->InitList());
    EXPECT_EQ(t->Lookup(1).playerSpeed, 16.0f) << "the override list answers";
    EXPECT_EQ(t->difficulty[1].playerSpeed, 16.0f) << "and its values are copied over the table";
    EXPECT_EQ(t->difficulty[1].durationOfDifficulty, 50);
    EXPECT_EQ(t->difficulty[1].obstacles[1].probability, 99);
    EXPECT_EQ(t->difficulty[1].name, "Step1") << "names are not copied";
    // The override holds 17 for the last step, yet the table keeps its own 11.
    EXPECT_EQ(t->difficulty[2].playerSpeed, 11.0f) << "nor is the last step";

    std::filesystem::remove(folder.dir.path() / DifficultyData::kOverrideFileName);
    // The copy left 16 in the table, the same speed as in the override. A third value is needed to
    // show which of the two Lookup reads once the file is gone.
    t->difficulty[1].playerSpeed = 10.5f;
    EXPECT_EQ(t->Lookup(1).playerSpeed, 10.5f) << "without the file the table answers again";
}

// The override here is shorter than the table in both directions: one step against four, and one
// car against three. Values are copied only where both sides have an entry.
TEST(DifficultyTable, AShorterOverrideReachesOnlyAsFarAsItGoes) {
    OverrideFolder folder;
    auto t = Table({Step(0, 30, 9, 3), Step(1, 30, 10, 3), Step(2, 30, 11, 3), Step(3, 30, 12, 3)});
    DataHandler edited;
    edited.modifiedDifficulty = {Step(0, 45, 14, 1)};
    folder.Write(DataHandlerToJson(edited));

    ASSERT_TRUE(t->InitList());
    EXPECT_EQ(t->difficulty[0].playerSpeed, 14.0f);
    EXPECT_EQ(t->difficulty[0].obstacles[0].probability, 10);
    // The third car's 30 comes from Step's 10 * (2 + 1). The override step has only one car, so
    // nothing overwrites it.
    EXPECT_EQ(t->difficulty[0].obstacles[2].probability, 30) << "cars the override lacks keep their values";
    EXPECT_EQ(t->difficulty[1].playerSpeed, 10.0f);
    EXPECT_EQ(t->difficulty[2].playerSpeed, 11.0f);
    // The fallback is the last step of the override list, not of the table: 3 is unclaimed in a
    // list that holds only rating 0, so it gets 14 and not the table's 12.
    EXPECT_EQ(t->Lookup(3).playerSpeed, 14.0f) << "the one-step override serves every number";
}

namespace {

/// A well-formed override of one step with `member` (a JSON member, or members, of the step) put in place.
std::string OneStep(const std::string& member) {
    // The member goes in after the well-formed ones. If it names one of those, the key appears
    // twice in the text, and the range tests rely on the later value being the one that counts:
    // OneStep with a playerSpeed of 0 must be refused although 9 comes first.
    return "{\"modifiedDifficulty\": [{\"difficultyRating\": 0, \"durationOfDifficulty\": 30, "
           "\"playerSpeed\": 9, \"bossDistance\": 600, "
           "\"gapBetweenObstacles\": {\"minimumDistance\": 60, \"maximumDistance\": 120}, "
           "\"obstacles\": [{\"speed\": 1, \"probability\": 50, "
           "\"count\": {\"minimumCount\": 0, \"maximumCount\": 2}}], " +
           member + "}]}";
}

// Puts commas between the copies but none before the first, so Repeat("{}", 3) gives "{},{},{}"
// and fits between the brackets of a JSON array.
std::string Repeat(const std::string& item, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + item;
    return s;
}

// The text is an owned string because many cases assemble it at run time, while the other two are
// literals. The field is matched as a part of the log line, so it may be a bare name or a whole
// phrase.
struct BadOverride {
    const char* what;
    std::string text;
    const char* field;  // what the log line must name
};

// Writes each case as the override, and checks that it is refused with one line naming the file and the
// field, that the built-in table stays in force, and that the developer's file is left as it was.
void ExpectRefused(const std::vector<BadOverride>& cases) {
    for (const BadOverride& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, table and log, so nothing from one refused file can
        // affect the next.
        OverrideFolder folder;
        folder.Write(c.text);
        auto t = Table({Step(0, 30, 9), Step(1, 30, 10), Step(2, 30, 11)});
        // Created just before InitList, so that the single line counted below is the one from
        // loading the override.
        LogCapture log;
        EXPECT_FALSE(t->InitList());
        // Must be an ASSERT, since lines[0] is read below. A failure returns from this helper and
        // leaves the remaining cases unrun.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.Has(DifficultyData::GetDataPath())) << "the log line names the file";
        EXPECT_TRUE(log.Has(c.field)) << log.lines[0];
        EXPECT_LT(log.lines[0].size(), 1000u) << "one readable line, whatever the file holds";
        EXPECT_TRUE(log.Has("built-in difficulty table"));
        // The refused file is still in the folder at this point, so Lookup must not turn to it
        // merely because it exists. The next two checks show that no value was copied before the
        // refusal either.
        EXPECT_EQ(t->Lookup(1).playerSpeed, 10.0f);
        EXPECT_EQ(t->difficulty[0].playerSpeed, 9.0f);
        EXPECT_EQ(t->difficulty[0].durationOfDifficulty, 30);
        EXPECT_EQ(folder.Read(), c.text);
    }
}

}  // namespace

TEST(DifficultyTable, AnUnusableOverrideLeavesTheTableInForceAndTheFileInPlace) {
    // The rows also fix the order of the checks. A step of "{}" has no speed and would be refused
    // for that, yet 5000 of them must be reported as too many, and a number overflow in the second
    // step must be reported ahead of the blank first one. Both 1e400 and 2e308 lie beyond the
    // largest double, about 1.8e308, and 18446744073709551615 is 2^64 - 1, too large for a signed
    // 64-bit integer.
    ExpectRefused({
        {"not JSON", "{\"modifiedDifficulty\": [ {", "is not JSON at modifiedDifficulty[0]"},
        {"cut off inside a number", "{\"modifiedDifficulty\": [{\"playerSpeed\": 1", "playerSpeed"},
        {"not an object", "[1, 2, 3]", "must hold an object"},
        {"no list", "{\"difficulty\": []}", "modifiedDifficulty is missing"},
        {"list of the wrong kind", "{\"modifiedDifficulty\": 5}", "modifiedDifficulty must be an array"},
        {"step of the wrong shape", "{\"modifiedDifficulty\": [{\"playerSpeed\": \"fast\"}]}",
         "modifiedDifficulty[0].playerSpeed must be a number"},
        {"cars of the wrong shape", "{\"modifiedDifficulty\": [{\"obstacles\": [{\"count\": 3}]}]}",
         "modifiedDifficulty[0].obstacles[0].count must be an object"},
        {"empty list", "{\"modifiedDifficulty\": []}", "holds no steps"},
        {"a number too large for a double", "{\"modifiedDifficulty\":[{\"playerSpeed\":1e400}]}",
         "is not JSON at modifiedDifficulty[0].playerSpeed (number overflow"},
        {"a negative one", OneStep("\"bossDistance\": -1e400"), "modifiedDifficulty[0].bossDistance"},
        {"too large in the second step",
         "{\"modifiedDifficulty\":[{}, {\"gapBetweenObstacles\": {\"maximumDistance\": 2e308}}]}",
         "modifiedDifficulty[1].gapBetweenObstacles.maximumDistance"},
        {"a whole number past 64 bits", OneStep("\"durationOfDifficulty\": 18446744073709551615"),
         "modifiedDifficulty[0].durationOfDifficulty must be a whole number"},
        {"rating as text", OneStep("\"difficultyRating\": \"3\""), "difficultyRating must be a whole number"},
        {"name as a number", OneStep("\"name\": 7"), "modifiedDifficulty[0].name must be a string"},
        {"gap as a list", OneStep("\"gapBetweenObstacles\": [60, 120]"),
         "gapBetweenObstacles must be an object"},
        {"cars as an object", OneStep("\"obstacles\": {}"), "obstacles must be an array"},
        {"a step that is a number", "{\"modifiedDifficulty\": [7]}",
         "modifiedDifficulty[0] must be an object"},
        {"nested a hundred thousand deep", "{\"modifiedDifficulty\": " + std::string(100000, '['),
         "is not JSON at modifiedDifficulty[0][0]"},
        {"thousands of steps", "{\"modifiedDifficulty\": [" + Repeat("{}", 5000) + "]}", "at most 100 steps"},
        {"thousands of cars", OneStep("\"obstacles\": [" + Repeat("{}", 5000) + "]"), "at most 32 cars"},
    });
}

TEST(DifficultyTable, AnOverrideStepOutOfRangeIsRefused) {
    // These files are valid JSON with the right kinds of value, so only the range checks can
    // refuse them. In a row made by OneStep the members that are not replaced stay in range, so
    // the field named in the log belongs to the replaced one. The speed of 40.5 sits just above
    // the limit of 40.
    ExpectRefused({
        {"speed far too high", OneStep("\"playerSpeed\": 1e7"), "modifiedDifficulty[0].playerSpeed"},
        {"speed zero", OneStep("\"playerSpeed\": 0"), "playerSpeed must be above 0"},
        {"speed negative", OneStep("\"playerSpeed\": -10"), "playerSpeed must be above 0"},
        {"speed just past the cap", OneStep("\"playerSpeed\": 40.5"), "playerSpeed"},
        {"no speed at all", "{\"modifiedDifficulty\": [{\"durationOfDifficulty\": 30}]}", "playerSpeed"},
        {"duration of a billion seconds", OneStep("\"durationOfDifficulty\": 1000000000"),
         "durationOfDifficulty must be from 1 to 3600 seconds"},
        {"duration zero", OneStep("\"durationOfDifficulty\": 0"), "durationOfDifficulty"},
        {"duration negative", OneStep("\"durationOfDifficulty\": -30"), "durationOfDifficulty"},
        {"rating past the patterns", OneStep("\"difficultyRating\": 10"), "difficultyRating"},
        {"boss distance negative", OneStep("\"bossDistance\": -5"), "bossDistance"},
        {"gap zero", OneStep("\"gapBetweenObstacles\": {\"minimumDistance\": 0, \"maximumDistance\": 10}"),
         "gapBetweenObstacles.minimumDistance must be above 0"},
        {"gap reversed",
         OneStep("\"gapBetweenObstacles\": {\"minimumDistance\": 50, \"maximumDistance\": 10}"),
         "gapBetweenObstacles.maximumDistance must not be below minimumDistance"},
        {"gap far too long",
         OneStep("\"gapBetweenObstacles\": {\"minimumDistance\": 50, \"maximumDistance\": 5000000}"),
         "gapBetweenObstacles.maximumDistance must be at most 1000"},
        {"car probability past 100",
         OneStep("\"obstacles\": [{\"speed\": 1, \"probability\": 170, \"count\": {\"maximumCount\": 1}}]"),
         "modifiedDifficulty[0].obstacles[0].probability"},
        {"car probability negative",
         OneStep("\"obstacles\": [{\"speed\": 1, \"probability\": -1, \"count\": {\"maximumCount\": 1}}]"),
         "obstacles[0].probability"},
        {"car speed negative",
         OneStep("\"obstacles\": [{\"speed\": -3, \"probability\": 10, \"count\": {\"maximumCount\": 1}}]"),
         "obstacles[0].speed must not be negative"},
        {"car speed far too high",
         OneStep("\"obstacles\": [{\"speed\": 900, \"probability\": 10, \"count\": {\"maximumCount\": 1}}]"),
         "obstacles[0].speed must be at most 20"},
        {"car count negative",
         OneStep("\"obstacles\": [{\"speed\": 1, \"probability\": 10, \"count\": {\"minimumCount\": -2}}]"),
         "obstacles[0].count.minimumCount must not be negative"},
        {"car count reversed",
         OneStep("\"obstacles\": [{\"speed\": 1, \"probability\": 10, "
                 "\"count\": {\"minimumCount\": 3, \"maximumCount\": 1}}]"),
         "obstacles[0].count.maximumCount must not be below minimumCount"},
        {"car count huge",
         OneStep(
             "\"obstacles\": [{\"speed\": 1, \"probability\": 10, \"count\": {\"maximumCount\": 100000}}]"),
         "obstacles[0].count.maximumCount must be at most 10"},
    });
    // The fixture itself is in range: the same step without a fault is taken.
    OverrideFolder folder;
    folder.Write(OneStep("\"name\": \"Fine\""));
    auto t = Table({Step(0, 30, 9), Step(1, 30, 10)});
    EXPECT_TRUE(t->InitList());
    // Names are not copied into the table, whose own step is called "Step0", so "Fine" shows that
    // the override's list is answering.
    EXPECT_EQ(t->Lookup(0).name, "Fine");
}

TEST(DifficultyTable, OverrideFileRoundTripsInTheEditorsShape) {
    DataHandler h;
    h.modifiedDifficulty = {Step(0, 30, 9.5f), Step(4, 60, 16.7f)};
    std::string text = DataHandlerToJson(h);
    // Reading the text back would not notice a change in key order, so the order is checked on the
    // text itself.
    EXPECT_LT(text.find("\"name\""), text.find("\"difficultyRating\""));
    EXPECT_LT(text.find("\"bossDistance\""), text.find("\"gapBetweenObstacles\""));
    // As a float, 16.7 is really about 16.70000076. The comma in the search makes sure the number
    // is written in its short form, with no stray digits after the 7.
    EXPECT_NE(text.find("16.7,"), std::string::npos) << text;
    DataHandler back;
    std::string error;
    ASSERT_TRUE(ParseDataHandler(text, back, &error)) << error;
    ASSERT_EQ(back.modifiedDifficulty.size(), 2u);
    EXPECT_EQ(back.modifiedDifficulty[1].difficultyRating, 4);
    // The second car that Step makes has a count of 0 to 2, so this follows the nesting down to
    // its deepest level.
    EXPECT_EQ(back.modifiedDifficulty[1].obstacles[1].count.maximumCount, 2);
}

// Takes the real difficulty.json as text, damages one spot per case and loads the result. The
// edits search for values as they stand in that file, so retuning its first or fourth step can
// mean changing the search strings here too.
TEST(DifficultyTable, AFaultInTheGamesTableNamesTheFileAndTheField) {
    const std::filesystem::path shipped = content::AssetDataDir();
    std::string table;
    {
        std::ifstream in(shipped / "difficulty.json");
        table.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(table.empty());
    // Takes the text by value, so each case starts from the undamaged table.
    auto replaceFirst = [](std::string s, const std::string& from, const std::string& to) {
        size_t at = s.find(from);
        // Fails when the searched text is no longer in the file; otherwise the case would go on
        // with an undamaged table. The test on the next line is needed because replace throws when
        // given npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    // Counts from zero: n = 0 finds the first occurrence and n = 3 the fourth. Each search starts
    // one character past the previous hit.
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
    // The length removed is that of the key with a four-character number. If the fourth step's
    // speed were written with more or fewer characters, this literal would have to change with it.
    fourth.replace(speedAt, std::string("\"playerSpeed\": 12.0").size(), "\"playerSpeed\": \"fast\"");

    struct Case {
        std::string text;
        std::string message;
    };
    // Since replaceFirst changes the earliest occurrence, the expected paths point into steps[0].
    // The fourth-step case shows that the index in the message is really worked out.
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
        {replaceFirst(table, "\"playerSpeed\": 9.0", "\"playerSpeed\": 1e400"),
         "difficulty.json: is not JSON at steps[0].playerSpeed (number overflow"},
        {replaceFirst(table, "\"durationOfDifficulty\": 30", "\"durationOfDifficulty\": 1000000000"),
         "steps[0].durationOfDifficulty must be from 1 to 3600 seconds"},
        {replaceFirst(table, "\"playerSpeed\": 9.0", "\"playerSpeed\": 1e7"),
         "steps[0].playerSpeed must be above 0 and at most 40"},
        {"{\"steps\": {}}", "difficulty.json: steps must be an array"},
        {"{\"steps\": [", "difficulty.json: is not JSON"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The loader needs all three files. The other two are copied unchanged, so the only fault
        // it can meet is the one in difficulty.json.
        for (const char* f : {"cars.json", "patterns.json"})
            std::filesystem::copy_file(shipped / f, dir.path() / f);
        dir.Write("difficulty.json", c.text);
        content::PatternAssets assets;
        std::string error;
        EXPECT_FALSE(content::LoadPatternAssets(dir.path(), assets, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        // Position 0 means that the message opens with the full path of the damaged copy, not just
        // the file name.
        EXPECT_EQ(error.find((dir.path() / "difficulty.json").string()), 0u)
            << "the message starts with the file";
    }
    // The counterpart of the refusals: the untouched files must load, which shows that the edits
    // caused the errors above.
    content::PatternAssets assets;
    std::string error;
    EXPECT_TRUE(content::LoadPatternAssets(shipped, assets, &error)) << error;
}

TEST(DifficultyTable, APatternRatingPastThirtyTwoBitsIsRefused) {
    const std::filesystem::path shipped = content::AssetDataDir();
    std::string patterns;
    {
        std::ifstream in(shipped / "patterns.json");
        patterns.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // 4294967296 is rating 0 once cut to 32 bits: without the wide read it would silently stand for 0.
    const std::string rating0 = "\"rating\": 0";
    const size_t at = patterns.find(rating0);
    // Has to stop the test here, because the replace below would throw on npos.
    ASSERT_NE(at, std::string::npos);
    patterns.replace(at, rating0.size(), "\"rating\": 4294967296");
    TempDir dir;
    // This time patterns.json is the damaged file, so the other two are the ones copied as they
    // are.
    for (const char* f : {"cars.json", "difficulty.json"})
        std::filesystem::copy_file(shipped / f, dir.path() / f);
    dir.Write("patterns.json", patterns);
    content::PatternAssets assets;
    std::string error;
    EXPECT_FALSE(content::LoadPatternAssets(dir.path(), assets, &error));
    // The message must give the allowed range, so the refusal is known to come from the rating and
    // not from some other fault in the folder.
    EXPECT_NE(error.find("rating must be a whole number from 0 to 9"), std::string::npos) << error;
}

// ---- the schedule
// -------------------------------------------------------------------------------------------

namespace {
// Adds nothing to the fixture; it only gives the schedule tests a suite name of their own.
class DifficultySchedule : public bexo::testing::PatternsFixture {};
}  // namespace

TEST_F(DifficultySchedule, StagesFollowTheTablesDurationsFromTheOutfitsBase) {
    gm().difficultyData = Table({Step(0, 30, 9), Step(1, 60, 10), Step(2, 90, 11)});
    gm().BuildDifficultyStages();
    // The stages are running totals of the durations: 30, then 30 + 60 = 90, then 90 + 90 = 180.
    // Each one is the play time at which that step ends.
    EXPECT_EQ(gm().difficultyDurations, (std::vector<int>{30, 90, 180}));
    //                         P = 10 20 30 ... 80     90 ... 170                    180 190 200
    std::vector<int> expected = {0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    // Runs the same climb from two bases. With base 3 the difficulty goes 3, 4, 5 at the same play
    // times at which base 0 gives 0, 1, 2.
    for (int base : {0, 3}) {
        gm().playerID = base;
        // Comes after playerID is set, because the climb has to start from that outfit's base, and
        // it also clears what the previous pass left behind.
        gm().ResetDifficulty();
        // Starts counting after the reset, so that only changes during the climb are included.
        bexo::testing::Fired changed(GameManager::OnDifficultyChanged);
        for (size_t i = 0; i < expected.size(); ++i) {
            // Each call stands for 10 of play time, so entry i belongs to 10 * (i + 1). A step
            // changes when the total is reached, not passed: the third call, at 30, already gives
            // stage 1.
            gm().ManageDifficulty();
            EXPECT_EQ(gm().difficulty, base + expected[i])
                << "outfit " << base << ", play time " << gm().playTime;
        }
        // Two changes, at 30 and at 90. Reaching 180 ends the last step, but there is none above
        // it, so the difficulty stays and no event fires.
        EXPECT_EQ(changed(), 2u);
        EXPECT_EQ(GameManager::GameDifficulty(), base + 2);
    }
}

TEST_F(DifficultySchedule, HugeDurationsDoNotOverflowTheStages) {
    gm().difficultyData = Table({Step(0, 1000000000, 9), Step(1, 1000000000, 10), Step(2, 1000000000, 11)});
    gm().BuildDifficultyStages();
    // The third total would be 3000000000, above the int limit of 2147483647, so it stops at
    // INT_MAX. A wrapped total would be negative and put the stages out of order.
    EXPECT_EQ(gm().difficultyDurations, (std::vector<int>{1000000000, 2000000000, INT_MAX}));
}

// The totals are 10, 20, 30 and 1030. After about 11 s of play the run is in its second step; if
// the paused minute counted, it would be past the third total as well.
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
    // Compared exactly, since not even one frame of the pause may be added.
    EXPECT_EQ(gm().playTime, played);
    EXPECT_EQ(gm().difficulty, difficulty);
    gm().ResumeGame();
    Seconds(15);  // the resume countdown, then play again
    EXPECT_GT(gm().playTime, played);
}

TEST_F(DifficultySchedule, TheShippedTableMakesARunOfSeveralMinutes) {
    const auto& steps = gm().difficultyData->difficulty;
    ASSERT_GE(steps.size(), 10u);
    // The last entry is the sum of all the durations, so this asks for at least 480 s in the whole
    // table.
    EXPECT_GE(gm().difficultyDurations.back(), 8 * 60) << "the top step comes after minutes, not seconds";
    for (size_t i = 0; i < steps.size(); ++i) {
        // Pattern ratings end at 9, so steps from index 9 on share that rating and differ in other
        // values such as speed.
        EXPECT_EQ(steps[i].difficultyRating, std::min<int>(static_cast<int>(i), 9)) << "step " << i;
        if (i == 0) continue;
        EXPECT_GT(steps[i].playerSpeed, steps[i - 1].playerSpeed) << "step " << i;
        EXPECT_LE(steps[i].playerSpeed - steps[i - 1].playerSpeed, 2.0f) << "no jumps in speed at step " << i;
        // The shortest gap may stay the same or grow from step to step but never shrink, so the
        // rising speed does not come with tighter spacing.
        EXPECT_GE(steps[i].gapBetweenObstacles.minimumDistance,
                  steps[i - 1].gapBetweenObstacles.minimumDistance);
    }
    // The lookup's view of a run: the outfit's base plus the stage, the top step serving all beyond.
    EXPECT_EQ(gm().difficultyData->Lookup(0).playerSpeed, steps.front().playerSpeed);
    // No step is rated above 9, so 16 is unclaimed and falls to the last step. A lookup of 9 would
    // instead get the first step with that rating.
    EXPECT_EQ(gm().difficultyData->Lookup(16).playerSpeed, steps.back().playerSpeed);
}
