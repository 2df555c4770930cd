// One frame of a busy scene: 2,000 objects, 500 colliders with 20 bodies moving among them, 300 routines and
// 100 delayed calls. Reports the time per frame and the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "app/alloc_counter.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"

using namespace bexo;

namespace {

int64_t triggerMessages = 0;

/// Sways its object side to side: the trivial per-object work of a running game.
struct Sway : Component {
    float speed = 1.0f, width = 1.0f, phase = 0.0f;
    Vector3 home;
    void Start() override { home = transform()->localPosition(); }
    void Update() override {
        phase += speed * Time::deltaTime();
        transform()->SetLocalPosition(home + Vector3(Mathf::PingPong(phase, width), 0, 0));
    }
};

/// Drives a body up and down the field, the way pickups and villains cross the track.
struct Patrol : Component {
    float speed = 6.0f, length = 200.0f;
    Rigidbody* body = nullptr;
    void Awake() override { body = GetComponent<Rigidbody>(); }
    void Update() override {
        Vector3 p = transform()->position();
        if (body->isKinematic) {
            p.z += speed * Time::deltaTime();
            if (p.z > length || p.z < 0) speed = -speed;
            transform()->SetPosition(p);
        } else if ((p.z > length && body->velocity.z > 0) || (p.z < 0 && body->velocity.z < 0)) {
            body->velocity.z = -body->velocity.z;
        }
    }
    void OnTriggerEnter(Collider*) override { ++triggerMessages; }
    void OnTriggerExit(Collider*) override { ++triggerMessages; }
};

struct Ticker : Component {
    float period = 0.5f;
    bool everyFrame = false;
    int ticks = 0;
    void Start() override { StartCoroutine(everyFrame ? EachFrame() : Every()); }
    Routine Every() {
        for (;;) {
            co_await WaitForSeconds(period);
            ++ticks;
        }
    }
    Routine EachFrame() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
};

struct Timer : Component {
    float period = 0.3f;
    int fired = 0;
    void Start() override { Invoke(&Timer::Fire, period); }
    void Fire() {
        ++fired;
        Invoke(&Timer::Fire, period);  // re-armed, so about a hundred stay pending
    }
};

/// True for `count` of the indices 0..total-1, spread evenly.
bool Spread(int index, int count, int total) {
    return index * count / total != (index + 1) * count / total;
}

void BuildScene(World& world) {
    Rng& rng = world.rng;
    int colliders = 0, routines = 0;
    constexpr int kPieces = 60 * 32;
    // 60 sections of 32 pieces each along the field, and 20 bodies: 2,000 objects.
    for (int s = 0; s < 60; ++s) {
        GameObject* section = world.CreateObject("Section");
        section->transform()->SetPosition({0, 0, static_cast<float>(s) * 3.3f});
        for (int k = 0; k < 32; ++k) {
            GameObject* piece = world.CreateObject("Piece", section->transform());
            piece->transform()->SetLocalPosition(
                {rng.Range(-8.0f, 8.0f), rng.Range(0.0f, 2.0f), rng.Range(0.0f, 2.5f)});
            piece->transform()->SetLocalEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
            auto* sway = piece->AddComponent<Sway>();
            sway->speed = rng.Range(0.5f, 2.0f);
            sway->width = rng.Range(0.1f, 1.0f);
            const int p = s * 32 + k;
            if (Spread(p, 480, kPieces)) {
                Collider* c;
                if (colliders % 3 == 0) {
                    auto* sphere = piece->AddComponent<SphereCollider>();
                    sphere->radius = rng.Range(0.2f, 0.6f);
                    c = sphere;
                } else {
                    auto* box = piece->AddComponent<BoxCollider>();
                    box->size = {rng.Range(0.3f, 1.5f), rng.Range(0.3f, 1.5f), rng.Range(0.3f, 1.5f)};
                    c = box;
                }
                c->isTrigger = colliders % 4 == 0;
                ++colliders;
            }
            if (Spread(p, 300, kPieces)) {
                auto* t = piece->AddComponent<Ticker>();
                t->period = rng.Range(0.1f, 1.0f);
                t->everyFrame = routines % 5 == 0;
                ++routines;
            }
            if (Spread((p + 7) % kPieces, 100, kPieces))
                piece->AddComponent<Timer>()->period = rng.Range(0.1f, 0.6f);
        }
    }
    for (int b = 0; b < 20; ++b) {
        GameObject* runner = world.CreateObject("Runner");
        runner->transform()->SetPosition({rng.Range(-8.0f, 8.0f), 1.0f, rng.Range(0.0f, 200.0f)});
        auto* body = runner->AddComponent<Rigidbody>();
        body->isKinematic = b % 2 == 0;
        body->useGravity = false;
        body->velocity = {0, 0, rng.Range(3.0f, 9.0f)};
        auto* sphere = runner->AddComponent<SphereCollider>();
        sphere->radius = 0.5f;
        sphere->isTrigger = true;
        runner->AddComponent<Patrol>()->speed = rng.Range(3.0f, 9.0f);
    }
}

void BM_Frame(benchmark::State& state) {
    World world;
    const uint64_t beforeBuild = HeapAllocationCount();
    BuildScene(world);
    // Shows the counter is live: building the scene allocates plenty.
    state.counters["allocs_to_build"] = static_cast<double>(HeapAllocationCount() - beforeBuild);
    for (int i = 0; i < 600; ++i)  // ten seconds: every routine, timer and pair has come round
        world.Step(1.0 / 60.0);
    triggerMessages = 0;
    const uint64_t before = HeapAllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        world.Step(1.0 / 60.0);
        ++frames;
    }
    const uint64_t allocations = HeapAllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["trigger_msgs_per_frame"] =
        static_cast<double>(triggerMessages) / static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(world.objectCount());
    state.counters["colliders"] = static_cast<double>(world.physics().colliderCount());
    state.counters["bodies"] = static_cast<double>(world.physics().bodyCount());
    state.counters["routines"] = static_cast<double>(world.routines.running());
    state.counters["delayed_calls"] = static_cast<double>(world.invokes.pending());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

/// The physics step alone on the same scene, bodies moving but nothing else: pairs, sweep and integration
/// without the transform updates that the rest of the frame causes.
void BM_PhysicsStep(benchmark::State& state) {
    World world;
    BuildScene(world);
    for (int i = 0; i < 600; ++i)
        world.Step(1.0 / 60.0);
    PhysicsWorld& physics = world.physics();
    const uint64_t before = HeapAllocationCount();
    int64_t steps = 0;
    for (auto _ : state) {
        physics.Step(1.0f / 60.0f);
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(HeapAllocationCount() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
