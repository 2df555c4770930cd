// Traffic that fights back and goes up in flames: what wrecks a car and what does not, the wreck's flight,
// blast and single trip home, Vorkan smashing the traffic, the side step, the start-up switch and the
// generator, and Brakko's roaming raiders: their spawning, their drive, what blows them up and their way
// back to the pool.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "engine/anim/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/brakko_villain.h"
#include "game/enemies/enemy_car_blast.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/enemies/enemy_car_generator.h"
#include "game/pickups/traffic_clear.h"
#include "game/pickups/vorkan_control.h"
#include "patterns_fixture.h"

using namespace bexo;

namespace {

// Far off the road, where the road's own traffic never comes.
constexpr float kAside = 60.0f;

class TrafficTest : public bexo::testing::PatternsFixture {
protected:
    void SetUp() override {
        PatternsFixture::SetUp();
        StartRun();
        ASSERT_EQ(state(), GameState::Playing);
        // The run's first seconds protect the hero; the tests say when he is protected. The road's own
        // traffic must not end the run under a test: he rides through it, unless a test wants him to crash.
        hero().isInvincible = false;
        hero().isCheating = true;
        // Nothing else on the road wrecks or blows up while a test counts: the road stands still and no
        // raider comes, unless a test asks for them.
        StopStreamer();
        if (!keepRaiders_ && BrakkoVillainSpawn::instance) BrakkoVillainSpawn::instance->CancelInvoke();
    }
    bool keepRaiders_ = false;

    /// A car of that template out of the pool, standing on its own at `at`.
    EnemyCarEngine* TakeCar(const char* name, Vector3 at) {
        GameObject* car = GameManager::GetObject(Template(name), ObjectType::OBSTACLE);
        if (!car) return nullptr;
        car->transform()->SetParent(nullptr, false);
        car->transform()->SetPosition(at);
        return car->GetComponent<EnemyCarEngine>();
    }
    /// A bare trigger box tagged `tag`, parked out of the way until a test puts it somewhere.
    GameObject* Thing(const char* tag) {
        GameObject* go = world->CreateObject(std::string("Test") + tag);
        go->tag = tag;
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {0.5f, 0.5f, 0.5f};
        box->center = {0.0f, 0.25f, 0.0f};
        go->transform()->SetPosition({-kAside, -50.0f, 0.0f});
        return go;
    }
    int Waiting(const char* name) {
        int n = 0;
        for (Transform* c : GameManager::Powerups()->children())
            n += c->gameObject()->name == name;
        return n;
    }
    bool Home(const EnemyCarEngine* car) { return car->transform()->parent() == Pool(); }
    int Wrecked() { return gm().stats.traffic.carsWrecked; }
    int Exploded() { return gm().stats.traffic.villainsExploded; }

    /// A raider from the pool on the road at `at`, as the spawner lets one out.
    BrakkoVillainEninge* TakeRaider(Vector3 at) {
        BrakkoVillainSpawn* spawn = BrakkoVillainSpawn::instance;
        if (!spawn || spawn->brakkoVillains.empty()) return nullptr;
        GameObject* v = GameManager::GetObject(spawn->brakkoVillains[0].get(), ObjectType::POWERUP);
        if (!v) return nullptr;
        v->transform()->SetLocalPosition(at);
        v->transform()->SetParent(nullptr, false);
        return v->GetComponent<BrakkoVillainEninge>();
    }
    bool Home(const BrakkoVillainEninge* v) { return v->transform()->parent() == GameManager::Powerups(); }
};

}  // namespace

// Each thing that wrecks a car: the car flies up spinning, comes down on the road, blows up 2 s after the
// hit and is back in its pool a quarter of a second later, as it was.
TEST_F(TrafficTest, EachCauseThrowsTheCarUpBlowsItUpAndSendsItHome) {
    const char* causes[] = {"protected hero", "Bullet", "Obstacle", "Enemy", "another car"};
    for (const char* cause : causes) {
        SCOPED_TRACE(cause);
        const Vector3 at{kAside, 0.0f, 20.0f};
        EnemyCarEngine* car = TakeCar("ParkedSedan", at);
        ASSERT_TRUE(car);
        const Quaternion upright = car->transform()->rotation();
        const int wrecked = Wrecked(), blasts = Waiting("CarExplosion");
        GameObject* thing = nullptr;
        EnemyCarEngine* other = nullptr;
        if (std::string(cause) == "protected hero") {
            hero().isInvincible = true;
            car->transform()->SetPosition(hero().transform()->position());
        } else if (std::string(cause) == "another car") {
            other = TakeCar("SlowHatchback", at + Vector3{0.0f, 0.0f, 0.5f});
            ASSERT_TRUE(other);
        } else {
            thing = Thing(cause);
            thing->transform()->SetPosition(at);
        }
        Frames(2);
        if (thing) world->Destroy(thing);
        hero().isInvincible = false;
        ASSERT_TRUE(car->IsWrecked());
        EXPECT_EQ(Wrecked() - wrecked, other ? 2 : 1) << "the other car is wrecked too";
        EXPECT_TRUE(car->LooksWrecked()) << "the wreck is charred";

        float highest = 0.0f, lowest = 1e9f;
        for (int f = 0; f < 100; ++f) {  // 1.7 s after the hit
            Frames(1);
            highest = std::max(highest, car->transform()->position().y);
            lowest = std::min(lowest, car->transform()->position().y);
        }
        EXPECT_GT(highest, 0.5f) << "thrown into the air";
        EXPECT_GE(lowest, 0.0f) << "and down on the road, not through it";
        EXPECT_GT(Quaternion::Angle(upright, car->transform()->rotation()), 1.0f) << "spinning";
        EXPECT_EQ(Waiting("CarExplosion"), blasts) << "no blast before 2 s";
        Frames(20);  // 2.03 s: the blast
        EXPECT_EQ(Waiting("CarExplosion"), blasts - (other ? 2 : 1));
        EXPECT_FALSE(Home(car));
        Frames(15);  // 2.28 s: home
        ASSERT_TRUE(Home(car));
        EXPECT_FALSE(car->IsWrecked());
        EXPECT_FALSE(car->LooksWrecked()) << "its paint back";
        EXPECT_EQ(car->transform()->localPosition(), Vector3{});
        ASSERT_TRUE(car->body);
        EXPECT_TRUE(car->body->isKinematic);
        EXPECT_EQ(car->body->velocity, Vector3{});
        if (other) {
            EXPECT_TRUE(Home(other));
        }
        Seconds(2.5);
        EXPECT_EQ(Waiting("CarExplosion"), blasts) << "the blasts go home too";
    }
}

// A car hit twice, or by two things at once, is one wreck: one blast, one trip home at 2.25 s after the
// first hit, and no late call that pulls it back once it is out on the road again.
TEST_F(TrafficTest, AWreckTouchedAgainGoesHomeOnceAndOnTime) {
    for (bool sameFrame : {true, false}) {
        SCOPED_TRACE(sameFrame ? "two things in one frame" : "hit again a second later");
        const Vector3 at{kAside, 0.0f, 20.0f};
        EnemyCarEngine* car = TakeCar("ParkedVan", at);
        ASSERT_TRUE(car);
        const int wrecked = Wrecked(), blasts = Waiting("CarExplosion");
        GameObject* shot = Thing("Bullet");
        GameObject* enemy = Thing("Enemy");
        shot->transform()->SetPosition(at);
        if (sameFrame) enemy->transform()->SetPosition(at);
        Frames(1);
        ASSERT_TRUE(car->IsWrecked());
        shot->transform()->SetPosition({-kAside, -50.0f, 0.0f});
        Seconds(1.0);
        if (!sameFrame) {
            enemy->transform()->SetPosition(car->transform()->position());
            shot->transform()->SetPosition(car->transform()->position());
            Frames(2);
        }
        world->Destroy(shot);
        world->Destroy(enemy);
        EXPECT_EQ(Wrecked() - wrecked, 1);
        while (!Home(car) && world->clock.frameCount < 100000)
            Frames(1);
        EXPECT_EQ(Waiting("CarExplosion"), blasts - 1) << "one blast";
        // Out again at once, for another life on the road: nothing of the old one may reach it.
        car->transform()->SetParent(nullptr, false);
        car->transform()->SetPosition(at);
        Seconds(3.0);
        EXPECT_FALSE(Home(car)) << "pulled home by a stale wreck";
        EXPECT_FALSE(car->IsWrecked());
        car->FakeDestroy();
    }
}

// A road block copied while a car on it is a wreck (the road copies a block it needs twice) carries a copy
// of the car: a whole car, standing, not a wreck frozen in mid-air that never blows up nor goes home. The
// same for a wreck whose block is put away before its blast.
TEST_F(TrafficTest, ACopyOfAWreckIsAWholeCar) {
    EnemyCarEngine* car = TakeCar("ParkedSedan", {kAside, 0.0f, 20.0f});
    ASSERT_TRUE(car);
    GameObject* shot = Thing("Bullet");
    shot->transform()->SetPosition(car->transform()->position());
    Frames(20);
    world->Destroy(shot);
    ASSERT_TRUE(car->IsWrecked());
    GameObject* copy = world->Instantiate(car->gameObject(), nullptr, true);
    auto* twin = copy->GetComponent<EnemyCarEngine>();
    EXPECT_FALSE(twin->IsWrecked());
    EXPECT_FALSE(twin->LooksWrecked());
    ASSERT_TRUE(twin->body && twin->hitBox);
    EXPECT_TRUE(twin->body->isKinematic);
    EXPECT_EQ(twin->body->velocity, Vector3{});
    EXPECT_TRUE(twin->hitBox->enabled()) << "it is an obstacle again";
    EXPECT_TRUE(car->IsWrecked()) << "the original flies on";
    Seconds(2.5);
    EXPECT_TRUE(Home(car));
    world->Destroy(copy);

    // A wreck put to sleep with the block it rides, before its blast, is a whole car when it wakes again.
    GameObject* block = world->CreateObject("TestBlock");
    block->transform()->SetPosition({kAside, 0.0f, 20.0f});
    car = TakeCar("ParkedSedan", {kAside, 0.0f, 20.0f});
    ASSERT_TRUE(car);
    car->transform()->SetParent(block->transform(), true);
    shot = Thing("Bullet");
    shot->transform()->SetPosition(car->transform()->position());
    Frames(20);
    world->Destroy(shot);
    ASSERT_TRUE(car->IsWrecked());
    block->SetActive(false);
    Seconds(3.0);
    block->SetActive(true);
    EXPECT_FALSE(car->IsWrecked());
    EXPECT_FALSE(car->LooksWrecked());
    EXPECT_TRUE(car->body->isKinematic);
    car->FakeDestroy();
}

// The wreck rides on from when it was hit: exactly 2.25 s of scaled time, which stands still in a pause.
TEST_F(TrafficTest, TheWreckTakesTwoAndAQuarterSecondsOfPlay) {
    EnemyCarEngine* car = TakeCar("SlowLorry", {kAside, 0.0f, 40.0f});
    ASSERT_TRUE(car);
    GameObject* shot = Thing("Bullet");
    shot->transform()->SetPosition(car->transform()->position());
    Frames(1);
    world->Destroy(shot);
    ASSERT_TRUE(car->IsWrecked());
    Frames(60);
    gm().state = GameState::Paused;
    world->clock.timeScale = 0.0f;
    const Vector3 frozen = car->transform()->position();
    Seconds(5.0);
    EXPECT_EQ(car->transform()->position(), frozen) << "a paused wreck hangs where it is";
    EXPECT_FALSE(Home(car));
    gm().state = GameState::Playing;
    world->clock.timeScale = 1.0f;
    Frames(73);  // 134 frames since the hit: 2.233 s
    EXPECT_FALSE(Home(car));
    Frames(2);  // 2.267 s
    EXPECT_TRUE(Home(car));
}

// An unprotected hero who drives into a car crashes; the car stands where it is.
TEST_F(TrafficTest, TheUnprotectedHeroCrashesIntoACarThatStands) {
    hero().isCheating = false;
    const int wrecked = Wrecked();
    EnemyCarEngine* car = TakeCar("ParkedSedan", hero().transform()->position() + Vector3{0.0f, 0.0f, 0.3f});
    ASSERT_TRUE(car);
    Frames(2);
    EXPECT_EQ(state(), GameState::Dead);
    EXPECT_FALSE(car->IsWrecked());
    EXPECT_EQ(Wrecked(), wrecked);
    Frames(2);
    EXPECT_TRUE(Home(car)) << "and goes home with the rest of the traffic when the run is over";
}

// Vorkan, summoned by the traffic-clear powerup, wrecks every car that reaches him: cars that drive on
// their own, and parked cars riding a road block.
TEST_F(TrafficTest, VorkanSmashesEveryCarThatReachesHim) {
    std::vector<TrafficClear*> clears;
    GameManager::Powerups()->gameObject()->GetComponentsInChildren(clears, true);
    ASSERT_FALSE(clears.empty());
    gm().isPowersActive = false;
    clears.front()->ApplyPowerup();
    ASSERT_NE(VorkanControl::instance, nullptr);
    Seconds(1.0);  // he strides in

    const int wrecked = Wrecked();
    hero().speed = 10.0f;
    EnemyCarEngine* driving = TakeCar("OncomingCoupe", {1.0f, 0.0f, 40.0f});
    GameObject* block = world->CreateObject("TestBlock");
    block->transform()->SetPosition({0.0f, 0.0f, 40.0f});
    EnemyCarEngine* parked = TakeCar("ParkedSedan", {-1.0f, 0.0f, 45.0f});
    ASSERT_TRUE(driving && parked);
    parked->transform()->SetParent(block->transform(), true);
    driving->StartMoving();
    for (int f = 0; f < 4 * 60; ++f) {
        Vector3 p = block->transform()->position();
        block->transform()->SetPosition({p.x, p.y, p.z - 10.0f / 60.0f});  // the road carries it in
        Frames(1);
    }
    EXPECT_TRUE(driving->IsWrecked() || Home(driving)) << "the oncoming car";
    EXPECT_TRUE(parked->IsWrecked() || Home(parked)) << "the parked car";
    EXPECT_EQ(Wrecked() - wrecked, 2);

    // Sent away, he smashes nothing more.
    VorkanControl::GoVorkanGo();
    EnemyCarEngine* late = TakeCar("OncomingCoupe", {1.0f, 0.0f, 30.0f});
    ASSERT_TRUE(late);
    late->StartMoving();
    Seconds(1.5);
    EXPECT_FALSE(late->IsWrecked());
    late->FakeDestroy();
}

// The side step: from the road's left half (or its centre) toward the left, from the right half to the
// right, starting from the centre line and stopping 1.5 units out less the car's width.
TEST_F(TrafficTest, StepAsideMovesACarOutToItsSideAndStops) {
    for (float x : {-0.8f, 0.0f, 0.8f}) {
        SCOPED_TRACE(x);
        EnemyCarEngine* car = TakeCar("ParkedSedan", {kAside, 0.0f, 30.0f});
        ASSERT_TRUE(car);
        car->transform()->SetPosition({x, 0.0f, 30.0f});
        const float end = x <= 0.0f ? car->myWidth - 1.5f : 1.5f - car->myWidth;
        car->StepAside();
        EXPECT_NEAR(car->transform()->position().x, x <= 0.0f ? -10.0f / 60.0f : 10.0f / 60.0f, 1e-4f)
            << "the first step is from the centre line";
        Seconds(1.0);
        EXPECT_NEAR(car->transform()->position().x, end, 10.0f / 60.0f + 1e-3f);
        EXPECT_EQ(car->displacementX, 0.0f) << "done";
        const float x1 = car->transform()->position().x;
        Seconds(0.5);
        EXPECT_EQ(car->transform()->position().x, x1);
        car->FakeDestroy();
    }
}

// A car template sits still until a copy of it wakes in a game; a copy that wakes in the menus goes home
// on its first frame.
TEST_F(TrafficTest, CarsStartUpOnlyInAGameAndNotInTheMenus) {
    GameObject* tpl = Template("SlowHatchback");
    ASSERT_TRUE(tpl);
    EXPECT_FALSE(tpl->GetComponent<EnemyCarEngine>()->enabled()) << "the template's engine is off";
    ASSERT_TRUE(tpl->GetComponent<EnemyCarReady>());
    GameObject* loose = world->Instantiate(tpl, nullptr, false);
    EXPECT_TRUE(loose->GetComponent<EnemyCarEngine>()->enabled()) << "a copy woken in the game runs";
    world->Destroy(loose);
    Frames(1);

    gm().state = GameState::InMenus;
    EnemyCarEngine* car = TakeCar("SlowHatchback", {kAside, 0.0f, 30.0f});
    ASSERT_TRUE(car);
    Frames(1);
    EXPECT_TRUE(Home(car));
}

// The generator lays the cars the step in force lets in one behind another, behind the point it is
// given, parked ones (heading away) in the left half and oncoming ones in the right.
TEST_F(TrafficTest, TheGeneratorLaysTheMixBehindThePointInTheRightHalves) {
    auto* gen = world->CreateObject("TestGenerator")->AddComponent<EnemyCarGenerator>();
    GameObject* sedan = Template("ParkedSedan");
    GameObject* coupe = Template("OncomingCoupe");
    gen->obstacles = {sedan, coupe};
    auto table = std::make_shared<DifficultyData>();
    Difficulty step;
    step.gapBetweenObstacles = {2.0f, 4.0f};
    step.obstacles = {{sedan, 0.0f, 100, {1, 2}},
                      {coupe, 0.0f, 100, {1, 2}},
                      {sedan, 0.0f, 0, {1, 2}},
                      {sedan, 0.0f, 100, {1, 2}}};
    table->difficulty = {step};
    gen->difficultyData = table;
    Frames(1);
    EXPECT_EQ(gen->roadWidth, 2.5f);
    GameObject* point = world->CreateObject("Point");
    point->transform()->SetPosition({0.0f, 0.0f, 50.0f});
    std::vector<Transform*> before(world->roots().begin(), world->roots().end());
    gen->GenerateEnemy(point->transform());
    std::vector<EnemyCarEngine*> laid;
    for (Transform* r : world->roots())
        if (std::find(before.begin(), before.end(), r) == before.end())
            if (auto* e = r->gameObject()->GetComponent<EnemyCarEngine>()) laid.push_back(e);
    ASSERT_EQ(laid.size(), 3u) << "one for each entry but the one with no chance";
    for (EnemyCarEngine* e : laid) {
        const float x = e->transform()->position().x, half = 0.5f * e->myWidth;
        if (e->IsFlipped()) {
            EXPECT_GE(x, half - 1e-4f);
            EXPECT_LE(x, 2.5f - half + 1e-4f);
        } else {
            EXPECT_LE(x, -half + 1e-4f);
            EXPECT_GE(x, half - 2.5f - 1e-4f);
        }
    }
    // Each further behind the point than the one before, clear of it: none laid on another.
    float z = 50.0f;
    for (EnemyCarEngine* e : laid) {
        const float at = e->transform()->position().z;
        EXPECT_LT(at, z - 1.0f) << e->gameObject()->name;
        z = at - e->hitBox->bounds().extents().z;
    }
    EXPECT_GT(gen->lastZ, 0.0f);
    for (EnemyCarEngine* e : laid)
        world->Destroy(e->gameObject());
}

// A blast swells to its full fireball at once, burns down within a second leaving its smoke, goes home by
// itself, and starts afresh every time it is used.
TEST_F(TrafficTest, ABlastFlaresDiesAwayAndStartsAfreshEachTime) {
    GameObject* fx = GameManager::GetObject(
        Template("ParkedSedan")->GetComponent<EnemyCarEngine>()->crashParticles.get(), ObjectType::POWERUP);
    ASSERT_TRUE(fx);
    auto* look = fx->GetComponent<BlastLook>();
    ASSERT_TRUE(look && look->fireball && look->smoke);
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        fx->transform()->SetParent(nullptr, false);  // taken from the pool, the second time the same one
        EXPECT_LT(look->fireball->localScale().x, 0.5f) << "from small";
        Seconds(0.1);
        EXPECT_GT(look->fireball->localScale().x, 0.9f) << "to its full size at once";
        Seconds(0.9);
        EXPECT_LT(look->fireball->localScale().x, 0.01f) << "burnt down";
        EXPECT_GT(look->smoke->localScale().x, 0.3f) << "its smoke left";
        Seconds(1.6);
        EXPECT_EQ(fx->transform()->parent(), GameManager::Powerups()) << "home";
    }
}

// ---- roaming raiders

namespace {
class RaiderSpawnTest : public TrafficTest {
protected:
    RaiderSpawnTest() { keepRaiders_ = true; }
};
}  // namespace

// The spawner lets a raider out every 20 s of play, and none in a boss fight.
TEST_F(RaiderSpawnTest, ARaiderComesEveryTwentySecondsOfPlayOnly) {
    ASSERT_NE(BrakkoVillainSpawn::instance, nullptr);
    int spawned = gm().stats.traffic.villainsSpawned;
    int frames = 0;
    while (gm().stats.traffic.villainsSpawned == spawned && frames++ < 25 * 60)
        Frames(1);
    ASSERT_EQ(gm().stats.traffic.villainsSpawned, spawned + 1);
    ASSERT_EQ(BrakkoVillainEninge::Live().size(), 1u);
    BrakkoVillainEninge* v = BrakkoVillainEninge::Live()[0];
    EXPECT_NEAR(v->transform()->position().x, -1.0f, 1e-4f);
    EXPECT_GT(v->transform()->position().z, 60.0f) << "far ahead";
    spawned += 1;
    Frames(20 * 60 - 2);
    EXPECT_EQ(gm().stats.traffic.villainsSpawned, spawned);
    Frames(3);
    EXPECT_EQ(gm().stats.traffic.villainsSpawned, spawned + 1) << "20 s later";
    spawned += 1;

    gm().state = GameState::Boss;
    Seconds(20.5);
    EXPECT_EQ(gm().stats.traffic.villainsSpawned, spawned) << "none in a boss fight";
    gm().state = GameState::Playing;
}

// A raider drifts back toward the hero at his speed less 2 (one turned round comes at his speed and 5),
// and goes home once he has left it behind.
TEST_F(TrafficTest, ARaiderDriftsTowardTheHeroAndGoesHomeBehindHim) {
    hero().speed = 12.0f;
    BrakkoVillainEninge* v = TakeRaider({kAside, 0.1f, 30.0f});
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isFlipped);
    float z = v->transform()->position().z;
    Seconds(1.0);
    EXPECT_NEAR(v->transform()->position().z - z, 2.0f - hero().Speed(), 0.05f);
    while (!Home(v) && v->transform()->position().z > -20.0f)
        Frames(1);
    EXPECT_TRUE(Home(v)) << "left behind";

    v = TakeRaider({kAside, 0.1f, 30.0f});
    ASSERT_TRUE(v);
    v->gameObject()->SetActive(false);
    v->transform()->SetRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
    v->gameObject()->SetActive(true);
    EXPECT_TRUE(v->isFlipped);
    z = v->transform()->position().z;
    Seconds(1.0);
    EXPECT_NEAR(v->transform()->position().z - z, -5.0f - hero().Speed(), 0.05f);

    v->StepAside();
    Seconds(1.0);
    EXPECT_NEAR(v->transform()->position().x, 2.5f - v->myWidth, 10.0f / 60.0f + 1e-3f) << "stepped right";

    gm().state = GameState::InMenus;
    Frames(1);
    EXPECT_TRUE(Home(v)) << "the menus send it home";
    gm().state = GameState::Playing;
}

// The unprotected hero, the boss villain and a missile each blow a raider up: a blast where it was, and
// the raider home. A protected hero drives through it.
TEST_F(TrafficTest, ARaiderBlowsUpOnTheHeroTheVillainOrAMissile) {
    // The unprotected hero last: he crashes.
    for (const char* cause : {"protected hero", "Enemy", "Bullet", "unprotected hero"}) {
        SCOPED_TRACE(cause);
        const bool protectedHero = std::string(cause) == "protected hero";
        const bool byHero = protectedHero || std::string(cause) == "unprotected hero";
        hero().isInvincible = protectedHero;
        hero().isCheating = std::string(cause) != "unprotected hero";
        hero().speed = 0.0f;  // the raider drifts off only slowly
        BrakkoVillainEninge* v = TakeRaider({kAside, 0.1f, 20.0f});
        ASSERT_TRUE(v);
        const int exploded = Exploded(), blasts = Waiting("RaiderExplosion");
        GameObject* thing = nullptr;
        if (byHero) {
            v->transform()->SetPosition(hero().transform()->position() + Vector3{0.0f, 0.1f, 0.0f});
        } else {
            thing = Thing(cause);
            thing->transform()->SetPosition(v->transform()->position());
        }
        Frames(2);
        if (thing) world->Destroy(thing);
        if (protectedHero) {
            EXPECT_FALSE(Home(v)) << "drives on";
            EXPECT_EQ(Exploded(), exploded);
            EXPECT_EQ(state(), GameState::Playing) << "and the hero too";
            hero().isInvincible = false;
            GameManager::ResetObject(v->gameObject(), ObjectType::POWERUP);
            continue;
        }
        EXPECT_TRUE(Home(v));
        EXPECT_EQ(Exploded() - exploded, 1);
        EXPECT_EQ(Waiting("RaiderExplosion"), blasts - 1) << "a blast where it was";
        if (byHero) {
            EXPECT_EQ(state(), GameState::Dead) << "the hero crashes into it";
        }
        Seconds(3.0);
        EXPECT_EQ(Waiting("RaiderExplosion"), blasts) << "the blast goes home";
    }
}

// The autopilot sees a raider in its lane and steers round it, as a player would.
TEST_F(TrafficTest, TheAutopilotSteersRoundARaiderInItsLane) {
    hero().isCheating = false;
    hero().speed = 12.0f;
    const float x = hero().transform()->position().x;
    BrakkoVillainEninge* v = TakeRaider({x, 0.1f, 35.0f});
    ASSERT_TRUE(v);
    Autopilot pilot(3, /*humanErrors=*/false);
    const int exploded = Exploded();
    for (int f = 0; f < 6 * 60 && !Home(v); ++f) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
    }
    EXPECT_EQ(Exploded(), exploded) << "it rode into the raider";
    EXPECT_NE(state(), GameState::Dead);
    EXPECT_TRUE(Home(v)) << "the raider was passed and left behind";
}
