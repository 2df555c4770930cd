// The road streamer: speeds by state, the horizon, recycling, and the choice of sections.
#include "engine/storage/settings_store.h"
#include "game_fixture.h"

using namespace bexo;
using bexo::testing::Fired;

namespace {
// Steps a simulated game at 60 frames a second and compares the road's position, distance, blocks
// and section numbers before and after. Each test starts from the fixture's menu state; those that
// need play either start a run or set the game state directly.
class TrackTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(TrackTest, MenuRoadScrollsSlowlyAndRunsReachTheFullHorizon) {
    Seconds(1);
    EXPECT_LE(level().currentScrollPos, level().horizonMenuDist + level().kBlockSize);
    // The scroll position falls as the road moves, so the difference is taken as before minus
    // after: 5 units a second is about 0.083 in one frame.
    float before = level().currentScrollPos;
    Frames(1);
    EXPECT_NEAR(before - level().currentScrollPos, 5.0f / 60.0f, 1e-4) << "menu speed 5";
    EXPECT_EQ(level().totalDistance, 0.0f) << "no distance in the menus";

    gm().OnStartGame1();
    Seconds(2.5);  // AboutToPlay
    ASSERT_EQ(state(), GameState::AboutToPlay);
    Frames(1);  // the streamer's first frame in the new state
    // The slack is one frame of scrolling at 7, about 0.117 units, since the road may move in the
    // frame that extends it.
    EXPECT_GE(level().currentScrollPos, level().horizonDist - 7.0f / 60.0f) << "extended in the same frame";
    before = level().currentScrollPos;
    Frames(1);
    EXPECT_NEAR(before - level().currentScrollPos, 7.0f / 60.0f, 1e-4) << "the start rolls at 7";
    EXPECT_EQ(level().totalDistance, 0.0f);
    // The two single frames above are part of this wait, so they are taken off: 2.5 s and 1.5 s
    // make 4 s from the start to play.
    Seconds(1.5 - 2.0 / 60);
    ASSERT_EQ(state(), GameState::Playing);
    float d = level().totalDistance;
    Frames(60);
    EXPECT_NEAR(level().totalDistance - d, hero().Speed(), 0.05f) << "a second of play at the hero's speed";
}

TEST_F(TrackTest, AtMostFourBlocksAndNoneCreatedWhileStreaming) {
    StartRun();
    Seconds(5);
    // Counted only after five seconds of play, so that objects made while the run starts up don't
    // count against the streamer.
    size_t objects = world->objectCount();
    for (int i = 0; i < 60 * 60; ++i) {
        Frames(1);
        ASSERT_LE(level().blocks.size(), 4u);
    }
    EXPECT_EQ(world->objectCount(), objects) << "blocks are recycled, never made during a run";
    for (auto& b : level().blocks)
        EXPECT_EQ(b->transform()->position().x, 0.0f);
}

TEST_F(TrackTest, StandsStillAfterACrashUntilTheMenusAreEntered) {
    StartRun();
    hero().Crash();
    Seconds(1.5);
    float pos = level().currentScrollPos;
    // Set directly rather than through a new start, so the road must stay still although this
    // state rolls it at 7 in a normal start.
    gm().state = GameState::AboutToPlay;  // as a revive's chain sets it
    Frames(10);
    EXPECT_EQ(level().currentScrollPos, pos);
}

TEST_F(TrackTest, DefaultSectionFollowsTheDailyVehicle) {
    level().willShowTutorial = false;
    gm().difficulty = 2;
    struct Case {
        int daily;
        int section;
    };
    for (Case c :
         {Case{0, 10}, Case{1, 25}, Case{2, 30}, Case{3, 35}, Case{4, 60}, Case{5, 51}, Case{-4, 10}}) {
        PlayerPrefs::SetInt("VehicleDailyIndex", c.daily);
        EXPECT_EQ(level().StartDefaultSection(), c.section) << "daily " << c.daily;
    }
    // An index outside the table may give any of five sections, so the draw is repeated; 51 is not
    // among them.
    PlayerPrefs::SetInt("VehicleDailyIndex", 7);
    for (int i = 0; i < 50; ++i) {
        int s = level().StartDefaultSection();
        EXPECT_TRUE(s == 10 || s == 25 || s == 30 || s == 35 || s == 60) << s;
    }
    EXPECT_EQ(level().StartCurrentSection(), 12);
    gm().difficulty = 0;
    level().willShowTutorial = true;
    // The first call uses up the flag: it gives 3, and the next gives 10 without the test clearing
    // anything.
    EXPECT_EQ(level().StartCurrentSection(), 3) << "the tutorial comes once";
    EXPECT_EQ(level().StartCurrentSection(), 10);
}

TEST_F(TrackTest, EverySectionNumberTheGameUsesExists) {
    for (int s : {3, 10, 25, 30, 35, 51, 60})
        EXPECT_LT(s, static_cast<int>(level().levelSections.size()));
    EXPECT_LT(6 + 9 + 10, static_cast<int>(level().levelSections.size())) << "the highest difficulty's band";
    for (const BossTerritory& t : level().bossTerritories)
        for (const auto& s : t.bossSections)
            EXPECT_TRUE(s);
}

TEST_F(TrackTest, ACompletedSectionRepeatsInTheMenus) {
    // Must be listening before the two minutes pass, or an early completion would go uncounted.
    Fired complete(LevelManager::OnThemeComplete);
    int section = level().currentSection;
    Seconds(120);  // the menu road passes several sections' lengths of blocks
    EXPECT_EQ(level().currentSection, section);
    EXPECT_EQ(complete(), 0u);
}
