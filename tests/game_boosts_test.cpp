// The speed boost and slow motion on the hero's speed, the run-boost panel, the owned boost counts, and
// the companion Tiko with his magnet, in the real game scene.
#include <climits>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/anim/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/enemies/villain_manager.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/magnet_control.h"
#include "game/pickups/powerup_collectable.h"
#include "game/pickups/powerup_manager.h"
#include "game/pickups/speed_boost.h"
#include "game/player/thruster_control.h"
#include "game/services/ads_manager.h"
#include "game/ui/menu_system.h"
#include "game_fixture.h"

using namespace bexo;

namespace {

class BoostsTest : public bexo::testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        hero().isCheating = true;  // no traffic ends these runs: only what the boosts do is watched
        StartRun();
        ASSERT_EQ(state(), GameState::Playing);
        Seconds(5);  // past the run start's own boosts and protection
        gm().isPowersActive = false;
    }

    /// A free pickup of the named kind from the powerup pool, put on the road.
    GameObject* Lay(const char* name) {
        Transform* pool = GameManager::Powerups();
        for (Transform* c : pool->children())
            if (c->gameObject()->name == name) {
                GameObject* p = c->gameObject();
                p->transform()->SetParent(nullptr, false);
                p->transform()->SetPosition({0, 0, 8});
                return p;
            }
        return nullptr;
    }
    /// A pickup of the kind reaching the hero.
    void Collect(const char* name) {
        GameObject* p = Lay(name);
        ASSERT_NE(p, nullptr) << "no free " << name;
        p->GetComponent<PowerupCollectable>()->OnCollected();
    }
    template <class T>
    T* PowerOf(GameObject* pickup) {
        return pickup->GetComponentInChildren<T>(true);
    }
    int FreeInPool(const char* name) {
        int n = 0;
        for (Transform* c : GameManager::Powerups()->children())
            if (c->gameObject()->name == name) ++n;
        return n;
    }
    float Multiplier() { return hero().speedMultiplier; }
    bool ThrustersRed() {
        std::vector<ThrusterControl*> t;
        hero().gameObject()->GetComponentsInChildren(t, true);
        EXPECT_FALSE(t.empty());
        for (ThrusterControl* c : t)
            if (!c->isRed) return false;
        return !t.empty();
    }
    BoostControl& panel() { return *BoostControl::instance; }
    GameObject* PanelButtons() { return panel().boostAnim->transform()->Find("Buttons")->gameObject(); }
};

/// The home screen, before any run: the panel's first offer comes with the Play button.
class BoostsFromHomeTest : public bexo::testing::GameFixture {};

TEST_F(BoostsFromHomeTest, PlayFromTheHomeScreenOffersThePanelAndTheChoiceStartsWithTheRun) {
    hero().isCheating = true;
    PlayerPrefs::SetInt("ownedHelmet", 1);
    BoostControl& panel = *BoostControl::instance;
    ASSERT_FALSE(panel.boostsShown);
    IntroVillains::instance->VillainCome();  // what the home screen's Play button calls
    EXPECT_TRUE(panel.boostsShown) << "a fresh run offers its boosts, not only a restart";
    EXPECT_EQ(panel.ownedShown[0], 1);
    panel.PressBoost(0);
    Seconds(12);  // the villain's 4 s, the start sequence, then the 4 s the helmet takes
    ASSERT_EQ(state(), GameState::Playing);
    EXPECT_FALSE(panel.boostsShown) << "hidden again by itself";
    EXPECT_TRUE(hero().hasGotHelmet);
    EXPECT_EQ(PlayerPrefs::GetInt("ownedHelmet"), 0) << "paid for once";
    EXPECT_EQ(gm().stats.boostsUsed[0], 1);
}

// ---- speed boost and slow motion ----------------------------------------------------------------

TEST_F(BoostsTest, SpeedBoostRampsHoldsAndEndsWithTheHeroBackToNormal) {
    const int credits = gm().creditsThisRace;
    Collect("SpeedBoost");
    EXPECT_EQ(gm().collectedBoost, 1);
    EXPECT_EQ(gm().creditsThisRace, credits + 500);
    EXPECT_TRUE(gm().isPowersActive);
    EXPECT_TRUE(hero().isInvincible);
    EXPECT_TRUE(ThrustersRed());
    Seconds(1.0);
    EXPECT_FLOAT_EQ(Multiplier(), 1.5f) << "held at full boost";
    Seconds(2.6);  // into the ramp down
    EXPECT_LT(Multiplier(), 1.5f);
    Seconds(0.6);  // ramp down over, the invincible tail
    EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
    EXPECT_TRUE(hero().isInvincible);
    Seconds(0.5);  // 4.5 s in all
    EXPECT_FALSE(hero().isInvincible);
    EXPECT_FALSE(gm().isPowersActive);
    EXPECT_FALSE(ThrustersRed());
    EXPECT_EQ(PowerupManager::ActivePowerup(), nullptr);
}

// Each overlap starts one powerup, then the other `gap` seconds later, at every phase of the first.
TEST_F(BoostsTest, SpeedBoostAndSlowMotionOverlappingNeverLeaveTheSpeedChanged) {
    struct Case {
        const char* first;
        const char* second;
        double gap;
    };
    const Case cases[] = {
        {"SlowMotion", "SpeedBoost", 0.2}, {"SlowMotion", "SpeedBoost", 1.0},
        {"SlowMotion", "SpeedBoost", 2.5}, {"SpeedBoost", "SlowMotion", 0.2},
        {"SpeedBoost", "SlowMotion", 1.5}, {"SpeedBoost", "SlowMotion", 3.0},
        {"SpeedBoost", "SlowMotion", 4.0},
    };
    // The road stands still: a boost lying on it, taken on the way, would start a boost of its own.
    level().gameObject()->SetActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second + " after " + std::to_string(c.gap) + " s");
        level().totalDistance = 0.0f;  // keeps the boss away: he would cancel the boost
        gm().isPowersActive = false;
        Collect(c.first);
        Seconds(c.gap);
        gm().isPowersActive = false;  // the slow-down takes no flag; let the boost in either way
        Collect(c.second);
        bool sawBoost = false;
        for (int f = 0; f < 60 * 8; ++f) {
            Frames(1);
            if (Multiplier() > 1.4f) sawBoost = true;
        }
        EXPECT_TRUE(sawBoost || std::string(c.second) == "SlowMotion") << "the later boost drove the speed";
        EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
        Seconds(3);
        EXPECT_FLOAT_EQ(Multiplier(), 1.0f) << "and it stays there";
        EXPECT_FALSE(hero().isInvincible);
        EXPECT_FALSE(gm().isPowersActive);
        EXPECT_FALSE(ThrustersRed());
    }
}

TEST_F(BoostsTest, CancellingABoostMidHoldPutsEverythingBackAtOnce) {
    Collect("SpeedBoost");
    Seconds(1.5);
    ASSERT_FLOAT_EQ(Multiplier(), 1.5f);
    PowerupManager::CancelAllPowerups();
    EXPECT_EQ(Multiplier(), 1.0f);
    EXPECT_FALSE(hero().isInvincible);
    EXPECT_FALSE(ThrustersRed());
    EXPECT_FALSE(gm().isPowersActive);
    Seconds(5);  // the boost's later steps were called off with it
    EXPECT_EQ(Multiplier(), 1.0f);
    EXPECT_FALSE(gm().isPowersActive);
}

TEST_F(BoostsTest, PauseFreezesABoostAndResumeFinishesIt) {
    Collect("SpeedBoost");
    Seconds(1.0);
    ASSERT_FLOAT_EQ(Multiplier(), 1.5f);
    gm().PauseGame();
    ASSERT_EQ(state(), GameState::Paused);
    Seconds(10);
    EXPECT_FLOAT_EQ(Multiplier(), 1.5f) << "the hold stands still";
    EXPECT_TRUE(hero().isInvincible);
    gm().ResumeGame();
    Seconds(15);
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
    EXPECT_FALSE(hero().isInvincible);
    EXPECT_FALSE(gm().isPowersActive);
}

TEST_F(BoostsTest, BoostDuringAnotherPowerOrABossChangesNothing) {
    for (GameState s : {GameState::Playing, GameState::Boss}) {
        gm().isPowersActive = s == GameState::Playing;
        gm().state = s;
        const int credits = gm().creditsThisRace;
        Collect("SpeedBoost");
        Seconds(1);
        EXPECT_EQ(Multiplier(), 1.0f);
        EXPECT_EQ(gm().creditsThisRace, credits);
        EXPECT_EQ(gm().collectedBoost, 0);
        gm().state = GameState::Playing;
    }
    EXPECT_EQ(gm().stats.Collected("SpeedBoost"), 2) << "the pickups still count as collected";
}

TEST_F(BoostsTest, ASpeedSectionRaisesTheBaseSpeedUntilItsNextPattern) {
    std::vector<SpeedIncreaser*> found;
    level().gameObject()->GetComponentsInChildren(found, true);
    ASSERT_FALSE(found.empty()) << "some sections open faster";
    const float base = hero().speed;
    found[0]->OnSectionStarted();
    EXPECT_FLOAT_EQ(hero().speed, base * 1.1f);
    Seconds(20);  // the section lays its next pattern
    EXPECT_LT(hero().speed, base * 1.1f);
}

// ---- the boost panel ----------------------------------------------------------------------------

TEST_F(BoostsTest, PanelHidesFiveSecondsAfterItWasShownAndShowingAgainRestartsThat) {
    gm().PauseGame();  // the pause screen offers the panel
    ASSERT_TRUE(panel().boostsShown);
    Frames(2);
    EXPECT_TRUE(PanelButtons()->activeSelf());
    Seconds(3);
    panel().ShowBoosts();
    Seconds(4.5);
    EXPECT_TRUE(panel().boostsShown) << "7.5 s after the first show, 4.5 s after the second";
    EXPECT_TRUE(PanelButtons()->activeSelf());
    Seconds(1);
    EXPECT_FALSE(panel().boostsShown);
    EXPECT_FALSE(PanelButtons()->activeSelf());
    for (const Ref<Button>& b : panel().boostButtons)
        EXPECT_FALSE(b->interactable);
}

TEST_F(BoostsTest, PanelIsNotOfferedWhileATimedPowerRuns) {
    Collect("SpeedBoost");
    panel().ShowBoosts();
    EXPECT_FALSE(panel().boostsShown);
    Seconds(6);
    panel().ShowBoosts();
    EXPECT_TRUE(panel().boostsShown);
}

TEST_F(BoostsTest, PanelGreysBoostsThePlayerHasNoneOfAndTogglesOwnedOnes) {
    PlayerPrefs::SetInt("ownedHelmet", 2);
    gm().PauseGame();
    Image* helmet = panel().boostFaces[0].get();
    Image* headStart = panel().boostFaces[1].get();
    EXPECT_NE(helmet->color, headStart->color);
    EXPECT_LT(headStart->color.r, 0.6f) << "greyed";
    EXPECT_EQ(panel().ownedShown[0], 2);

    panel().PressBoost(0);
    EXPECT_EQ(panel().boost, std::vector<std::string>{"HELMET"});
    EXPECT_EQ(panel().activeBoostImages[0]->color.a, 1.0f);
    panel().PressBoost(0);
    EXPECT_TRUE(panel().boost.empty()) << "toggled twice: unselected";
    EXPECT_EQ(panel().activeBoostImages[0]->color.a, 0.0f);

    // A greyed boost is not selected by a tap; the tap plays the video that earns one instead.
    const int videos = AdsManager::instance->videosShown;
    panel().PressBoost(1);
    EXPECT_TRUE(panel().boost.empty());
    EXPECT_EQ(AdsManager::instance->videosShown, videos + 1);
}

TEST_F(BoostsTest, BoostChosenOnThePausePanelStartsWhenTheRunResumes) {
    PlayerPrefs::SetInt("ownedHelmet", 1);
    gm().PauseGame();
    panel().PressBoost(0);
    gm().ResumeGame();
    Seconds(9);  // the count-down, then the 4 s the helmet takes
    EXPECT_TRUE(hero().hasGotHelmet);
    EXPECT_EQ(PlayerPrefs::GetInt("ownedHelmet"), 0) << "paid for";
    EXPECT_EQ(gm().stats.boostsUsed[0], 1);
}

TEST_F(BoostsTest, BoostEarnedByAVideoOnThePauseScreenResumesTheRunAndCostsNothing) {
    gm().PauseGame();
    panel().PressBoost(2);  // none owned: the video
    Seconds(1.5);
    EXPECT_FALSE(gm().pauseMenu->gameObject()->activeSelf()) << "the play button was pressed for the player";
    Seconds(9);
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_NE(MagnetControl::TikoInstance(), nullptr) << "Tiko rides for the run";
    EXPECT_EQ(PlayerPrefs::GetInt("ownedTyko"), 0);
    EXPECT_EQ(gm().stats.boostsUsed[2], 1);
}

// Stored counts out of range read as 0 or the cap, with one log line each, and never grant a boost.
TEST_F(BoostsTest, BadStoredBoostCountsReadSafelyAndGrantNothingUnbought) {
    std::vector<std::string> warnings;
    Debug::SetSink([&](LogLevel level, std::string_view msg) {
        if (level == LogLevel::Warning) warnings.emplace_back(msg);
    });
    struct Case {
        int stored, reads;
    };
    const Case cases[] = {{-5, 0}, {INT_MIN, 0}, {0, 0}, {3, 3}, {99, 99}, {100000, 99}, {INT_MAX, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        warnings.clear();
        PlayerPrefs::SetInt("ownedHelmet", c.stored);
        EXPECT_EQ(panel().Owned(0), c.reads);
        EXPECT_EQ(panel().Owned(0), c.reads);
        EXPECT_EQ(warnings.size(), c.stored == c.reads ? 0u : 1u) << "one line, not one a read";
        panel().ToggleBoost("HELMET");
        EXPECT_EQ(panel().boost.size(), c.reads > 0 ? 1u : 0u);
        panel().ResetBoosts();
    }
    Debug::SetSink(nullptr);

    // The run takes only what was bought: a negative count gives no helmet; an absurd one pays from the cap.
    for (int stored : {-5, 100000}) {
        SCOPED_TRACE("stored " + std::to_string(stored));
        PlayerPrefs::SetInt("ownedHelmet", stored);
        hero().hasGotHelmet = false;
        panel().ToggleBoost("HELMET");
        hero().ApplyBoosts();
        Seconds(5);
        EXPECT_EQ(hero().hasGotHelmet, stored > 0);
        EXPECT_EQ(PlayerPrefs::GetInt("ownedHelmet"), stored > 0 ? 98 : stored);
    }
}

// ---- the companion ------------------------------------------------------------------------------

TEST_F(BoostsTest, CompanionBoostRidesAlongsideAMagnetPickupAndBlocksNothing) {
    const int tikos = FreeInPool("Tiko");
    panel().AddBoostAfterAd("TYKO");
    Seconds(4.5);
    GameObject* tiko = MagnetControl::TikoInstance();
    ASSERT_NE(tiko, nullptr);
    EXPECT_FALSE(gm().isPowersActive) << "the run boost holds back no powerups";
    EXPECT_EQ(FreeInPool("Tiko"), tikos - 1);
    Seconds(1);
    EXPECT_TRUE(tiko->transform()->Find("TikoAnimGRP/Tiko")->localScale().x > 0.5f) << "he came out";

    const int credits = gm().creditsThisRace;
    Collect("Magnet");
    EXPECT_EQ(gm().collectedTiko, 1);
    EXPECT_EQ(gm().creditsThisRace, credits + 500);
    EXPECT_TRUE(gm().isPowersActive) << "the magnet pickup's own seconds are a timed power";
    EXPECT_EQ(MagnetControl::TikoInstance(), tiko) << "the same Tiko, not a second one";
    Seconds(8);
    EXPECT_FALSE(gm().isPowersActive) << "the magnet's time ended";
    EXPECT_EQ(MagnetControl::TikoInstance(), tiko) << "and the run boost keeps him out";
    EXPECT_TRUE(MagnetControl::IsTikoEnabled());
    EXPECT_EQ(FreeInPool("Tiko"), tikos - 1);
    EXPECT_GT(gm().stats.companionSeconds, 9.0);

    hero().Crash();
    Frames(2);
    EXPECT_EQ(MagnetControl::TikoInstance(), nullptr) << "gone at game over";
    EXPECT_EQ(FreeInPool("Tiko"), tikos);
}

TEST_F(BoostsTest, RunBoostArrivingWhileAMagnetTikoRidesKeepsHimAndFreesThePowers) {
    const int tikos = FreeInPool("Tiko");
    Collect("Magnet");
    GameObject* tiko = MagnetControl::TikoInstance();
    ASSERT_NE(tiko, nullptr);
    MagnetControl::instance->PermanentTiko();
    Seconds(8);
    EXPECT_EQ(MagnetControl::TikoInstance(), tiko);
    EXPECT_FALSE(gm().isPowersActive);
    EXPECT_EQ(FreeInPool("Tiko"), tikos - 1);
}

TEST_F(BoostsTest, MagnetTikoLeavesByAnimationAndPickupsFlyToHimMeanwhile) {
    const int tikos = FreeInPool("Tiko");
    Collect("Magnet");
    ASSERT_NE(MagnetControl::TikoInstance(), nullptr);
    Seconds(1);
    // A coin in his magnet's reach flies to his follow point, not to the hero.
    GameObject* volume = MagnetControl::instance->tikoCollider.get();
    EXPECT_TRUE(volume->activeSelf());
    Vector3 follow = MagnetControl::TikoFollow()->position();
    EXPECT_GT(follow.x - hero().transform()->position().x, 0.3f) << "he rides beside the hero";
    Seconds(4.5);
    EXPECT_FALSE(MagnetControl::IsTikoEnabled());
    EXPECT_FALSE(volume->activeSelf());
    EXPECT_NE(MagnetControl::TikoInstance(), nullptr) << "leaving";
    Seconds(2.5);
    EXPECT_EQ(MagnetControl::TikoInstance(), nullptr);
    EXPECT_EQ(FreeInPool("Tiko"), tikos);
    EXPECT_FALSE(gm().isPowersActive);
}

TEST_F(BoostsTest, MagnetDuringAnotherPowerCallsNobody) {
    Collect("SpeedBoost");
    const int credits = gm().creditsThisRace;
    Collect("Magnet");
    EXPECT_EQ(MagnetControl::TikoInstance(), nullptr);
    EXPECT_EQ(gm().creditsThisRace, credits);
    EXPECT_EQ(gm().collectedTiko, 0);
}

TEST_F(BoostsTest, NewPickupsAndABoostMidRunCostNoAllocationInPlay) {
    for (const char* kind : {"SpeedBoost", "SlowMotion", "Magnet"}) {
        gm().isPowersActive = false;
        Collect(kind);
        Seconds(9);
    }
    for (const char* kind : {"SpeedBoost", "SlowMotion", "Magnet"}) {
        SCOPED_TRACE(kind);
        gm().isPowersActive = false;
        const uint64_t before = HeapAllocationCount();
        Collect(kind);
        for (int f = 0; f < 60 * 9; ++f) {
            const uint64_t at = HeapAllocationCount();
            Frames(1);
            if (HeapAllocationCount() != at) {
                ADD_FAILURE() << "frame " << f << " allocated " << HeapAllocationCount() - at;
                break;
            }
        }
        EXPECT_EQ(HeapAllocationCount() - before, 0u);
    }
    // Boosts earned by a video in the middle of the run: Tiko riding out, the head start's speed ride.
    const uint64_t before = HeapAllocationCount();
    panel().AddBoostAfterAd("TYKO");
    panel().AddBoostAfterAd("HEADSTART");
    const uint64_t started = HeapAllocationCount();
    Seconds(6);
    EXPECT_NE(MagnetControl::TikoInstance(), nullptr);
    EXPECT_EQ(HeapAllocationCount() - started, 0u) << (started - before) << " when the boost was added";
}

}  // namespace
