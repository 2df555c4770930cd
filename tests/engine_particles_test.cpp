// Particle effects: how many particles come out and when, how long they live, the capacity of the buffer,
// flight on scaled time, and the trigger module's enter and leave reports.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/anim/particles.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"

using namespace bexo;

namespace {

void Frames(World& w, int n) {
    for (int i = 0; i < n; ++i)
        w.Step(1.0 / 60.0);
}

/// A quiet system that emits straight up from a point: nothing unless a test asks for it.
ParticleSystem* MakeSystem(World& w, const char* name = "Fx", Transform* parent = nullptr) {
    GameObject* go = w.CreateObject(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startLifetime = 100.0f;
    ps->main.startSpeed = 0.0f;
    ps->main.startSize = 0.1f;
    ps->emission.rateOverTime = 0.0f;
    ps->shape.enabled = false;
    return ps;
}

}  // namespace

TEST(ParticlePlayOnAwake, ASystemSetUpJustAfterItIsAddedStartsOnlyAsItIsLeft) {
    // A one-shot effect is added to an active object and then told not to play on its own: it must
    // not have started with the defaults in between (it did, and burst over the hero at every start).
    struct Case {
        const char* name;
        bool playOnAwake;
        bool stopped;  // stopped in the same frame it was added
        bool playing;  // after the next frames
    };
    for (const Case& c : {Case{"turned off", false, false, false}, Case{"left on", true, false, true},
                          Case{"left on, then stopped", true, true, false}}) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject* go = w.CreateObject("Fx");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = c.playOnAwake;
        ps->emission.bursts = {{0.0f, 12}};
        if (c.stopped) ps->Stop();
        Frames(w, 3);
        EXPECT_EQ(ps->isPlaying(), c.playing);
        EXPECT_EQ(ps->particleCount() > 0, c.playing);
        // Enabled again later, it plays on its own only if asked to.
        go->SetActive(false);
        go->SetActive(true);
        Frames(w, 1);
        EXPECT_EQ(ps->isPlaying(), c.playOnAwake);
    }
}

TEST(ParticleEmission, RateOverTimeGivesEachWholeParticleOnTheFrameItIsDue) {
    for (float rate : {10.0f, 30.0f, 7.0f, 120.0f, 45.0f}) {
        SCOPED_TRACE(rate);
        World w;
        ParticleSystem* ps = MakeSystem(w);
        ps->main.duration = 100.0f;
        ps->main.maxParticles = 1000;
        ps->emission.rateOverTime = rate;
        ps->Play();
        for (int f = 1; f <= 180; ++f) {
            Frames(w, 1);
            ASSERT_EQ(ps->particleCount(), static_cast<int>(std::floor(rate * f / 60.0 + 1e-6))) << f;
        }
    }
}

TEST(ParticleEmission, BurstsFireAtTheirTimeOncePerCycle) {
    World w;
    ParticleSystem* ps = MakeSystem(w);
    ps->main.duration = 1.0f;
    ps->main.looping = false;
    ps->emission.bursts = {{0.0f, 30}, {0.5f, 5}, {0.75f, 2, 3, 0.1f}};
    ps->Play();
    Frames(w, 1);
    EXPECT_EQ(ps->particleCount(), 30);
    Frames(w, 28);  // 29 frames: just short of 0.5 s
    EXPECT_EQ(ps->particleCount(), 30);
    Frames(w, 1);
    EXPECT_EQ(ps->particleCount(), 35);
    Frames(w, 30);  // to 1 s: the repeating burst fired at 0.75, 0.85 and 0.95
    EXPECT_EQ(ps->particleCount(), 41);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // its particles still live
    Frames(w, 120);
    EXPECT_EQ(ps->particleCount(), 41);

    // A looping system fires them again in every cycle.
    ParticleSystem* loop = MakeSystem(w, "Loop");
    loop->main.duration = 1.0f;
    loop->emission.bursts = {{0.0f, 4}};
    loop->Play();
    Frames(w, 1);
    EXPECT_EQ(loop->particleCount(), 4);
    Frames(w, 59);
    EXPECT_EQ(loop->particleCount(), 8);
    Frames(w, 60);
    EXPECT_EQ(loop->particleCount(), 12);
}

TEST(ParticleLifetime, ParticlesDieAtTheEndOfTheirLifeAndTheSystemStopsWithTheLast) {
    World w;
    ParticleSystem* ps = MakeSystem(w);
    ps->main.duration = 0.1f;
    ps->main.looping = false;
    ps->main.startLifetime = 0.5f;
    ps->emission.bursts = {{0.0f, 10}};
    ps->Play();
    Frames(w, 1);
    ASSERT_EQ(ps->particleCount(), 10);
    Frames(w, 29);
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->isPlaying());
    Frames(w, 1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());

    // Random lifetimes stay within their range.
    ps->main.startLifetime = {0.2f, 0.4f};
    ps->Play();
    Frames(w, 1);
    for (const Particle& p : ps->particles()) {
        EXPECT_GE(p.startLifetime, 0.2f);
        EXPECT_LE(p.startLifetime, 0.4f);
    }
    Frames(w, 12);  // 0.2 s: none has died early
    EXPECT_EQ(ps->particleCount(), 10);
    Frames(w, 12);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleCapacity, TheBufferNeverGrowsAndSteadyFramesDoNotAllocate) {
    World w;
    ParticleSystem* ps = MakeSystem(w);
    ps->main.maxParticles = 16;
    ps->main.startLifetime = 0.3f;
    ps->emission.rateOverTime = 200.0f;
    ps->emission.bursts = {{0.0f, 100}};
    ps->main.duration = 0.5f;
    ps->trigger.enabled = true;
    GameObject* box = w.CreateObject("Box");
    box->AddComponent<BoxCollider>()->isTrigger = true;
    ps->trigger.SetCollider(0, box->GetComponent<BoxCollider>());
    ps->Play();
    Frames(w, 1);
    EXPECT_EQ(ps->particleCount(), 16);
    EXPECT_EQ(ps->droppedCount(), 84 + 3);  // the burst and this frame's share of the rate

    Frames(w, 60);  // warm up: cycles wrap, particles die and are replaced
    const uint64_t before = HeapAllocationCount();
    int most = 0;
    for (int i = 0; i < 120; ++i) {
        Frames(w, 1);
        most = std::max(most, ps->particleCount());
    }
    EXPECT_EQ(HeapAllocationCount(), before);
    EXPECT_EQ(most, 16);
}

TEST(ParticleFlight, SpeedAndGravityOnScaledTimeAndTimeScaleZeroFreezes) {
    World w;
    ParticleSystem* ps = MakeSystem(w);
    ps->main.startSpeed = 2.0f;
    ps->main.gravityModifier = 1.0f;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->Emit(1);
    Frames(w, 60);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle p = ps->particles()[0];
    // Straight up at 2 u/s under 9.81 u/s²: semi-implicit steps land a little below the exact 2 - 4.905.
    EXPECT_NEAR(p.velocity.y, 2.0f - 9.81f, 1e-3f);
    EXPECT_NEAR(p.position.y, 2.0f - 0.5f * 9.81f, 0.1f);

    Time::SetTimeScale(0.0f);
    const float remaining = p.remainingLifetime;
    Frames(w, 120);
    EXPECT_EQ(ps->particles()[0].position, p.position);
    EXPECT_EQ(ps->particles()[0].remainingLifetime, remaining);

    // Unscaled systems go on in the pause: the menu's own effects.
    ParticleSystem* menu = MakeSystem(w, "MenuFx");
    menu->main.useUnscaledTime = true;
    menu->emission.rateOverTime = 60.0f;
    menu->Play();
    ps->emission.rateOverTime = 60.0f;
    ps->Play();
    Frames(w, 30);
    EXPECT_EQ(menu->particleCount(), 30);
    EXPECT_EQ(ps->particleCount(), 1);
    Time::SetTimeScale(1.0f);
}

TEST(ParticleFlight, LocalParticlesRideWithTheSystemWorldParticlesStayBehind) {
    World w;
    ParticleSystem* local = MakeSystem(w, "Local");
    ParticleSystem* world = MakeSystem(w, "World");
    world->main.simulationSpace = ParticleSystemSimulationSpace::World;
    local->Emit(1);
    world->Emit(1);
    for (ParticleSystem* ps : {local, world})
        ps->transform()->SetPosition({5.0f, 0.0f, 0.0f});
    Frames(w, 1);
    ParticleSprite s[1];
    ASSERT_EQ(local->GetSprites(s, 1), 1);
    EXPECT_FLOAT_EQ(s[0].position.x, 5.0f);
    ASSERT_EQ(world->GetSprites(s, 1), 1);
    EXPECT_FLOAT_EQ(s[0].position.x, 0.0f);
}

TEST(ParticleControl, StopPlayAndChildren) {
    World w;
    ParticleSystem* parent = MakeSystem(w, "Explosion");
    ParticleSystem* smoke = MakeSystem(w, "Smoke", parent->transform());
    GameObject* group = w.CreateObject("Sparks", parent->transform());
    ParticleSystem* sparks = MakeSystem(w, "Spark", group->transform());
    for (ParticleSystem* ps : {parent, smoke, sparks})
        ps->emission.rateOverTime = 60.0f;

    parent->Play();
    EXPECT_TRUE(smoke->isPlaying());
    EXPECT_TRUE(sparks->isPlaying());
    Frames(w, 10);
    EXPECT_EQ(sparks->particleCount(), 10);

    parent->Stop();  // emission ends; the particles fly on
    Frames(w, 10);
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_EQ(smoke->particleCount(), 10);
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(smoke->particleCount(), 0);
    EXPECT_TRUE(smoke->isStopped());

    smoke->Play(false);
    Frames(w, 5);
    EXPECT_EQ(smoke->particleCount(), 5);
    EXPECT_EQ(parent->particleCount(), 0);

    // A copy (a pooled effect) starts fresh but keeps its settings, down to how it is drawn.
    parent->renderer.blend = ParticleSystemBlend::Additive;
    GameObject* copy = w.Instantiate(parent->gameObject());
    auto* copied = copy->GetComponent<ParticleSystem>();
    EXPECT_EQ(copied->particleCount(), 0);
    EXPECT_EQ(copied->emission.rateOverTime, 60.0f);
    EXPECT_EQ(copied->renderer.blend, ParticleSystemBlend::Additive);
    EXPECT_FALSE(copied->isPlaying());
}

namespace {
/// Writes down who entered and left, and paints the ones that came in.
struct TriggerEar : Component, ParticleTriggerListener {
    std::map<uint32_t, int> enters, exits;
    int calls = 0;
    std::vector<Particle> scratch;
    void Awake() override { scratch.reserve(64); }
    void OnParticleTrigger() override {
        ++calls;
        auto* ps = GetComponent<ParticleSystem>();
        for (const Particle& p : ps->TriggerParticles(ParticleSystemTriggerEventType::Exit))
            ++exits[p.randomSeed];
        ps->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, scratch);
        for (Particle& p : scratch) {
            ++enters[p.randomSeed];
            p.startColor = Color::red();
        }
        ps->SetTriggerParticles(ParticleSystemTriggerEventType::Enter, scratch);
    }
};
}  // namespace

TEST(ParticleTrigger, EachParticleEntersAndLeavesOnceAndWritesBackReachTheSystem) {
    World w;
    ParticleSystem* ps = MakeSystem(w);
    auto* ear = ps->gameObject()->AddComponent<TriggerEar>();
    ps->main.startSpeed = 3.0f;  // up through the box in about a second
    ps->main.startLifetime = 2.0f;
    ps->main.duration = 0.5f;
    ps->main.looping = false;
    ps->emission.rateOverTime = 20.0f;
    ps->trigger.enabled = true;
    ps->trigger.radiusScale = 0.0f;
    GameObject* box = w.CreateObject("Hero");
    box->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    auto* collider = box->AddComponent<BoxCollider>();
    collider->isTrigger = true;
    GameObject* far = w.CreateObject("Elsewhere");
    far->transform()->SetPosition({0.0f, 2.3f, 0.0f});  // overlapping the first: still one enter
    far->AddComponent<SphereCollider>()->isTrigger = true;
    ps->trigger.SetCollider(0, collider);
    ps->trigger.SetCollider(1, far->GetComponent<SphereCollider>());
    ps->Play();

    int redInside = 0;
    for (int f = 0; f < 90; ++f) {
        Frames(w, 1);
        for (const Particle& p : ps->particles())
            if (p.insideMask != 0 && p.startColor == Color::red()) ++redInside;
    }
    ASSERT_EQ(ps->droppedCount(), 0);
    EXPECT_EQ(ear->enters.size(), 10u);
    for (auto [seed, n] : ear->enters)
        EXPECT_EQ(n, 1) << seed;
    // Every particle left by the top of the sphere (y 2.8) before its life ended at 6 u high.
    EXPECT_EQ(ear->exits.size(), 10u);
    for (auto [seed, n] : ear->exits)
        EXPECT_EQ(n, 1) << seed;
    EXPECT_GT(redInside, 0);

    // A collider switched off lets everything inside out at once; nothing is reported without a change.
    ear->enters.clear();
    ear->exits.clear();
    ps->Clear();
    ps->main.startSpeed = 0.0f;
    ps->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    ps->Emit(3);
    Frames(w, 1);
    EXPECT_EQ(ear->enters.size(), 3u);
    const int calls = ear->calls;
    Frames(w, 10);
    EXPECT_EQ(ear->calls, calls);
    collider->SetEnabled(false);
    far->SetActive(false);
    Frames(w, 1);
    EXPECT_EQ(ear->exits.size(), 3u);
}
