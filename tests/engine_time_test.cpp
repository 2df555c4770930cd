// Delayed calls, routines and events on the world's clock.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/scene/scene.h"

using namespace bexo;

namespace {
// Test component that records what the scheduler does to it: Fire keeps the frame number, so a
// test can check exactly when a call landed, while Tick keeps only a count for tests that care how
// often.
struct Timer : Component {
    std::vector<int> fired;  // frame numbers
    int ticks = 0;
    void Fire() { fired.push_back(Time::frameCount()); }
    void Tick() { ++ticks; }
    // Schedules another call from inside a delayed call, so the scheduler has to accept new
    // entries while delivering old ones. The 1.0 s runs from the time of this call.
    void Chain() {
        fired.push_back(Time::frameCount());
        Invoke(&Timer::Fire, 1.0f);
    }
};

// Each test gets a fresh world, so its frame count and clock start at zero and the expected frame
// numbers can be absolute.
struct TimeTest : ::testing::Test {
    World world;
    // Needs world to be built already; members initialise in declaration order, so world must stay
    // above go, and go above t.
    GameObject* go = world.CreateObject("timer");
    Timer* t = go->AddComponent<Timer>();
    // Steps at a fixed 60 frames a second, so at normal time scale a delay of d seconds started on
    // frame f is due on frame f + 60 * d.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(1.0 / 60.0);
    }
};
}  // namespace

TEST_F(TimeTest, DelayedCallFiresOnTheExactFrame) {
    t->Invoke(&Timer::Fire, 1.5f);
    t->Invoke(&Timer::Chain, 1.0f);
    EXPECT_TRUE(t->IsInvoking(&Timer::Fire));
    EXPECT_FALSE(t->IsInvoking(&Timer::Tick));
    Frames(200);
    // Chain at 60, Fire at 90, Fire again 1 s after Chain at 120.
    EXPECT_EQ(t->fired, (std::vector<int>{60, 90, 120}));
    EXPECT_FALSE(t->IsInvoking());
}

TEST_F(TimeTest, CancelInvokeByMethodOrAll) {
    t->Invoke(&Timer::Fire, 0.5f);
    t->Invoke(&Timer::Tick, 0.5f);
    t->CancelInvoke(&Timer::Fire);
    Frames(60);
    EXPECT_TRUE(t->fired.empty());
    EXPECT_EQ(t->ticks, 1);
    // Starts at frame 60 with a period of 6 frames, so the calls land on 66, 72, 78, 84 and 90.
    // The fifth falls on the very last frame stepped, so a rounding slip that made it a frame late
    // would give 4.
    t->InvokeRepeating(&Timer::Tick, 0.1f, 0.1f);
    Frames(30);
    EXPECT_EQ(t->ticks, 1 + 5);
    t->CancelInvoke();
    Frames(30);
    EXPECT_EQ(t->ticks, 6);
}

// All three delays start at time zero and the scale then drops to 0. Frames still count while
// scaled time stands still, so the realtime wait ends at frame 60. Once the scale returns to 1
// after frame 120, the full scaled delays still remain: 0.5 s gives frame 150 and 1 s gives 180.
TEST_F(TimeTest, TimeScaleZeroFreezesScaledTimeOnly) {
    struct Waiter : Component {
        int scaled = 0, real = 0;
        Routine Scaled() {
            co_await WaitForSeconds(1.0f);
            scaled = Time::frameCount();
        }
        Routine Real() {
            co_await WaitForSecondsRealtime(1.0f);
            real = Time::frameCount();
        }
    };
    auto* w = go->AddComponent<Waiter>();
    w->StartCoroutine(w->Scaled());
    w->StartCoroutine(w->Real());
    t->Invoke(&Timer::Fire, 0.5f);
    Time::SetTimeScale(0);
    Frames(120);
    EXPECT_EQ(w->real, 60);
    EXPECT_EQ(w->scaled, 0);
    EXPECT_TRUE(t->fired.empty());
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
    Time::SetTimeScale(1);
    Frames(60);
    EXPECT_EQ(w->scaled, 180);
    EXPECT_EQ(t->fired, (std::vector<int>{150}));
}

namespace {
// Walks one routine through each kind of wait and logs the frame at every resume. LateUpdate logs
// too, which gives the other entries a fixed point to be ordered against within a frame.
struct Stepper : Component {
    std::vector<std::string> log;
    bool gate = false;
    Routine Steps() {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("next@" + std::to_string(Time::frameCount()));
        co_await WaitForEndOfFrame();
        log.push_back("eof@" + std::to_string(Time::frameCount()));
        // Awaiting another routine starts it at once and resumes this one in the same frame the
        // child ends, so no frame is lost between "child" and "after-child".
        co_await Child();
        log.push_back("after-child@" + std::to_string(Time::frameCount()));
        co_await WaitUntil([this] { return gate; });
        log.push_back("gate@" + std::to_string(Time::frameCount()));
    }
    Routine Child() {
        co_await WaitForSeconds(0.5f);
        log.push_back("child@" + std::to_string(Time::frameCount()));
    }
    void LateUpdate() override { log.push_back("late@" + std::to_string(Time::frameCount())); }
};
}  // namespace

TEST_F(TimeTest, RoutineWaitsResumeWhereTheyShould) {
    auto* s = go->AddComponent<Stepper>();
    world.Step(1.0 / 60.0);  // frame 1
    // Drops the "late@1" entry so that the next check sees only what StartCoroutine itself caused.
    s->log.clear();
    s->StartCoroutine(s->Steps());
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin@1"})) << "a routine runs at once to its first wait";
    s->log.clear();
    Frames(1);  // frame 2: next frame resumes before LateUpdate, end of frame after it
    EXPECT_EQ(s->log, (std::vector<std::string>{"next@2", "late@2", "eof@2"}));
    s->log.clear();
    Frames(40);
    // Set after frame 42, so the condition is first found true on frame 43. The child began at the
    // end of frame 2 and its half second is 30 frames, hence 32.
    s->gate = true;
    Frames(2);
    std::vector<std::string> milestones;
    for (auto& l : s->log)
        if (!l.starts_with("late")) milestones.push_back(l);
    EXPECT_EQ(milestones, (std::vector<std::string>{"child@32", "after-child@32", "gate@43"}));
}

TEST_F(TimeTest, RoutinesStopByHandleAndWithTheirObject) {
    struct Counter : Component {
        int n = 0;
        Routine Count() {
            for (;;) {
                ++n;
                co_await NextFrame();
            }
        }
    };
    auto* c = go->AddComponent<Counter>();
    RoutineHandle h = c->StartCoroutine(c->Count());
    RoutineHandle h2 = c->StartCoroutine(c->Count());
    Frames(3);
    // Both routines count once as they start, then once in each of three frames: 2 + 2 * 3 = 8.
    // With one stopped, the next three frames add only 3.
    EXPECT_EQ(c->n, 8);
    c->StopCoroutine(h);
    EXPECT_FALSE(c->IsRunning(h));
    Frames(3);
    EXPECT_EQ(c->n, 11);
    go->SetActive(false);
    EXPECT_FALSE(c->IsRunning(h2)) << "deactivating the object stops its routines";
    go->SetActive(true);
    Frames(3);
    EXPECT_EQ(c->n, 11) << "and they do not come back";
    c->StartCoroutine(c->Count());
    world.Destroy(go);
    Frames(3);
    EXPECT_EQ(world.routines.running(), 0u);
}

TEST_F(TimeTest, ARoutineMayStopItselfOrItsSibling) {
    struct Selfish : Component {
        RoutineHandle self, other;
        int otherRuns = 0, selfRuns = 0;
        Routine Other() {
            for (;;) {
                ++otherRuns;
                co_await NextFrame();
            }
        }
        Routine Self() {
            // This wait is needed: the body up to here runs inside StartCoroutine, before the
            // caller has stored the returned handle in self. By the next frame both handles are
            // set.
            co_await NextFrame();
            ++selfRuns;
            StopCoroutine(other);
            // Stopping itself does not cut the body short here; it runs on to the next co_await
            // and is never resumed from there.
            StopCoroutine(self);
            co_await NextFrame();
            ++selfRuns;  // never reached
        }
    };
    auto* s = go->AddComponent<Selfish>();
    s->other = s->StartCoroutine(s->Other());
    s->self = s->StartCoroutine(s->Self());
    Frames(5);
    EXPECT_EQ(s->selfRuns, 1);
    // Other counts once at its start and at most once more on frame 1, depending on whether it
    // resumes before Self stops it, so the check allows either order.
    EXPECT_LE(s->otherRuns, 2);
    EXPECT_EQ(world.routines.running(), 0u);
}

namespace {
struct Listener : Component {
    // Static, so subscriptions belong to the event and not to a world or a test; they have to be
    // cleared by hand.
    static Event<> OnPing;
    std::vector<std::string>* log = nullptr;
    std::string label;
    Listener* victim = nullptr;
    void Ping() {
        log->push_back(label);
        // A handler is identified by its object and method together, so this removes the victim's
        // Ping and leaves other listeners' Ping in place.
        if (victim) OnPing -= {victim, &Listener::Ping};
        if (label == "adder") OnPing += {this, &Listener::Late};
    }
    void Late() { log->push_back("late"); }
};
Event<> Listener::OnPing;
}  // namespace

TEST_F(TimeTest, EventsFireOnASnapshot) {
    std::vector<std::string> log;
    auto make = [&](const char* label) {
        auto* l = world.CreateObject(label)->AddComponent<Listener>();
        l->log = &log;
        l->label = label;
        Listener::OnPing += {l, &Listener::Ping};
        return l;
    };
    // Creation order is firing order and matters here: the remover must come before its victim, or
    // the victim would have logged already and the test would prove nothing about snapshots.
    Listener* a = make("adder");
    Listener* b = make("remover");
    Listener* c = make("removed");
    b->victim = c;
    Listener::OnPing();
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "remover", "removed"}))
        << "changes wait for the next firing";
    log.clear();
    Listener::OnPing();
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "remover", "late"}))
        << "the late handler added now waits";
    // Counts firings of the event, not handler calls, of which there have been six.
    EXPECT_EQ(Listener::OnPing.fired(), 2u);
    world.Destroy(a->gameObject());
    world.Destroy(b->gameObject());
    Frames(1);
    log.clear();
    Listener::OnPing();  // handlers of destroyed objects are skipped
    EXPECT_TRUE(log.empty());
    // The event outlives this test while its listeners write to the local log, so no handler may
    // remain subscribed.
    Listener::OnPing.Clear();
    (void)c;
}

TEST(RandomSource, RangesAndDeterminism) {
    Rng a(42), b(42);
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 10000; ++i) {
        // The argument types choose the overload: integers exclude the upper bound, while the
        // float check below accepts it.
        int v = a.Range(0, 4);
        EXPECT_EQ(v, b.Range(0, 4));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4) << "integer ranges exclude the maximum";
        sawMin |= v == 0;
        sawMaxMinusOne |= v == 3;
        float f = a.Range(-1.0f, 1.0f);
        // The result is unused, but the draw keeps b at the same place in its sequence as a;
        // without it the integer comparison in the next pass would fail.
        b.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty or reversed range yields its first argument.
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);
    Rng c(43);
    EXPECT_NE(Rng(42).NextU32(), c.NextU32());
}

// Starting the routine while newer is current must still run its first stretch against older, and
// so read frame 10 and not newer's 0. The loop then records 11 and 12, its last NextFrame ends on
// 13, and half a second more gives 43.
TEST(TimeAcrossWorlds, ARoutineRunsOnItsOwnWorldsClockWhicheverWorldIsCurrent) {
    struct Walker : Component {
        std::vector<int> frames;
        std::vector<World*> seen;
        Routine Walk() {
            for (int i = 0; i < 3; ++i) {
                frames.push_back(Time::frameCount());
                seen.push_back(World::current());
                co_await NextFrame();
            }
            co_await WaitForSeconds(0.5f);
            frames.push_back(Time::frameCount());
        }
    };
    World older;
    auto* walker = older.CreateObject("walker")->AddComponent<Walker>();
    for (int i = 0; i < 10; ++i)
        older.Step(1.0 / 60.0);
    World newer;  // current from here on, outside older's frames
    RoutineHandle h = walker->StartCoroutine(walker->Walk());
    EXPECT_TRUE(walker->IsRunning(h));
    EXPECT_EQ(newer.routines.running(), 0u);
    for (int i = 0; i < 40; ++i)
        older.Step(1.0 / 60.0);
    EXPECT_EQ(walker->frames, (std::vector<int>{10, 11, 12, 43}));
    EXPECT_EQ(walker->seen, (std::vector<World*>{&older, &older, &older}));
    EXPECT_FALSE(walker->IsRunning(h));
}

// The NaN step still counts as a frame though it adds no time. That is why Fire lands on frame 1
// and the fast repeater reaches 121: one tick there plus 120 in the normal frames.
TEST_F(TimeTest, DelaysThatAreNaNEndlessOrTinyBehave) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Waiter : Component {
        bool done = false;
        float seconds = 0;
        Routine Wait() {
            co_await WaitForSeconds(seconds);
            done = true;
        }
    };
    t->Invoke(&Timer::Fire, nan);  // as good as no delay
    t->Invoke(&Timer::Tick, inf);  // never due
    auto* fast = go->AddComponent<Timer>();
    // Making up every missed period would mean billions of calls in one frame, so the repeat is
    // held to one call a frame.
    fast->InvokeRepeating(&Timer::Tick, 0.0f, 1e-12f);  // shorter than a nanosecond: once a frame
    auto* forever = go->AddComponent<Waiter>();
    forever->seconds = inf;
    forever->StartCoroutine(forever->Wait());
    auto* soon = go->AddComponent<Waiter>();
    soon->seconds = nan;
    soon->StartCoroutine(soon->Wait());
    GameObject* doomed = world.CreateObject("doomed");
    Ref<GameObject> ref = doomed;
    world.Destroy(doomed, nan);
    world.Step(std::numeric_limits<double>::quiet_NaN());  // a broken frame time moves no clock
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::unscaledTime(), 0.0f);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.0f);
    Frames(120);
    EXPECT_EQ(t->fired, (std::vector<int>{1}));
    EXPECT_EQ(t->ticks, 0);
    // An endless delay stays pending, so it can still be queried.
    EXPECT_TRUE(t->IsInvoking(&Timer::Tick));
    EXPECT_EQ(fast->ticks, 121);
    EXPECT_FALSE(forever->done);
    EXPECT_TRUE(soon->done);
    EXPECT_FALSE(ref);
}

namespace {
Routine OneFrame(int* runs) {
    ++*runs;
    co_await NextFrame();
    ++*runs;
}
}  // namespace

TEST_F(TimeTest, TheSchedulersRefuseANullOwner) {
    int runs = 0;
    // Calling OneFrame only creates the routine; its body waits for the scheduler to start it,
    // which is why a refusal leaves runs at 0.
    EXPECT_FALSE(world.routines.Start(nullptr, OneFrame(&runs)));
    EXPECT_EQ(runs, 0) << "a refused routine never runs";
    world.routines.StopAll(nullptr);
    world.invokes.Schedule(nullptr, MemberKey::Of(&Timer::Tick), nullptr, 0, 0);
    world.invokes.Cancel(nullptr, nullptr);
    EXPECT_FALSE(world.invokes.IsPending(nullptr, nullptr));
    Frames(2);
    EXPECT_EQ(world.routines.running(), 0u);
    EXPECT_EQ(world.invokes.pending(), 0u);
}
