// Missions on the real scene: the file in the data folder, the mission shown on the home screen, the
// draw at a run's start, the check at its end, and the shipped table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "content/patterns_assets.h"
#include "engine/formats/nrbf.h"
#include "engine/ui/graphic.h"
#include "game/missions/mission_control.h"
#include "game/missions/missions_file.h"
#include "patterns_fixture.h"

namespace bexo::testing {
namespace {

// Keeps the check's name and also resolves it through MissionCheckFor, because a row built in code
// does not pass through ParseMissionData. A name the game does not know still gives a usable row,
// which the never-met checks below rely on.
Mission M(const char* check, float parameter, const char* description) {
    Mission m{check, parameter, description, MissionCheckFor(check)};
    return m;
}

// Runs the real game scene against a private folder, so each test starts without a missions file
// and can read or replace the one the game writes. Expectations compare two views that must agree:
// the live MissionControl and the record on disk.
class MissionsTest : public GameFixture {
protected:
    TempDir dir;

    void SetUp() override {
        // Must come before the base SetUp, which builds the scene and steps two frames; the
        // missions file is already created during that start.
        MissionControl::SetDataFolder(dir.path());
        GameFixture::SetUp();
        hero().isCheating = true;  // traffic never ends a run the test did not end
    }
    void TearDown() override {
        // The reverse of SetUp: the world goes first, while the folder is still set. The temporary
        // folder is a member, so it outlives both steps.
        GameFixture::TearDown();
        MissionControl::SetDataFolder({});
    }

    MissionControl& mc() { return *MissionControl::instance; }
    std::filesystem::path File() const { return dir.path() / kMissionsFileName; }
    // Reads the file anew on each call, so it shows what was really saved rather than what
    // MissionControl holds in memory. The check is an EXPECT because ASSERT macros need a function
    // that returns void.
    CompletedMissionsRecord OnDisk() {
        CompletedMissionsRecord r;
        std::string why;
        EXPECT_EQ(ReadMissionsFile(File(), r, &why), MissionsFileState::Read) << why;
        return r;
    }
    // Changes only the file. The live MissionControl learns of it when a run starts or
    // SetNewMission is called, so store the record before either.
    void Store(const CompletedMissionsRecord& r) {
        std::string why;
        ASSERT_TRUE(WriteMissionsFile(File(), r, &why)) << why;
    }
    // Mission indices in the records are positions in this table, so it is replaced before
    // StartRun makes its draw.
    void UseTable(std::vector<Mission> missions) { mc().missionData.missions = std::move(missions); }
    std::string Shown() { return mc().missionText ? mc().missionText->text : std::string("<no text>"); }

    /// The run ends in a crash; the game-over screen follows.
    void Crash() {
        hero().Crash();
        // 90 frames, enough for the end of the run to be checked and written before a test reads
        // the file.
        Seconds(1.5);
    }
    /// The restart button of the game-over screen, into play.
    void NextRun() {
        gm().RestartGame();
        Seconds(3.0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(state(), GameState::Playing);
    }
};

TEST_F(MissionsTest, FirstRunCreatesTheFileAndShowsMissionZeroOnTheHomeScreen) {
    // The home screen already shows it, from a file written when the game started.
    EXPECT_EQ(Shown(), mc().missionData.missions.at(0).description);
    // The right words in another panel would pass the text check alone, so the label's place under
    // the main menu is checked too.
    ASSERT_TRUE(mc().missionText->transform()->IsChildOf(gm().canvasGo->transform()->Find("MainMenu")));
    StartRun();
    CompletedMissionsRecord r = OnDisk();
    EXPECT_TRUE(r.completedMissions.empty());
    EXPECT_EQ(r.selectedMissionIndex, 0);
    EXPECT_EQ(mc().selectedMissionIndex, 0);
    EXPECT_EQ(Shown(), "Collect 50 coins in one run");
}

TEST_F(MissionsTest, AMetMissionStaysCurrentUntilTheNextRun) {
    // Ten coins meet the first row exactly at its threshold. The second is out of reach in a short
    // run, and once row 0 is met it is the only candidate, so the random draw has one possible
    // result.
    UseTable({M("CollectPoint", 10, "Ten coins"), M("Petrol", 1e6f, "Very far")});
    StartRun();
    GameManager::AwardCredits(10);
    Crash();
    EXPECT_EQ(OnDisk().completedMissions, std::vector<int32_t>{0});
    EXPECT_EQ(mc().selectedMissionIndex, 0);
    EXPECT_EQ(Shown(), "Ten coins");
    NextRun();
    EXPECT_EQ(mc().selectedMissionIndex, 1);
    EXPECT_EQ(OnDisk().selectedMissionIndex, 1);
    EXPECT_EQ(Shown(), "Very far");
    // The drawn mission stays in the list: it holds the candidates of the last draw, not what is
    // left after it.
    EXPECT_EQ(mc().availableMissions, std::vector<int>{1});
}

TEST_F(MissionsTest, TheEndOfARunIsCheckedOnce) {
    UseTable({M("CollectPoint", 10, "Ten coins")});
    StartRun();
    GameManager::AwardCredits(10);
    Crash();
    GameManager::OnGameOut();  // a second end of the same run
    // The completed list accepts repeats, so a second check would show here as {0, 0}. The isDead
    // flag stays set after the first end.
    EXPECT_EQ(OnDisk().completedMissions, std::vector<int32_t>{0});
    EXPECT_TRUE(mc().isDead);
}

TEST_F(MissionsTest, WithEveryMissionMetMissionZeroStaysAndIsMetAgain) {
    UseTable({M("CollectPoint", 10, "Ten coins"), M("CollectPoint", 20, "Twenty coins")});
    // Both rows are met and row 1 is selected, so falling back to row 0 is a visible change and
    // not just the old selection kept.
    Store({{1, 0}, 1});
    StartRun();
    EXPECT_EQ(mc().selectedMissionIndex, 0);
    EXPECT_TRUE(mc().availableMissions.empty());
    GameManager::AwardCredits(10);
    Crash();
    // Meeting row 0 again appends another 0; the list records each completion in order and is not
    // a set.
    EXPECT_EQ(OnDisk().completedMissions, (std::vector<int32_t>{1, 0, 0}));
    NextRun();
    EXPECT_EQ(mc().selectedMissionIndex, 0);
    EXPECT_EQ(Shown(), "Ten coins");
}

TEST_F(MissionsTest, CrashesInARowCountFromTheMissionsStart) {
    // The second threshold is higher on purpose. If the two crashes spent on row 0 still counted,
    // the first crash of row 1 would be the third and meet it at once. With a fresh count the list
    // has sizes 1, 1 and 2 over the loop.
    UseTable({M("Crash", 2, "Crash twice"), M("Crash", 3, "Crash 3 times in a row")});
    StartRun();
    ASSERT_TRUE(hero().willCountCrash);
    Crash();
    EXPECT_TRUE(OnDisk().completedMissions.empty()) << "one crash of two";
    NextRun();
    Crash();
    ASSERT_EQ(OnDisk().completedMissions, std::vector<int32_t>{0}) << "met on the second crash";
    // The next mission asks for three more.
    for (int crash = 1; crash <= 3; ++crash) {
        NextRun();
        ASSERT_EQ(mc().selectedMissionIndex, 1);
        Crash();
        EXPECT_EQ(OnDisk().completedMissions.size(), crash < 3 ? 1u : 2u) << "after crash " << crash;
    }
}

TEST_F(MissionsTest, EachCheckIsMetAtItsThresholdAndNotOneBelow) {
    StartRun();
    struct Case {
        const char* check;
        float parameter;
        std::function<void(int)> set;  // the run's count: the threshold, or one below it
    };
    // Each setter gets the threshold and then one less, for example 100 coins and then 99. Checks
    // without a threshold carry -1, so their setters see -1 and then -2 and read -1 as the met
    // state.
    const Case cases[] = {
        {"CollectPoint", 100, [&](int v) { gm().creditsThisRace = v; }},
        {"Petrol", 500, [&](int v) { level().totalDistance = static_cast<float>(v); }},
        {"DodgeObstracle", 5, [&](int v) { gm().dodgeCount = v; }},
        {"Vorkan", 2, [&](int v) { gm().collectedVorkan = v; }},
        {"Tyko", 2, [&](int v) { gm().collectedTiko = v; }},
        {"Boost", 3, [&](int v) { gm().collectedBoost = v; }},
        {"Crash", 3, [&](int v) { hero().crashCount = v; }},
        {"BeatPersonalBest", -1,
         [&](int v) {
             // Beating the record is strict: 1000.5 against 1000 counts, an equal 1000 does not.
             gm().targetDistance = 1000.0f;
             level().totalDistance = v == -1 ? 1000.5f : 1000.0f;  // past the record, or level with it
         }},
        {"Revive", -1, [&](int v) { mc().didRevive = v == -1; }},
    };
    for (const Case& c : cases) {
        // IsMissionMet judges the mission it is given, so the row need not be in the table or be
        // the selected one.
        const Mission m = M(c.check, c.parameter, "");
        c.set(static_cast<int>(c.parameter));
        EXPECT_TRUE(mc().IsMissionMet(m)) << c.check << " at " << c.parameter;
        c.set(static_cast<int>(c.parameter) - 1);
        EXPECT_FALSE(mc().IsMissionMet(m)) << c.check << " one below " << c.parameter;
    }
    // Named checks with no counter, and names the game does not know, are never met.
    gm().creditsThisRace = gm().dodgeCount = gm().collectedVorkan = 1000;
    // With the counters far above the parameter of 1, a name wrongly matched to one of them, such
    // as PetrolOneWorld read as Petrol, would be met and fail the test.
    level().totalDistance = 100000.0f;
    for (const char* name : {"PetrolOneWorld", "PetrolFourWorld", "Taktaki", "Destroyer", "Protector",
                             "Hunter", "Tackstar", "Bigshot", "ValiantClone", "Skaarn", "Fly", ""})
        EXPECT_FALSE(mc().IsMissionMet(M(name, 1, ""))) << name;
}

TEST_F(MissionsTest, BeatingTheBestCountsTheRecordTheRunBeganWith) {
    UseTable({M("BeatPersonalBest", -1, "Beat your best distance")});
    PlayerPrefs::SetFloat("RecordDistance", 100.0f);
    // The best distance is set both in the store and in the manager, since the scene was already
    // built when the store changed.
    gm().targetDistance = 100.0f;
    StartRun();
    level().totalDistance = 150.0f;
    Frames(2);  // the game raises the stored record as the run passes it
    // Guards the point of the test: by the crash the stored record has caught up with the run, so
    // the win can only be seen against the 100 the run began with.
    ASSERT_GE(GameManager::RecordDistance(), 150.0f);
    Crash();
    EXPECT_EQ(OnDisk().completedMissions, std::vector<int32_t>{0});
}

TEST_F(MissionsTest, AReviveIsMetAtTheEndOfTheRevivedRunAndForgottenByTheNext) {
    // Two rows with the same check, so that a revive flag left over from the first run would
    // complete row 1 at the next crash and give {0, 1}.
    UseTable({M("Revive", -1, "Revive once"), M("Revive", -1, "Revive again")});
    StartRun();
    Crash();
    EXPECT_TRUE(OnDisk().completedMissions.empty()) << "not revived yet";
    gm().HasRevived();
    Seconds(4.5);
    ASSERT_EQ(state(), GameState::Playing);
    EXPECT_TRUE(mc().didRevive);
    // The first crash set this flag. It has to be cleared by the revive, or the second end of the
    // same run would be skipped as already checked.
    EXPECT_FALSE(mc().isDead);
    Crash();
    EXPECT_EQ(OnDisk().completedMissions, std::vector<int32_t>{0});
    NextRun();
    EXPECT_FALSE(mc().didRevive);
    Crash();
    EXPECT_EQ(OnDisk().completedMissions, std::vector<int32_t>{0}) << "a fresh run was not revived";
}

TEST_F(MissionsTest, ANewMissionIsDrawnFromThoseNotMetOnly) {
    UseTable({M("Petrol", 1, "A"), M("Petrol", 1, "B"), M("Petrol", 1, "C"), M("Petrol", 1, "D")});
    std::array<int, 4> drawn{};
    for (int i = 0; i < 60; ++i) {
        // Stored again on each pass because SetNewMission writes its own selection to the file.
        // Rows 0 and 2 are met, leaving 1 and 3.
        Store({{0, 2}, 2});
        mc().SetNewMission();
        ++drawn[static_cast<size_t>(mc().selectedMissionIndex)];
        EXPECT_EQ(OnDisk().selectedMissionIndex, mc().selectedMissionIndex);
    }
    EXPECT_EQ(drawn[0] + drawn[2], 0);
    // An even draw gives each row about 30 of the 60, and the chance of 10 or fewer is far below
    // one in a million, so the test is random but steady.
    EXPECT_GT(drawn[1], 10);
    EXPECT_GT(drawn[3], 10);
}

TEST_F(MissionsTest, AnIndexOutsideTheTableIsReplacedLikeAMetMission) {
    UseTable({M("Petrol", 1, "A"), M("Petrol", 1, "B")});
    // Index 99 is past a table of two rows and row 1 is met, so row 0 is the only valid
    // replacement.
    Store({{1}, 99});
    StartRun();
    EXPECT_EQ(mc().selectedMissionIndex, 0);
    EXPECT_EQ(Shown(), "A");
    EXPECT_EQ(OnDisk().selectedMissionIndex, 0);
}

TEST_F(MissionsTest, TheFileRoundTripsThroughTheCodec) {
    UseTable({M("CollectPoint", 10, "A"), M("CollectPoint", 10, "B"), M("CollectPoint", 10, "C")});
    // A file as the .NET build may leave it: another library, a roomy array.
    nrbf::Writer w;
    w.Header(1);
    w.Library(5, "Assembly-CSharp");
    const nrbf::MemberInfo members[] = {
        {"completedMissions", nrbf::BinaryType::SystemClass, nrbf::PrimitiveType::None,
         nrbf::kInt32ListTypeName, 0},
        {"selectedMissionIndex", nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32, {}, 0},
    };
    w.ClassWithMembersAndTypes(1, "CompletedMissions", members, 5);
    // Member values follow in the order declared above: a reference to the list, which is written
    // later as object 3, then the selected index 1.
    w.Reference(3);
    w.Int32(1);
    nrbf::WriteInt32List(w, 3, 4, 1);
    const int32_t items[] = {2};
    // The backing array has 16 slots but the list has a size of 1, so a reader must stop at the
    // size. Taking the whole array would add zeros, which would read as mission 0 completed.
    w.Int32Array(4, items, 16);
    w.End();
    dir.Write(kMissionsFileName, w.bytes());
    StartRun();
    EXPECT_EQ(mc().completedMissions, std::vector<int>{2});
    EXPECT_EQ(mc().selectedMissionIndex, 1);
    GameManager::AwardCredits(10);
    Crash();
    // Compares bytes, not just values: the game saves in its own layout, so neither the foreign
    // library name nor the spare slots survive the rewrite.
    EXPECT_EQ(dir.Read(kMissionsFileName), EncodeCompletedMissions({{2, 1}, 1}));
}

TEST_F(MissionsTest, ADamagedFileIsKeptAsideAndMissionsStartFresh) {
    UseTable({M("CollectPoint", 10, "A"), M("CollectPoint", 10, "B")});
    std::string damaged = EncodeCompletedMissions({{0}, 1});
    // A valid stream opens with a header record of type 0. Changing that byte to 7 makes the very
    // first read fail, which is the type and offset the log message must name.
    damaged[0] = '\x07';
    dir.Write(kMissionsFileName, damaged);
    // With the first backup name taken, the new copy has to move on to number 2 and leave the
    // older one as it was.
    dir.Write(std::string(kMissionsFileName) + ".damaged-1", "an older one");
    LogCapture log;
    StartRun();
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_EQ(dir.Read(std::string(kMissionsFileName) + ".damaged-2"), damaged);
    EXPECT_EQ(dir.Read(std::string(kMissionsFileName) + ".damaged-1"), "an older one");
    EXPECT_TRUE(
        log.Has("CompleteMissions.dat is damaged (not a serialization stream: it starts with record type 7 "
                "at byte 0)"));
    // The damaged record listed mission 0 as met; none of that may leak into the new file.
    CompletedMissionsRecord fresh = OnDisk();
    EXPECT_TRUE(fresh.completedMissions.empty());
    EXPECT_EQ(fresh.selectedMissionIndex, 0);
    EXPECT_EQ(Shown(), "A");
}

// ---- the shipped table ----------------------------------------------------------------------------------

TEST(MissionTable, ShippedMissionsCanAllBeMetAndRiseInDifficulty) {
    MissionData data;
    std::string why;
    ASSERT_TRUE(LoadMissionData(content::AssetDataDir() / "missions.json", data, &why)) << why;
    ASSERT_GE(data.missions.size(), 30u);
    // Only checks whose counters the game keeps today.
    const std::set<MissionCheck> countable = {MissionCheck::CollectPoint,     MissionCheck::Petrol,
                                              MissionCheck::Vorkan,           MissionCheck::Crash,
                                              MissionCheck::BeatPersonalBest, MissionCheck::Revive};
    // A check seen for the first time reads as 0 here, so its first parameter must be above zero
    // and each later one above the one before. The two checks without thresholds are left out of
    // the comparison.
    std::map<MissionCheck, float> last;
    for (const Mission& m : data.missions) {
        EXPECT_TRUE(countable.count(m.check)) << m.methodToCall << ": " << m.description;
        EXPECT_FALSE(m.description.empty()) << m.methodToCall;
        if (m.check != MissionCheck::BeatPersonalBest && m.check != MissionCheck::Revive) {
            EXPECT_GT(m.parameter, last[m.check]) << m.description;
            last[m.check] = m.parameter;
        }
    }
    // Row 0 is what a new file selects, so the first mission a player sees must be a coin one.
    EXPECT_EQ(data.missions.front().methodToCall, "CollectPoint");
    // As the parameters only rise, the last value kept for a check is also its largest.
    EXPECT_EQ(last[MissionCheck::CollectPoint], 1500.0f);
    EXPECT_EQ(last[MissionCheck::Petrol], 8000.0f);
}

TEST(MissionTable, ParseErrorsNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{", "missions.json: is not JSON"},
        {"[]", "missions.json: must hold a JSON object"},
        {"{}", "missions.json: missions is missing"},
        {R"({"missions": {}})", "missions.json: missions must be an array"},
        {R"({"missions": [1]})", "missions.json: missions[0] must be an object"},
        {R"({"missions": [{"description": "x"}]})", "missions.json: missions[0].methodToCall is missing"},
        {R"({"missions": [{"methodToCall": "Petrol", "description": 3}]})",
         "missions.json: missions[0].description must be a string"},
        {R"({"missions": [{"methodToCall": "Petrol", "description": "x"},
                          {"methodToCall": "Petrol", "description": "y", "parameter": "far"}]})",
         "missions.json: missions[1].parameter must be a number"},
        {R"({"missions": [{"methodToCall": "Petrol", "description": "x", "parameter": 1e40}]})",
         "missions.json: missions[0].parameter must be a number between"},
    };
    for (const Case& c : cases) {
        MissionData data;
        // A single row is put in beforehand so that a failed parse which cleared the table or
        // added to it would change the size.
        data.missions.push_back({});
        std::string error;
        EXPECT_FALSE(ParseMissionData(c.text, "missions.json", data, &error)) << c.text;
        // rfind from position 0 tests for a prefix, so a message may go on with details, such as
        // the limits reported for 1e40, which is too large for a float.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " -> " << error;
        EXPECT_EQ(data.missions.size(), 1u) << "left untouched";
    }
    MissionData data;
    std::string error;
    // An unknown check name is not a parse error: the row loads as Unknown and is simply never
    // met. A parameter left out becomes -1.
    ASSERT_TRUE(ParseMissionData(R"({"missions": [{"methodToCall": "Fly", "description": "x"}]})", "m", data,
                                 &error));
    EXPECT_EQ(data.missions[0].parameter, -1.0f);
    EXPECT_EQ(data.missions[0].check, MissionCheck::Unknown);
}

}  // namespace
}  // namespace bexo::testing
