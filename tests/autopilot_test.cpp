// The autopilot as a player: eyes on the road it drives a whole run through the traffic without a touch
// and takes the coins on its way, far more of them than chance would bring.
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "engine/ui/selectable.h"
#include "game/enemies/villain_manager.h"
#include "game/ui/menu_system.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
class AutopilotTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(AutopilotTest, AnAttentivePilotRidesTwoMinutesThroughTrafficAndTakesTheCoins) {
    // Two minutes of traffic: no villain is pending in this run (the boss fight has a test of its own).
    // The attentive pilot pauses as a player does but never leaves its run from the pause screen.
    VillainManager::instance->gameObject()->SetActive(false);
    VillainManager::instance->currentVillainDistance = -1.0f;
    Autopilot pilot(1, /*humanErrors=*/false);
    int frames = 0, playFrames = 0;
    while (playFrames < 120 * 60 && frames < 180 * 60 && hero().crashes == 0) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
        ++frames;
        playFrames += state() == GameState::Playing || state() == GameState::Boss;
    }
    ASSERT_EQ(hero().inputMode, MobileInputMode::Drive) << "the first run is driven with the keys";
    EXPECT_EQ(hero().crashes, 0) << "crashed after " << playFrames / 60 << " s of play at "
                                 << level().totalDistance;
    EXPECT_GE(playFrames, 120 * 60);
    EXPECT_GT(gm().stats.patterns.carsPlaced, 60) << "there was traffic to get round";
    // A pilot that keeps to random lines takes a little over one coin a second on these roads.
    const double perSecond = static_cast<double>(gm().stats.coinsCollected) / 120.0;
    EXPECT_GT(perSecond, 1.8);
    EXPECT_GT(gm().stats.CollectedTotal(), 0) << "and a powerup or two";
}

namespace {
Button* ButtonAt(World& w, const char* path) {
    GameObject* canvas = w.Find("/Canvas");
    Transform* t = canvas ? canvas->transform()->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
}

/// Counts a button's clicks, and the game state at the first one.
struct Clicks {
    int count = 0;
    GameState stateAtFirst = GameState::Dead;
    explicit Clicks(Button* b) {
        b->onClick.AddListener([this] {
            if (count++ == 0) stateAtFirst = GameManager::State();
        });
    }
};
}  // namespace

// The pilot starts a run as a player does: by clicking the Play button it sees. A Play button that
// cannot be pressed keeps it in the menus, however long it waits.
TEST_F(AutopilotTest, ReachesPlayFromTheHomeScreenOnlyThroughThePlayButton) {
    for (bool usable : {true, false}) {
        SCOPED_TRACE(usable ? "Play usable" : "Play disabled");
        if (!usable) {
            TearDown();
            SetUp();
        }
        Button* play = ButtonAt(*world, "MainMenu/ButtonPlay");
        ASSERT_NE(play, nullptr);
        play->interactable = usable;
        Clicks clicks(play);
        Autopilot pilot(3);
        for (int f = 0; f < 20 * 60 && state() != GameState::Playing; ++f) {
            pilot.Tick(*world, 1.0 / 60.0);
            world->Step(1.0 / 60.0);
        }
        if (usable) {
            EXPECT_EQ(state(), GameState::Playing);
            EXPECT_EQ(clicks.count, 1);
            EXPECT_EQ(clicks.stateAtFirst, GameState::InMenus);
        } else {
            EXPECT_EQ(state(), GameState::InMenus);
            EXPECT_EQ(clicks.count, 0);
            EXPECT_EQ(pilot.clicks(), 0) << "a disabled button is not pressed";
        }
    }
}

namespace {
class AutopilotFromTheDailyBonusTest : public bexo::testing::GameFixture {
protected:
    void SetUp() override {
        prefs->SetString("BlahBlahBlackSheep", "1/1/2000");  // a new day: the bonus card greets
        GameFixture::SetUp();
    }
};
}  // namespace

TEST_F(AutopilotFromTheDailyBonusTest, ClosesTheDailyBonusCardWithItsButtonThenPlays) {
    ASSERT_TRUE(gm().menuSystem->IsCurrent(gm().dailyBonusMenu.get()));
    Clicks bonus(ButtonAt(*world, "DailyBonusGRP/Card/ButtonContinue"));
    Autopilot pilot(4);
    for (int f = 0; f < 25 * 60 && state() != GameState::Playing; ++f) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
    }
    EXPECT_EQ(bonus.count, 1);
    EXPECT_EQ(state(), GameState::Playing);
}

// A pause, the pilot's own or the window's, is left through the pause screen's buttons: mostly Resume,
// and now and then Home, which takes it to the home screen.
TEST_F(AutopilotTest, LeavesAPauseThroughTheResumeOrTheHomeButton) {
    Clicks resume(ButtonAt(*world, "PauseMenu/Card/ButtonResume"));
    Clicks home(ButtonAt(*world, "PauseMenu/Card/ButtonHome"));
    int paused = 0, left = 0, homesReached = 0;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        Autopilot pilot(seed);  // a player's pilot: the attentive one never leaves its run
        StartRun();
        ASSERT_EQ(state(), GameState::Playing);
        gm().PauseGame();
        Frames(1);
        ASSERT_EQ(state(), GameState::Paused);
        ++paused;
        const int before = resume.count + home.count, homesBefore = home.count;
        for (int f = 0; f < 8 * 60 && resume.count + home.count == before; ++f) {
            pilot.Tick(*world, 1.0 / 60.0);
            world->Step(1.0 / 60.0);
        }
        left += resume.count + home.count > before;
        if (home.count > homesBefore) {
            // Home ends the run and goes to the home screen, as the pilot sees on its next look.
            for (int f = 0; f < 3 * 60 && pilot.pauseHomes() == 0; ++f) {
                pilot.Tick(*world, 1.0 / 60.0);
                world->Step(1.0 / 60.0);
            }
            EXPECT_EQ(state(), GameState::InMenus) << "seed " << seed;
            homesReached += pilot.pauseHomes();
        }
        // Back to the home screen for the next seed's run.
        if (state() == GameState::Paused) gm().GamePauseHome();
        Seconds(0.5);
        gm().OnEnterStateMenus();
        Seconds(1);
    }
    EXPECT_EQ(left, paused) << "every pause is answered with a click";
    EXPECT_GT(resume.count, home.count);
    EXPECT_GT(home.count, 0);
    EXPECT_EQ(homesReached, home.count) << "each Home press left the run for the home screen";
}

// A player settles on a line about as often as he can react, not at every look down the road.
TEST_F(AutopilotTest, WeighsItsLineAboutTenTimesASecond) {
    Autopilot pilot(5, /*humanErrors=*/false);
    int playFrames = 0;
    for (int frames = 0; playFrames < 30 * 60 && frames < 60 * 60 && hero().crashes == 0; ++frames) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
        playFrames += state() == GameState::Playing || state() == GameState::Boss;
    }
    ASSERT_GE(playFrames, 30 * 60);
    const double perSecond = pilot.plans() / 30.0;
    EXPECT_GE(perSecond, 9.0) << "it plans at least every tenth of a second";
    EXPECT_LE(perSecond, 14.0) << "and sooner only when the cars in view change: " << perSecond;
}
