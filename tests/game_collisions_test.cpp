// The hero's contacts as a player meets them: obstacles that crash him, the helmet and the invincible
// spells that save him, shots, dodge markers, activators, pickups and theme pieces, the crash itself, the
// jump over a low obstacle, the giant robot's ride and the health bar. The shield look has a file of its
// own (game_shield_look_test.cpp): render and physics headers cannot meet in one file.
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/audio/sound_manager.h"
#include "game/missions/mission_control.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/magnet_control.h"
#include "game/pickups/move_to_player.h"
#include "game/pickups/powerup.h"
#include "game/pickups/powerup_manager.h"
#include "game/player/invincible_looks.h"
#include "game/player/player_health.h"
#include "game/track/triggered_obstacles.h"
#include "game/ui/restart_menu.h"
#include "game_fixture.h"

using namespace bexo;

namespace {

class CollisionsTest : public bexo::testing::GameFixture {
protected:
    int testLayer = -1;  // layers are named per world: set once the world exists
    int heroLayer = -1;

    void SetUp() override {
        GameFixture::SetUp();
        testLayer = world->layers.NameToLayer("CollisionsTestThings");
        heroLayer = world->layers.NameToLayer("CollisionsTestHero");
        // The road's own traffic must not decide these tests: the hero meets only what a test puts there
        // (and the pickup layer).
        ASSERT_TRUE(hero().hitBox);
        hero().hitBox->gameObject()->layer = heroLayer;
        hero().speedBoostollider->layer = heroLayer;
        Physics::IgnoreLayerCollision(heroLayer, 0);
    }

    GameObject* Thing(const char* name, const char* tag = "Obstacle", int layer = -1) {
        GameObject* go = world->CreateObject(name);
        go->tag = tag;
        go->layer = layer < 0 ? testLayer : layer;
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {0.4f, 0.4f, 0.4f};
        Park(go);
        return go;
    }
    static void Park(GameObject* go) { go->transform()->SetPosition({0.0f, -50.0f, 0.0f}); }
    /// Puts `go` on the hero for a few frames, then takes it away again.
    void Touch(GameObject* go, int frames = 3) {
        go->transform()->SetPosition(hero().transform()->position() + Vector3(0.0f, 0.2f, 0.0f));
        Frames(frames);
        Park(go);
        Frames(1);
    }
    ParticleSystem* Explosion() { return hero().collisionParticles->GetComponent<ParticleSystem>(); }
    bool Shielded() { return InvincibleLooks::instance->IsShowing(); }
    /// From a crash to the summary and into a new run that is live (and protected for its first 3 s).
    void RestartRun() {
        Seconds(1.5);
        RestartMenu::instance->RestartPressed();
        Seconds(2.5);
        ASSERT_EQ(state(), GameState::Playing);
    }
};

}  // namespace

TEST_F(CollisionsTest, AnObstacleCrashesTheUnprotectedHero) {
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    ASSERT_FALSE(hero().isInvincible);
    Touch(Thing("Car"));
    EXPECT_EQ(state(), GameState::Dead);
    EXPECT_EQ(hero().defeatMessage, "CRASH!");
}

TEST_F(CollisionsTest, HelmetAbsorbsExactlyOneHitAndEachColliderHitsOnce) {
    StartRun();
    hero().StartHelmet();
    Seconds(4.0 - 1.0 / 60);
    EXPECT_FALSE(hero().hasGotHelmet);
    Frames(1);
    ASSERT_TRUE(hero().hasGotHelmet);
    EXPECT_TRUE(hero().helmet->activeSelf());
    EXPECT_FALSE(hero().hat->activeSelf());
    EXPECT_TRUE(gm().isPowersActive);
    EXPECT_EQ(PlayerPrefs::GetInt("helmetCount"), 1);

    // Both of the hero's volumes touch the same car in the same frame: one hit.
    hero().EnableSpeedBoostController();
    GameObject* a = Thing("CarA");
    Touch(a);
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_FALSE(hero().hasGotHelmet);
    EXPECT_FALSE(hero().helmet->activeSelf());
    EXPECT_TRUE(hero().hat->activeSelf());
    EXPECT_FALSE(gm().isPowersActive);
    EXPECT_TRUE(Explosion()->isPlaying()) << "the helmet bursts";

    Touch(a);  // the same car again: still the hit it already was
    EXPECT_EQ(state(), GameState::Playing);

    Touch(Thing("CarB"));
    EXPECT_EQ(state(), GameState::Dead);
}

TEST_F(CollisionsTest, ThreeSecondsOfInvincibilityAtARunStartWhenGranted) {
    hero().SetInitialInvincibility(true);
    gm().OnStartGame1();
    Seconds(1.5);  // the run's boosts: 3 s of invincibility from here
    ASSERT_TRUE(hero().isInvincible);
    Seconds(2.5);  // 0.5 s into play
    ASSERT_EQ(state(), GameState::Playing);
    EXPECT_TRUE(Shielded()) << "the shield shows 2 s after the spell";
    Touch(Thing("CarA"));
    EXPECT_EQ(state(), GameState::Playing);
    Seconds(0.5);
    EXPECT_FALSE(hero().isInvincible);
    EXPECT_FALSE(Shielded());
    Touch(Thing("CarB"));
    EXPECT_EQ(state(), GameState::Dead);
}

TEST_F(CollisionsTest, ARevivedHeroCannotBeHurtForThreeSecondsOfPlay) {
    StartRun();
    Touch(Thing("Car"));
    ASSERT_EQ(state(), GameState::Dead);
    Seconds(1.5);
    gm().HasRevived();
    Seconds(4.1);  // the countdown
    ASSERT_EQ(state(), GameState::Playing);
    EXPECT_TRUE(hero().isInvincible);
    Seconds(2.5);
    Touch(Thing("CarA"));
    EXPECT_EQ(state(), GameState::Playing);
    Seconds(0.5);
    EXPECT_FALSE(hero().isInvincible);
    Touch(Thing("CarB"));
    EXPECT_EQ(state(), GameState::Dead);

    // A restart from the summary grants the same, counted from the moment the road rolls again.
    RestartRun();
    EXPECT_TRUE(hero().isInvincible);
    Touch(Thing("CarC"));
    EXPECT_EQ(state(), GameState::Playing);
    Seconds(3.0);
    ASSERT_FALSE(hero().isInvincible);

    // So does the resume after a pause; a power that protected the hero before it keeps him protected.
    for (bool powered : {false, true}) {
        SCOPED_TRACE(powered);
        hero().isInvincible = powered;  // as a speed boost does
        gm().PauseGame();
        Frames(10);
        gm().ResumeGame();
        Seconds(4.1);
        ASSERT_EQ(state(), GameState::Playing);
        EXPECT_TRUE(hero().isInvincible);
        Seconds(3.0);
        EXPECT_EQ(hero().isInvincible, powered);
        hero().isInvincible = false;
    }
}

TEST_F(CollisionsTest, HeadStartRidesFourTimesAsFastAndIgnoresHitsForFourteenSeconds) {
    gm().OnStartGame1();
    Seconds(1.5);  // the run's boosts
    hero().StartHeadStart();
    ASSERT_TRUE(hero().isInvincible) << "from the run's start";
    EXPECT_EQ(PlayerPrefs::GetInt("headStartCount"), 1);
    Seconds(4.0 + 1.0);
    EXPECT_FLOAT_EQ(hero().speedMultiplier, 4.0f);
    EXPECT_TRUE(gm().isPowersActive);
    EXPECT_EQ(InfoPopup::instance->message, "HEADSTART");
    Touch(Thing("CarA"));
    EXPECT_EQ(state(), GameState::Playing);
    Seconds(6.0 + 1.0);  // held, then eased back
    EXPECT_FLOAT_EQ(hero().speedMultiplier, 1.0f);
    Seconds(1.75);  // 13.9 s into the head start, after the touch
    Touch(Thing("CarB"));
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_TRUE(hero().isInvincible);
    Seconds(0.2);
    EXPECT_FALSE(hero().isInvincible);
    EXPECT_FALSE(gm().isPowersActive);
    Touch(Thing("CarC"));
    EXPECT_EQ(state(), GameState::Dead);
}

TEST_F(CollisionsTest, BoughtBoostsAreTakenWhenPlayStartsAndHeadStartStandsInForTheSpell) {
    BoostControl::instance->boost = {"HELMET", "HEADSTART", "TYKO", "HELMET"};
    hero().SetInitialInvincibility(true);
    gm().OnStartGame1();
    Seconds(1.5);
    // One of each is used; a second helmet waits for the next run.
    EXPECT_EQ(BoostControl::instance->boost, std::vector<std::string>{"HELMET"});
    EXPECT_EQ(PlayerPrefs::GetInt("headStartCount"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("tykoCount"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("helmetCount"), 1);
    // The head start's 14 s of protection, not the 3 s spell.
    Seconds(10.0);
    EXPECT_TRUE(hero().isInvincible);
}

TEST_F(CollisionsTest, TheCompanionBoostIsCountedAndHoldsBackNoPowerups) {
    BoostControl::instance->boost = {"TYKO"};
    StartRun();
    Seconds(6.0);  // well past the 4 s that bought boosts wait for
    EXPECT_TRUE(BoostControl::instance->boost.empty());
    EXPECT_EQ(PlayerPrefs::GetInt("tykoCount"), 1);
    EXPECT_NE(MagnetControl::TikoInstance(), nullptr) << "Tiko rides for the run";
    EXPECT_FALSE(gm().isPowersActive) << "and the road's powerups keep coming";
}

TEST_F(CollisionsTest, ShotsEndTheRunWithTheirOwnHeadlineAndNoHomeButton) {
    GameObject* home = world->CreateObject("ButtonHome");
    hero().homeButton = home;
    struct Case {
        const char* root;
        const char* child;  // the collider's own object under the root, or none
        const char* headline;
        bool homeShown;
    };
    const Case cases[] = {
        {"Obstacle", nullptr, "CRASH!", true},
        {"EnemyBullet", nullptr, "YOU LOSE!", false},
        {"Bullet", "Obstacle", "YOU LOSE!", false},
        {"Untagged", "Obstacle", "CRASH!", true},
    };
    StartRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + (c.child ? std::string("/") + c.child : ""));
        home->SetActive(!c.homeShown);
        GameObject* root = world->CreateObject("Shot");
        root->tag = c.root;
        Park(root);
        GameObject* hit = root;
        if (c.child) {
            hit = Thing("Part", c.child);
            hit->transform()->SetParent(root->transform(), false);
            hit->transform()->SetLocalPosition({});
        } else {
            auto* box = root->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = {0.3f, 0.3f, 0.3f};
            root->layer = testLayer;
        }
        Touch(root);
        EXPECT_EQ(state(), GameState::Dead);
        EXPECT_EQ(hero().defeatMessage, c.headline);
        EXPECT_EQ(home->activeSelf(), c.homeShown);
        world->Destroy(root);
        RestartRun();
        Seconds(3.0);
        ASSERT_FALSE(hero().isInvincible);
    }
}

TEST_F(CollisionsTest, DodgeMarkersActivatorsPickupsAndThemePieces) {
    StartRun();
    const int dodged = gm().dodgeCount;
    GameObject* marker1 = Thing("Dodge1", "Dodge");
    GameObject* marker2 = Thing("Dodge2", "Dodge");
    Touch(marker1);
    Touch(marker2);
    EXPECT_EQ(gm().dodgeCount, dodged + 2);
    EXPECT_EQ(GameManager::DodgeCount(), dodged + 2);

    GameObject* car = world->CreateObject("SideStreetCar");
    auto* mover = car->AddComponent<ObstacleAnimator>();
    mover->destinationPosition = 3.0f;
    GameObject* activator = Thing("Activator", "Activator");
    activator->AddComponent<ObstacleActivator>()->obstacleAnimator = mover;
    Touch(activator, 1);
    EXPECT_TRUE(mover->IsAnimating()) << "the car pulls out";

    GameObject* coin = Thing("Coin", "Untagged", hero().powerupLayer);
    auto* magnet = coin->AddComponent<MoveToPlayer>();
    coin->transform()->SetPosition(hero().transform()->position() + Vector3(0.1f, 0.2f, 0.05f));
    const Vector3 at = coin->transform()->position();
    Frames(1);
    EXPECT_TRUE(magnet->willGo);
    EXPECT_EQ(hero().particleFx->transform()->position(), at);
    EXPECT_TRUE(hero().coinFxPrt->isPlaying());
    Frames(1);
    EXPECT_GT(hero().coinFxPrt->particleCount(), 0);

    hero().roadWidth = 1.35f;
    Touch(Thing("ThemePiece", "Untagged", hero().themeLayer));
    EXPECT_FLOAT_EQ(hero().roadWidth, 1.2f);
    EXPECT_EQ(state(), GameState::Playing);
}

TEST_F(CollisionsTest, ContactsCountOnlyWhileARunIsLive) {
    GameObject* car = Thing("Car");
    GameObject* marker = Thing("Dodge", "Dodge");
    Collider* carCollider = car->GetComponent<Collider>();
    Collider* markerCollider = marker->GetComponent<Collider>();
    StartRun();
    for (GameState s : {GameState::InMenus, GameState::AboutToPlay, GameState::Paused, GameState::Dead}) {
        SCOPED_TRACE(static_cast<int>(s));
        GameManager::SetGameState(s);
        const int dodged = gm().dodgeCount;
        hero().OnTriggerEnter(markerCollider);
        hero().OnTriggerEnter(carCollider);
        EXPECT_EQ(gm().dodgeCount, dodged);
        EXPECT_EQ(state(), s) << "no crash";
    }
    GameManager::SetGameState(GameState::Boss);
    hero().isCheating = true;
    hero().OnTriggerEnter(carCollider);
    EXPECT_EQ(state(), GameState::Boss) << "the developer's switch";
    hero().isCheating = false;
    hero().OnTriggerEnter(markerCollider);
    EXPECT_EQ(gm().dodgeCount, 1);
    hero().OnTriggerEnter(carCollider);
    EXPECT_EQ(state(), GameState::Dead) << "the boss fight is a live run";
}

TEST_F(CollisionsTest, CrashPlaysTheExplosionAtTheHeroAndSavesTheSettings) {
    StartRun();
    hero().transform()->SetPosition({0.4f, 0.0f, 0.0f});
    hero().collisionParticles->transform()->SetRotation(Quaternion::Euler(30.0f, 0.0f, 0.0f));
    PlayerPrefs::SetInt("SomethingToKeep", 7);
    ASSERT_TRUE(prefs->HasUnsavedChanges());
    hero().Crash();
    EXPECT_EQ(state(), GameState::Dead);
    EXPECT_FALSE(prefs->HasUnsavedChanges());
    EXPECT_EQ(hero().collisionParticles->transform()->position(), Vector3(0.4f, 0.0f, 0.0f));
    EXPECT_EQ(hero().collisionParticles->transform()->rotation(), Quaternion::identity());
    EXPECT_TRUE(Explosion()->isPlaying());
    EXPECT_EQ(SoundManager::instance->sfxAudio->clip()->name(), "Explosion");
    Frames(1);
    EXPECT_GT(Explosion()->particleCount(), 0);
    Seconds(3);
    EXPECT_EQ(Explosion()->particleCount(), 0) << "a burst, not a fire";

    hero().Crash();  // the run is already over
    EXPECT_EQ(gm().runsEnded, 1);
}

TEST_F(CollisionsTest, CrashesAreCountedOnlyForAMissionThatAsks) {
    for (bool counting : {false, true}) {
        SCOPED_TRACE(counting);
        hero().crashCount = 5;
        // The current mission, read at each run start, tells the hero whether crashes count.
        const char* check = counting ? "Crash" : "CollectPoint";
        MissionControl::instance->missionData.missions = {{check, 1e9f, "", MissionCheckFor(check)}};
        StartRun();
        ASSERT_EQ(hero().WillCountCrash(), counting);
        hero().Crash();
        RestartRun();
        hero().Crash();
        EXPECT_EQ(hero().CrashCount(), counting ? 7 : 0);
        gm().RestartHome();
        Seconds(2);
    }
}

TEST_F(CollisionsTest, AJumpClearsALowObstacleThatWouldOtherwiseHit) {
    for (bool jump : {false, true}) {
        SCOPED_TRACE(jump);
        StartRun();
        // A low barrier, 0.3 high, rolling at the hero at 6 u/s from 3 ahead.
        GameObject* barrier = Thing("Barrier");
        auto* box = barrier->GetComponent<BoxCollider>();
        box->size = {0.6f, 0.3f, 0.5f};
        box->center = {0.0f, 0.15f, 0.0f};
        barrier->transform()->SetPosition({hero().transform()->position().x, 0.0f, 3.0f});
        world->onBeforeUpdate = [&] { barrier->transform()->Translate({0.0f, 0.0f, -6.0f / 60.0f}); };
        bool jumped = false;
        for (int f = 0; f < 90 && state() == GameState::Playing; ++f) {
            // Up when the barrier is 2.1 ahead: over it at the top of the jump.
            if (jump && !jumped && barrier->transform()->position().z <= 2.1f) {
                hero().GePressedJump();
                jumped = true;
            }
            Frames(1);
        }
        world->onBeforeUpdate = nullptr;
        EXPECT_EQ(state(), jump ? GameState::Playing : GameState::Dead);
        world->Destroy(barrier);
        if (state() == GameState::Playing) hero().Crash();
        Seconds(1.5);
        gm().RestartHome();
        Seconds(2);
    }
}

namespace {
struct GiantRobot : Powerup {
    SimpleTween::TweenRef tween;
    void ApplyPowerup() override {}
    void Cancel() override {}
    const char* Kind() const override { return "GiantRobotSmash"; }
};
}  // namespace

TEST_F(CollisionsTest, TheGiantRobotsRideEndsItsPowerThreeSecondsAfterTheSpeedComesBack) {
    StartRun();
    auto* robot = world->CreateObject("GiantRobot")->AddComponent<GiantRobot>();
    PowerupManager::instance->activePowerup = robot;
    hero().isInvincible = true;
    gm().isPowersActive = true;
    gm().SpeedUp(robot->tween, 2.0f, 0.5f, 1.0f, 2.0f, robot);
    Seconds(0.6);
    EXPECT_NEAR(hero().speedMultiplier, 2.0f, 1e-4f);
    Seconds(1.0);
    EXPECT_TRUE(robot->tween.running()) << "the robot's handle names the stage running";
    Seconds(2.0);  // held 2 s, eased back over 1 s
    EXPECT_NEAR(hero().speedMultiplier, 1.0f, 1e-4f);
    Seconds(2.8);  // 6.4 s
    EXPECT_TRUE(hero().isInvincible);
    EXPECT_EQ(PowerupManager::ActivePowerup(), robot);
    Seconds(0.2);
    EXPECT_FALSE(hero().isInvincible);
    EXPECT_FALSE(gm().isPowersActive);
    EXPECT_EQ(PowerupManager::ActivePowerup(), nullptr);

    // Cancelled during the hold: nothing of the ride comes back later.
    gm().isPowersActive = true;
    gm().SpeedUp(robot->tween, 2.0f, 0.5f, 1.0f, 2.0f, robot);
    Seconds(1.0);
    SimpleTween::SimpleTweener::RemoveTween(robot->tween);
    hero().speedMultiplier = 1.0f;
    Seconds(8);
    EXPECT_FLOAT_EQ(hero().speedMultiplier, 1.0f);
    EXPECT_TRUE(gm().isPowersActive);

    gm().CallResetPowerup();
    EXPECT_FALSE(gm().isPowersActive);
}

TEST_F(CollisionsTest, HealthBarDrainsToZeroAndRefillsWhenTheBossIsBeaten) {
    PlayerHealth& h = *PlayerHealth::instance;
    EXPECT_EQ(h.health, h.maxHealth);
    EXPECT_EQ(PlayerHealth::CalculateHealth(30.0f), 70.0f);
    EXPECT_FLOAT_EQ(h.barValue, 0.7f);
    EXPECT_EQ(PlayerHealth::CalculateHealth(500.0f), 0.0f);
    EXPECT_EQ(h.barValue, 0.0f);
    h.healthSlider->SetActive(true);
    gm().BossDied();
    EXPECT_EQ(h.health, 100.0f);
    EXPECT_EQ(h.barValue, 1.0f);
    EXPECT_FALSE(h.healthSlider->activeSelf());
    h.healthSlider->SetActive(true);
    StartRun();
    EXPECT_FALSE(h.healthSlider->activeSelf()) << "hidden when a run starts";
}

// A side-street car's trigger rejoins the car's pivot as the car pulls out, in the middle of a run: the
// room for it is made while the game loads.
TEST_F(CollisionsTest, ASideStreetCarsTriggerRejoinsItsPivotWithoutAllocating) {
    std::vector<ObstacleActivator*> activators;
    for (Transform* root : world->roots())
        root->gameObject()->GetComponentsInChildren(activators, true);
    int checked = 0;
    for (ObstacleActivator* a : activators) {
        ObstacleAnimator* mover = a->obstacleAnimator.get();
        if (!mover || !mover->transform()->parent() ||
            a->transform()->parent() == mover->transform()->parent())
            continue;
        const uint64_t before = HeapAllocationCount();
        a->Activate();
        EXPECT_EQ(HeapAllocationCount() - before, 0u) << a->gameObject()->name;
        EXPECT_EQ(a->transform()->parent(), mover->transform()->parent());
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the traffic has side-street cars";
}
