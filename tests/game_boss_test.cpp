// The boss fight in the real scene: when the villains come and in which order, the fight's hit points
// across a revive, the angel's slow time and the pause, missiles that lose their target, the tunnel's
// colours on every way out, one defeat per villain, the fairness of what the villain throws, and a whole
// fight won by an attentive pilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "content/boss_patterns.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "game/audio/sound_manager.h"
#include "game/enemies/angel_vorkan_control.h"
#include "game/enemies/boss_attack.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/villain_engine.h"
#include "game/enemies/villain_manager.h"
#include "game/track/level_section.h"
#include "game/track/placement.h"
#include "game/ui/restart_menu.h"
#include "game/weapons/missiles.h"
#include "game_fixture.h"
#include "pattern_fairness.h"

using namespace bexo;

namespace {

class BossTest : public bexo::testing::GameFixture {
protected:
    VillainManager& villains() { return *VillainManager::instance; }

    /// A run whose villain is due at the next tick; the hero rides through the traffic.
    void CallBoss() {
        StartRun();
        hero().isCheating = true;
        level().totalDistance = 5000.0f;
    }
    /// Steps until the villain's vehicle is out; null if none came within `limit` seconds.
    EnemyAI* WaitForVillain(double limit = 90.0) {
        for (int f = 0; f < static_cast<int>(limit * 60.0); ++f) {
            Frames(1);
            if (EnemyAI* e = EnemyAI::Current()) return e;
        }
        return nullptr;
    }
    /// Steps until the angel has slowed the world; false if he was not met within `limit` seconds.
    bool WaitForAngel(double limit = 60.0) {
        for (int f = 0; f < static_cast<int>(limit * 60.0); ++f) {
            Frames(1);
            if (Time::timeScale() == AngelVorkanControl::kSlowScale) return true;
        }
        return false;
    }
    static double EaseSeconds() { return FogColorBossTunnel::kDelay + 1.0 / FogColorBossTunnel::kRate + 0.2; }
};

bool InPool(const GameObject* go) {
    const Transform* parent = go->transform()->parent();
    return parent && parent == GameManager::Powerups();
}

}  // namespace

// ---- when the villains come ----------------------------------------------------------------------------

TEST_F(BossTest, EachVillainComesFartherIntoTheRunAndTheIndexWrapsToTheThird) {
    ASSERT_GE(villains().villains.size(), 3u) << "the index wraps to 2: the table needs three villains";
    StartRun();
    const float speed = hero().Speed();
    ASSERT_GT(speed, 0.0f);
    for (int index : {0, 1, 2}) {
        villains().currentVillainIndex = index;
        level().totalDistance = 300.0f;
        villains().ResetCurrentVillainDistance();
        const float lead = villains().currentVillainDistance - 300.0f - 2000.0f * static_cast<float>(index);
        EXPECT_GE(lead, speed * 20.0f - 0.01f) << "villain " << index;
        EXPECT_LE(lead, speed * 50.0f + 0.01f) << "villain " << index;
    }

    // The index moves on at the next spawn, and only after a defeat; past the table's end it goes to 2.
    const int last = static_cast<int>(villains().villains.size()) - 1;
    const struct {
        int before;
        bool defeated;
        int after;
    } cases[] = {{0, false, 0}, {0, true, 1}, {1, true, 2}, {last, false, last}, {last, true, 2}};
    for (const auto& c : cases) {
        villains().currentVillainIndex = c.before;
        villains().villainDefeated = c.defeated;
        VillainManager::MakeBoss();
        Seconds(1.2);  // the villain comes a second (of real time) after the trigger
        EXPECT_EQ(villains().currentVillainIndex, c.after)
            << "from " << c.before << (c.defeated ? ", beaten" : "");
        EXPECT_TRUE(villains().hasSkrnCome);
    }
}

TEST_F(BossTest, AReviveInTheFightBringsTheVillainBackWithFullHitPoints) {
    GameManager::SetTotalCredits(5000);
    CallBoss();
    EnemyAI* first = WaitForVillain();
    ASSERT_NE(first, nullptr) << "the villain came";
    EXPECT_EQ(state(), GameState::Boss);
    Seconds(6);  // his entrance and taunt
    first->Hit(200.0f);
    EXPECT_EQ(first->currentHealth, first->fullHealth - 200.0f);
    const float pending = villains().currentVillainDistance;

    hero().isCheating = false;
    hero().Crash();
    EXPECT_EQ(EnemyAI::Current(), nullptr) << "the crash sends the villain home";
    EXPECT_TRUE(InPool(first->gameObject()));
    Seconds(1.5);
    ASSERT_TRUE(gm().menuSystem->IsCurrent(RestartMenu::instance));
    RestartMenu::instance->ReviveCoinsPressed();
    Seconds(5);
    ASSERT_EQ(state(), GameState::Playing);
    EXPECT_FALSE(villains().villainDefeated);
    EXPECT_EQ(villains().currentVillainDistance, pending) << "a revive keeps the distance already passed";
    hero().isCheating = true;

    EnemyAI* again = WaitForVillain();
    ASSERT_NE(again, nullptr) << "the same villain is called again after the revive";
    EXPECT_EQ(again->currentHealth, again->fullHealth) << "a new fight, with all his hit points";
    EXPECT_EQ(villains().currentVillainIndex, 0);
}

// ---- the angel and the pause -----------------------------------------------------------------------------

TEST_F(BossTest, TheAngelsSlowTimeRunsOutOnRealTimeEvenWhilePaused) {
    CallBoss();
    ASSERT_TRUE(WaitForAngel()) << "the hero met the angel at the territory's entrance";
    EXPECT_EQ(state(), GameState::Boss);
    Seconds(1.0);
    gm().PauseGame();
    ASSERT_EQ(state(), GameState::Paused);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    Seconds(AngelVorkanControl::kSlowSeconds);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the slow time ran out, and the pause still holds the world";
    gm().ResumeGame();
    Seconds(4.5);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "back to normal time after the resume, not to the angel's";
    EXPECT_EQ(state(), GameState::Boss);
}

TEST_F(BossTest, WithoutAPauseTheAngelGivesNormalTimeBackAfterThreeAndAHalfSeconds) {
    CallBoss();
    ASSERT_TRUE(WaitForAngel());
    Seconds(AngelVorkanControl::kSlowSeconds - 0.2);
    EXPECT_EQ(Time::timeScale(), AngelVorkanControl::kSlowScale);
    Seconds(0.4);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// ---- missiles -------------------------------------------------------------------------------------------

TEST_F(BossTest, AMissileWhoseVillainIsGoneGoesBackToItsPool) {
    CallBoss();
    EnemyAI* villain = WaitForVillain();
    ASSERT_NE(villain, nullptr);
    ASSERT_NE(PlayerWeaponType::instance, nullptr);
    PlayerWeaponType::instance->ShootMissile(0);
    BexoHomingMissile* flying = nullptr;
    for (Transform* root : world->roots())
        if (auto* m = root->gameObject()->GetComponent<BexoHomingMissile>(); m && m->isActiveAndEnabled())
            flying = m;
    ASSERT_NE(flying, nullptr) << "the missile is out, free in the world";
    EXPECT_EQ(flying->targetTransform.get(), villain->transform());
    GameManager::ResetObject(villain->gameObject(), ObjectType::POWERUP);  // the villain leaves the road
    Frames(2);
    EXPECT_TRUE(InPool(flying->gameObject())) << "no target: home at once, not after five seconds";
    EXPECT_EQ(gm().stats.missilesFired, 1);
    EXPECT_EQ(gm().stats.missileHits, 0);
}

TEST_F(BossTest, AMissilePickupLaunchesAMissileThatHitsForFifty) {
    CallBoss();
    EnemyAI* villain = WaitForVillain();
    ASSERT_NE(villain, nullptr);
    Seconds(6);
    std::vector<MissilePowerup*> powers;
    GameManager::Powerups()->gameObject()->GetComponentsInChildren(powers, true);
    ASSERT_FALSE(powers.empty());
    powers.front()->ApplyPowerup();
    powers.front()->ApplyPowerup();  // two at once: two missiles, each hit counts
    for (int f = 0; f < 240 && gm().stats.missileHits < 2; ++f)
        Frames(1);
    EXPECT_EQ(gm().stats.missilesFired, 2);
    EXPECT_EQ(gm().stats.missileHits, 2);
    EXPECT_EQ(villain->currentHealth, villain->fullHealth - 100.0f);
}

// ---- the defeat ------------------------------------------------------------------------------------------

TEST_F(BossTest, AMissileAfterTheLastHitPointDoesNotBeatTheVillainAgain) {
    CallBoss();
    EnemyAI* villain = WaitForVillain();
    ASSERT_NE(villain, nullptr);
    Seconds(6);
    bexo::testing::Fired died(GameManager::OnBossDie);
    const int killed = GameManager::TotalVillainKilled();
    villain->Hit(villain->fullHealth);
    EXPECT_EQ(died(), 1u);
    EXPECT_EQ(state(), GameState::Playing) << "the fight is over";
    villain->Hit(50.0f);  // one more still in flight
    villain->Hit(50.0f);
    EXPECT_EQ(died(), 1u) << "one defeat per villain";
    EXPECT_EQ(GameManager::TotalVillainKilled(), killed + 1);
    EXPECT_EQ(gm().stats.bossesDefeated, 1);
    EXPECT_EQ(level().bossLevel, BossLevel::NONE) << "the road leaves the boss territory";
    EXPECT_TRUE(villains().villainDefeated);
    EXPECT_GT(villains().currentVillainDistance, level().totalDistance) << "the next villain is pending";
}

// ---- the tunnel's colours on every way out -------------------------------------------------------------

TEST_F(BossTest, TheFogAndSkyGoBackToTheRoadsAfterDefeatCrashAndHome) {
    enum Way { kDefeat, kCrash, kHome };
    for (Way way : {kDefeat, kCrash, kHome}) {
        SCOPED_TRACE(way == kDefeat ? "defeat" : way == kCrash ? "crash" : "home");
        TearDown();
        SetUp();
        RenderSettings* rs = RenderSettings::active();
        ASSERT_TRUE(rs && rs->skybox);
        FogColorBossTunnel& tunnel = *FogColorBossTunnel::instance;
        const Color roadFog = rs->fogColor;
        const Color roadTop = rs->skybox->GetColor(ShaderId::SkyTop);
        CallBoss();
        EnemyAI* villain = WaitForVillain();
        ASSERT_NE(villain, nullptr);
        Seconds(EaseSeconds());
        ASSERT_TRUE(FogColorBossTunnel::InTunnel());
        ASSERT_EQ(rs->fogColor, tunnel.Target(FogColorBossTunnel::kFog)) << "the cave's fog";
        ASSERT_NE(rs->fogColor, roadFog);
        ASSERT_NE(rs->skybox->GetColor(ShaderId::SkyTop), roadTop) << "and its sky";
        switch (way) {
            case kDefeat:
                villain->Hit(villain->fullHealth);
                break;
            case kCrash:
                hero().isCheating = false;
                hero().Crash();
                break;
            case kHome:
                gm().PauseGame();
                gm().RestartHome();
                break;
        }
        // Home: the menus are entered a second after the button.
        Seconds(EaseSeconds() + (way == kHome ? 1.0 : 0.0));
        EXPECT_FALSE(FogColorBossTunnel::InTunnel());
        EXPECT_EQ(rs->fogColor, roadFog);
        EXPECT_EQ(rs->skybox->GetColor(ShaderId::SkyTop), roadTop);
    }
}

// ---- what the villain throws is fair ----------------------------------------------------------------------

namespace {

/// A thrown obstacle as the hero meets it: its slot rides toward him with the road; it is thrown from the
/// villain when the slot is kThrowZ ahead (each a throw gap after the one before) and closes on the slot
/// by twice the way left each second. Returns it as a car of the reach model: the x it sweeps while it
/// can touch the hero, and the time it does.
fairness::Car ThrownAsCar(const content::BossSlotDesign& slot, float slotZ0, float throwAt, float speed,
                          float villainX, const fairness::Hero& hero, bool* meets) {
    constexpr float kDt = 1.0f / 60.0f;
    const float half = content::kThrownSize * 0.5f;
    float x = villainX, z = 4.0f;
    float tEnter = -1.0f, tExit = -1.0f, xMin = 1e9f, xMax = -1e9f;
    for (float t = throwAt; t < throwAt + 12.0f; t += kDt) {
        const float slotZ = slotZ0 - speed * t;
        x += (slot.x - x) * std::min(1.0f, 2.0f * kDt);
        z += (slotZ - z) * std::min(1.0f, 2.0f * kDt);
        if (std::fabs(z) < half + hero.halfLength) {
            if (tEnter < 0.0f) tEnter = t;
            tExit = t;
            xMin = std::min(xMin, x - half);
            xMax = std::max(xMax, x + half);
        }
    }
    *meets = tEnter >= 0.0f;
    fairness::Car c;
    c.xMin = xMin;
    c.xMax = xMax;
    c.closing = speed;
    // Touching from tEnter to tExit, as a footprint closing at the road's speed.
    const float mid = 0.5f * (tEnter + tExit), span = 0.5f * (tExit - tEnter) + kDt;
    c.zStart = speed * mid;
    c.halfLength = std::max(0.0f, speed * span - hero.halfLength);
    c.what = "slot at (" + std::to_string(slot.x) + ", " + std::to_string(slot.z) + ")";
    return c;
}

}  // namespace

TEST(BossPatterns, EveryPatternLeavesAWayThroughAtEverySpeedFromAnywhereTheVillainThrows) {
    fairness::Hero hero;
    const auto& designs = content::BossPatternDesigns();
    ASSERT_GE(designs.size(), 4u);
    for (const content::BossPatternDesign& d : designs) {
        for (float speed = 9.0f; speed <= 20.0f; speed += 1.0f) {
            for (float villainX : {-1.5f, 0.0f, 1.5f}) {
                // The pattern's near edge starts 60 ahead; a slot is thrown into when it is kThrowZ away.
                const float patternZ = 60.0f;
                std::vector<fairness::Car> cars;
                float lastThrow = -1e9f;
                float end = 0.0f;
                for (const content::BossSlotDesign& s : d.slots) {
                    const float slotZ0 = patternZ + s.z;
                    const float due = (slotZ0 - BossObstaclePattern::kThrowZ) / speed;
                    const float at = std::max(due, lastThrow + BossObstaclePattern::kThrowGap);
                    lastThrow = at;
                    bool meets = false;
                    fairness::Car c = ThrownAsCar(s, slotZ0, at, speed, villainX, hero, &meets);
                    ASSERT_TRUE(meets) << d.name << ": " << c.what << " never reaches the hero";
                    end = std::max(end, (c.zStart + c.halfLength + hero.halfLength) / speed);
                    cars.push_back(c);
                }
                fairness::Verdict v = fairness::CheckPassable(cars, speed, 0.0f, hero, speed * (end + 0.5f));
                EXPECT_TRUE(v.ok) << d.name << " thrown from x " << villainX << ": " << v.why;
            }
        }
    }
}

TEST(BossPatterns, TheReachModelFindsAPatternWithNoWayThrough) {
    // The same sweep turns down a wall across the whole road, so a pass above is not a sweep that passes
    // everything.
    fairness::Hero hero;
    const content::BossPatternDesign wall{"Wall", {{-1.2f, 0}, {-0.6f, 0}, {0.0f, 0}, {0.6f, 0}, {1.2f, 0}}};
    std::vector<fairness::Car> cars;
    float end = 0.0f;
    for (const content::BossSlotDesign& s : wall.slots) {
        bool meets = false;
        fairness::Car c = ThrownAsCar(s, 60.0f, (60.0f - 25.0f) / 12.0f, 12.0f, 0.0f, hero, &meets);
        end = std::max(end, (c.zStart + c.halfLength) / 12.0f);
        cars.push_back(c);
    }
    EXPECT_FALSE(fairness::CheckPassable(cars, 12.0f, 0.0f, hero, 12.0f * (end + 0.5f)).ok);
}

// ---- a whole fight ------------------------------------------------------------------------------------

TEST_F(BossTest, AnAttentivePilotBeatsTheFirstVillainAndTheRoadGoesOn) {
    Autopilot pilot(5, /*humanErrors=*/false);
    bexo::testing::Fired came(GameManager::OnBossCome);
    bexo::testing::Fired died(GameManager::OnBossDie);
    int frames = 0;
    while (died() == 0 && frames < 8 * 60 * 60 && hero().crashes == 0) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
        ++frames;
    }
    ASSERT_EQ(hero().crashes, 0) << "crashed after " << frames / 60 << " s in state "
                                 << GameStateName(state());
    ASSERT_EQ(died(), 1u) << "the villain was beaten within eight minutes";
    EXPECT_GE(came(), 1u);
    EXPECT_GE(gm().stats.missileHits, 10) << "ten missiles of 50 against his 500";
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_EQ(level().bossLevel, BossLevel::NONE);
    // The difficulty schedule counts again once the fight is over.
    const float playTime = gm().playTime;
    for (int f = 0; f < 25 * 60 && hero().crashes == 0; ++f) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
    }
    if (hero().crashes == 0) {
        EXPECT_GT(gm().playTime, playTime) << "the difficulty ticks go on after the defeat";
    }
}

// ---- faults mended on the way --------------------------------------------------------------------------

TEST_F(BossTest, NoVillainPendingCallsNoBoss) {
    StartRun();
    hero().isCheating = true;
    villains().gameObject()->SetActive(false);
    villains().currentVillainDistance = -1.0f;  // none pending
    level().totalDistance = 5000.0f;
    bexo::testing::Fired came(GameManager::OnBossCome);
    Seconds(21);
    EXPECT_EQ(came(), 0u);
    EXPECT_EQ(state(), GameState::Playing);
}

TEST_F(BossTest, AOneRowSectionTakesAFreeBlockRatherThanCopyingOne) {
    RandomSection* bridge = dynamic_cast<RandomSection*>(level().bossTerritories[0].bossSections[0].get());
    ASSERT_NE(bridge, nullptr);
    ASSERT_EQ(bridge->length, 1);
    const size_t count = bridge->blocks.size();
    ASSERT_GE(count, 2u);
    // All but the last block are out on the road.
    for (size_t i = 0; i + 1 < count; ++i)
        bridge->blocks[i]->transform()->SetParent(nullptr);
    for (int k = 0; k < 8; ++k) {
        GameObject* b = bridge->GenerateBlock(0.0f, 0.0f);
        EXPECT_EQ(b, bridge->blocks.back().get()) << "the one free block";
        b->transform()->SetParent(level().themesRoot.get());
    }
    EXPECT_EQ(bridge->blocks.size(), count) << "no copy was made";
}

TEST_F(BossTest, TheNoticeShowsTheArrivalOnEverySecondCallAndStopsWhenHeIsNear) {
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    Animator* notifier = villains().notifierAnim.get();
    Text* text = villains().notificationText.get();
    ASSERT_TRUE(notifier && text);
    villains().messageSwitch = false;
    villains().currentVillainDistance = level().totalDistance + 1234.4f;
    villains().CallNotifyDistance();
    EXPECT_FALSE(notifier->GetBool("COME")) << "the first eligible call only arms the next";
    villains().CallNotifyDistance();
    EXPECT_TRUE(notifier->GetBool("COME"));
    char expected[64];
    std::snprintf(expected, sizeof expected, "Skarn ahead after %.0fm",
                  std::nearbyint(villains().currentVillainDistance));
    EXPECT_EQ(text->text, expected) << "the run distance of his arrival";
    notifier->SetBool("COME", false);
    villains().currentVillainDistance = level().totalDistance + 150.0f;
    villains().CallNotifyDistance();
    villains().CallNotifyDistance();
    EXPECT_FALSE(notifier->GetBool("COME")) << "no notice once he is 200 or nearer";
    EXPECT_FALSE(villains().IsRunning(villains().notifyEnum));
}

TEST_F(BossTest, TheVillainDartsFasterWithEveryMoveAndKeepsHisPaceForTheNextFight) {
    CallBoss();
    ASSERT_NE(WaitForVillain(), nullptr);
    VillainEngine* engine = VillainEngine::instance.get();
    ASSERT_NE(engine, nullptr);
    const float start = engine->speed;
    Seconds(20);
    const float later = engine->speed;
    EXPECT_GT(later, start) << "each target reached adds one per cent";
    EXPECT_TRUE(engine->GetComponent<AudioSource>()->isPlaying()) << "his engine hums while he is out";
    GameObject* vehicle = engine->gameObject();
    GameManager::ResetObject(vehicle, ObjectType::POWERUP);
    vehicle->transform()->SetParent(nullptr);  // the same pooled vehicle out again
    EXPECT_EQ(engine->speed, later) << "the pace carries over to his next fight";
}

TEST_F(BossTest, AfterADefeatARestartBringsTheSameVillainAndANewRunFromHomeTheNext) {
    // Villain 1 is another villain, with his own vehicle and his own lines.
    const VillainEngine* skarn = villains().villains[0].villainObject->GetComponent<VillainEngine>();
    const VillainEngine* brakko = villains().villains[1].villainObject->GetComponent<VillainEngine>();
    ASSERT_TRUE(skarn && brakko);
    EXPECT_NE(villains().villains[0].villainObject.get(), villains().villains[1].villainObject.get());
    EXPECT_NE(skarn->tauntLine, brakko->tauntLine);
    ASSERT_NE(SoundManager::instance->FindSound(brakko->tauntLine), nullptr)
        << "his line is a clip of the game";
    for (const std::string& line : brakko->retreatLines)
        EXPECT_NE(SoundManager::instance->FindSound(line), nullptr) << line;

    // The world is built anew for each case: keep the lines, not the templates.
    const std::string skarnLine = skarn->tauntLine, brakkoLine = brakko->tauntLine;
    for (bool fromHome : {false, true}) {
        SCOPED_TRACE(fromHome ? "home, then a new run" : "restart");
        TearDown();
        SetUp();
        GameManager::SetTotalCredits(0);
        CallBoss();
        EnemyAI* first = WaitForVillain();
        ASSERT_NE(first, nullptr);
        Seconds(6);
        first->Hit(first->fullHealth);
        ASSERT_TRUE(villains().villainDefeated);
        hero().isCheating = false;
        hero().Crash();
        Seconds(1.5);
        if (fromHome) {
            gm().RestartHome();
            Seconds(3);
            ASSERT_EQ(state(), GameState::InMenus);
        } else {
            gm().RestartGame();
        }
        CallBoss();
        ASSERT_NE(WaitForVillain(), nullptr);
        const VillainEngine* came = VillainEngine::instance.get();
        ASSERT_NE(came, nullptr);
        EXPECT_EQ(came->tauntLine, fromHome ? brakkoLine : skarnLine);
        EXPECT_EQ(villains().currentVillainIndex, fromHome ? 1 : 0);
    }
}
