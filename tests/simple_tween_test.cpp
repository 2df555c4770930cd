// The tween scheduler: easing curves, stepping on scaled time, delays, integer truncation, the pause rule
// driven by the game manager's events, and removal (a removed tween never calls back), also from inside
// setters and callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/scene/scene.h"
#include "game/core/game_manager.h"
#include "game/ui/simple_tween.h"

using namespace bexo;
using namespace bexo::SimpleTween;

namespace {

// Each test gets a new fixture and so a new world, which brings its own scheduler; no tween is
// carried over from one test to the next.
struct TweenTest : ::testing::Test {
    World world;
    float value = 0.0f;
    std::vector<std::string> journal;

    // At 60 steps a second a tween of 1 s takes 60 frames at normal time scale, which the frame
    // counts below rely on.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(1.0 / 60.0);
    }
    // Runs from whatever value holds at the call to end. The returned handle lets a test chain the
    // curve, delay and callback.
    TweenRef FloatTo(float end, float seconds) {
        return SimpleTweener::AddTween([this] { return value; }, [this](float v) { value = v; }, end,
                                       seconds);
    }
};

struct EaseCase {
    Easing ease;
    float t;
    float expected;
};

}  // namespace

// The expected numbers fit simple cubics: 0.5 cubed is 0.125 for EaseIn, 1 - 0.125 is 0.875 for
// EaseOut, and 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625 for EaseInOut. EaseKick rises to 1
// by t = 0.3 and is back at 0 by t = 1, so it ends where it began.
TEST(Easing, CurvesAtTheirEndsMidpointsAndTurningPoints) {
    using E = Easing;
    // clang-format off
    const EaseCase cases[] = {
        {E::EaseLinear, 0.0f, 0.0f},  {E::EaseLinear, 0.5f, 0.5f},     {E::EaseLinear, 1.0f, 1.0f},
        {E::EaseIn, 0.0f, 0.0f},      {E::EaseIn, 0.5f, 0.125f},       {E::EaseIn, 1.0f, 1.0f},
        {E::EaseOut, 0.0f, 0.0f},     {E::EaseOut, 0.5f, 0.875f},      {E::EaseOut, 1.0f, 1.0f},
        {E::EaseInOut, 0.0f, 0.0f},   {E::EaseInOut, 0.5f, 0.5f},      {E::EaseInOut, 1.0f, 1.0f},
        {E::EaseInOut, 0.25f, 0.15625f},
        {E::EaseInBack, 0.0f, 0.0f},  {E::EaseInBack, 0.5f, -0.0875f}, {E::EaseInBack, 1.0f, 1.0f},
        {E::EaseOutBack, 0.0f, 0.0f}, {E::EaseOutBack, 0.5f, 1.0875f}, {E::EaseOutBack, 1.0f, 1.0f},
        {E::EaseKick, 0.0f, 0.0f},    {E::EaseKick, 0.15f, 0.875f},    {E::EaseKick, 0.3f, 1.0f},
        {E::EaseKick, 0.65f, 0.5f},   {E::EaseKick, 1.0f, 0.0f},
        {static_cast<E>(42), 0.3f, 0.3f},  // not a curve: t unchanged
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NEAR(CalcEase(c.ease, c.t), c.expected, 1e-5f)
            << "ease " << static_cast<int>(c.ease) << " at t=" << c.t;
    // Exactly the end value on the last frame, not a float's breadth away.
    for (Easing e : {Easing::EaseLinear, Easing::EaseIn, Easing::EaseOut, Easing::EaseInOut,
                     Easing::EaseInBack, Easing::EaseOutBack})
        EXPECT_EQ(CalcEase(e, 1.0f), 1.0f) << static_cast<int>(e);

    // Scans both back curves for their extremes. They mirror each other: the dip to -0.1 at 0.42
    // becomes a peak of 1 + 0.1 at 1 - 0.42 = 0.58. Steps of 0.001 are well below the 0.01 allowed
    // for the position.
    float lowest = 1.0f, highest = 0.0f, lowAt = 0.0f, highAt = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        if (float v = CalcEase(Easing::EaseInBack, t); v < lowest) lowest = v, lowAt = t;
        if (float v = CalcEase(Easing::EaseOutBack, t); v > highest) highest = v, highAt = t;
    }
    EXPECT_NEAR(lowest, -0.1f, 0.005f);
    EXPECT_NEAR(lowAt, 0.42f, 0.01f);
    EXPECT_NEAR(highest, 1.1f, 0.005f);
    EXPECT_NEAR(highAt, 0.58f, 0.01f);
}

TEST_F(TweenTest, LinearFloatReachesItsEndOnTheLastFrameAndCallsBackThen) {
    // Differs from the getter's 0, so reading 0 right after AddTween proves that the setter has
    // already run.
    value = 3.0f;
    TweenRef tw =
        SimpleTweener::AddTween([] { return 0.0f; },
                                [this](float v) {
                                    value = v;
                                    journal.push_back("set " + std::to_string(v));
                                },
                                10.0f, 1.0f)
            .Ease(Easing::EaseLinear)
            .OnCompleted([this] { journal.push_back("done at " + std::to_string(Time::frameCount())); });
    EXPECT_EQ(value, 0.0f) << "the start value is written at once";
    // Fatal because the next line dereferences it. The test itself creates no scheduler; after the
    // first AddTween there must be one.
    ASSERT_NE(SimpleTweener::instance, nullptr);
    EXPECT_EQ(SimpleTweener::instance->gameObject()->name, "TweenHandler");
    Frames(30);
    EXPECT_NEAR(value, 5.0f, 1e-4f);
    // Leaves only the second half in the journal, whose last two entries are checked for their
    // order.
    journal.clear();
    Frames(29);
    EXPECT_TRUE(tw.running());
    Frames(1);
    // Compared exactly: adding 1/60 sixty times in floating point need not give 1, so the last
    // step has to land on the end value itself.
    EXPECT_EQ(value, 10.0f);
    ASSERT_GE(journal.size(), 2u);
    // The final value is written before the callback runs, so a callback can rely on it.
    EXPECT_EQ(journal[journal.size() - 2], "set 10.000000");
    EXPECT_EQ(journal.back(), "done at 60");
    EXPECT_FALSE(tw.running());
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_EQ(SimpleTweener::instance->activeTweens, 0);
    Frames(5);
    EXPECT_EQ(journal.back(), "done at 60") << "the callback runs once";
}

TEST_F(TweenTest, DelayHoldsTheStartValueThenTheFullDurationRuns) {
    int done = 0;
    FloatTo(1.0f, 1.0f).Ease(Easing::EaseLinear).Delay(0.2f).OnCompleted([&] { ++done; });
    // 0.2 s is 12 frames. Time left over when the delay runs out is not passed on to the tween, so
    // the full 60 frames follow and the end comes on frame 72.
    Frames(12);
    EXPECT_EQ(value, 0.0f) << "the frames in which the delay runs out do not advance";
    Frames(30);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    Frames(29);
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, TypedTweensBlendEachComponentAndIntegersTruncate) {
    // Starts at -1 so that the 0 written by AddTween can be seen.
    int count = -1;
    TweenRef ints = SimpleTweener::AddTween([] { return 0; }, [&](int v) { count = v; }, 7, 1.0f);
    EXPECT_EQ(count, 0);
    // SetValue drives the blend directly, with no frames involved: 7 * 0.99 = 6.93 is cut to 6. An
    // integer tween therefore shows its end value only once it gets there.
    ints->SetValue(0.99f);
    EXPECT_EQ(count, 6);
    ints->SetValue(1.0f);
    EXPECT_EQ(count, 7);
    ints->SetValue(-0.1f);
    // Rounding down would give -1 here.
    EXPECT_EQ(count, 0) << "-0.7 truncates toward zero";

    Color c;
    TweenRef colour = SimpleTweener::AddTween([] { return Color(0, 0, 0, 0); }, [&](Color v) { c = v; },
                                              Color(1, 0.5f, 0.25f, 1), 1.0f);
    // Halves are exact in floating point, so the colours can be compared for equality, alpha
    // included.
    colour->SetValue(0.5f);
    EXPECT_EQ(c, Color(0.5f, 0.25f, 0.125f, 0.5f));
    Vector2 p;
    TweenRef slide = SimpleTweener::AddTween([] { return Vector2(0, -30); }, [&](Vector2 v) { p = v; },
                                             Vector2(0, 0), 1.0f);
    EXPECT_EQ(p, Vector2(0, -30));
    // -30 + 30 * 1.1 = 3, past the end. The back curves need this, as clamping would cut off their
    // overshoot.
    slide->SetValue(1.1f);
    EXPECT_NEAR(p.y, 3.0f, 1e-5f) << "blends are not clamped";
}

TEST_F(TweenTest, KickSwellsAndComesBackAndBackCurvesOvershoot) {
    Vector3 scale = Vector3::one();
    std::vector<Vector3> seen;
    SimpleTweener::AddTween([&] { return scale; },
                            [&](Vector3 v) {
                                scale = v;
                                seen.push_back(v);
                            },
                            Vector3(1.5f, 1.5f, 1.5f), 1.0f)
        .Ease(Easing::EaseKick);
    Frames(18);  // t = 0.3
    // The curve is at 1 here, so the scale reaches the tween's end value long before the tween is
    // over.
    EXPECT_NEAR(scale.x, 1.5f, 1e-4f);
    Frames(21);  // t = 0.65
    // Frame 39 of 60 is t = 0.65, where the curve is back at 0.5: 1 + 0.5 * 0.5 = 1.25.
    EXPECT_NEAR(scale.y, 1.25f, 1e-4f);
    Frames(21);
    EXPECT_NEAR(scale.z, 1.0f, 1e-6f);
    EXPECT_EQ(seen.size(), 61u) << "the start value, then one write per frame";

    float in = 0.0f, out = 0.0f, inLow = 0.0f, outHigh = 0.0f;
    // The assignment inside min keeps the latest value in one variable while the other collects
    // the lowest.
    SimpleTweener::AddTween([] { return 0.0f; }, [&](float v) { inLow = std::min(inLow, in = v); }, 100.0f,
                            1.0f)
        .Ease(Easing::EaseInBack);
    SimpleTweener::AddTween([] { return 0.0f; }, [&](float v) { outHigh = std::max(outHigh, out = v); },
                            100.0f, 1.0f)
        .Ease(Easing::EaseOutBack);
    Frames(60);
    // A tenth of the range of 100. The half unit of tolerance is there because sixty frames may
    // step over the exact turning point.
    EXPECT_NEAR(inLow, -10.0f, 0.5f);
    EXPECT_NEAR(outHigh, 110.0f, 0.5f);
    // Whatever the overshoot, the last write is the end value exactly.
    EXPECT_EQ(in, 100.0f);
    EXPECT_EQ(out, 100.0f);
}

TEST_F(TweenTest, TimeScaleZeroHoldsEveryTweenAndTinyDurationsFinishOnTheFirstStep) {
    int done = 0;
    // The real-time mark is set to show that it doesn't free a tween from the time scale.
    FloatTo(1.0f, 0.5f).UseRealTime(true).OnCompleted([&] { ++done; });
    Time::SetTimeScale(0.0f);
    Frames(120);
    EXPECT_EQ(value, 0.0f) << "marked tweens advance on scaled time too";
    EXPECT_EQ(done, 0);
    EXPECT_EQ(SimpleTweener::instance->activeTweens, 1);
    // Nothing was lost during the hold: the full 0.5 s, 30 frames, is still to run.
    Time::SetTimeScale(1.0f);
    Frames(30);
    EXPECT_EQ(done, 1);

    TweenRef instant = FloatTo(5.0f, 0.0f);
    // A duration of 0 is raised to 0.01 s, so progress is not divided by zero. That is shorter
    // than a frame of 0.0167 s, hence the end on the first step.
    EXPECT_FLOAT_EQ(instant->duration, 0.01f);
    Frames(1);
    EXPECT_EQ(value, 5.0f);
    EXPECT_FALSE(instant.running());
}

TEST_F(TweenTest, PauseEventsHoldTweensUntilTheDelayedResume) {
    int done = 0;
    FloatTo(1.0f, 1.0f).Ease(Easing::EaseLinear).OnCompleted([&] { ++done; });
    Frames(30);
    // Events are raised directly, as no game runs here. The world keeps stepping through the
    // pause; only the tweens are held.
    GameManager::OnGamePaused();
    Frames(120);
    EXPECT_NEAR(value, 0.5f, 1e-4f) << "a running fade stays where it was while paused";
    GameManager::OnGameResumed();
    // The countdown of 4 s is 240 frames, and this stops one short of its end.
    Frames(239);
    EXPECT_NEAR(value, 0.5f, 1e-4f) << "held for the 4 s of the resume countdown";
    Frames(1);
    // The tween was halfway when paused, so 30 more frames must finish it. A restart from the
    // beginning would not be done by now.
    Frames(30);
    EXPECT_EQ(done, 1);

    // A second pause inside the countdown is not cut short by the first resume's timer.
    GameManager::OnGamePaused();
    // Added during a pause: the start value is written, but the tween does not advance.
    FloatTo(0.0f, 1.0f).Ease(Easing::EaseLinear);
    GameManager::OnGameResumed();
    Frames(60);
    GameManager::OnGamePaused();
    // The first resume's timer would have run out 180 frames into this stretch. Tweens are still
    // held at its end, so the second pause must have cancelled it.
    Frames(240);
    EXPECT_FALSE(SimpleTweener::instance->canTween);
    EXPECT_EQ(value, 1.0f);

    // Entering the menus, starting a run or crashing lets the tweens go at once.
    for (const StateHandler* e :
         {&GameManager::OnGameMenus, &GameManager::OnGamePlaying, &GameManager::OnGameOut}) {
        // Each round pauses again, because the event of the round before has let the tweens go.
        GameManager::OnGamePaused();
        EXPECT_FALSE(SimpleTweener::instance->canTween);
        (*e)();
        EXPECT_TRUE(SimpleTweener::instance->canTween);
    }
}

TEST_F(TweenTest, RemovedTweenNeverCallsBackAndOldHandlesReachNothingNew) {
    int done = 0;
    // An empty handle is accepted and does nothing, so callers needn't check before removing.
    SimpleTweener::RemoveTween(TweenRef());
    TweenRef tw = FloatTo(1.0f, 1.0f).OnCompleted([&] { ++done; });
    Frames(30);
    SimpleTweener::RemoveTween(tw);
    // Removal leaves the value where the last step put it; it neither jumps to the end nor returns
    // to the start.
    const float held = value;
    Frames(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(value, held);
    EXPECT_FALSE(tw.running());
    EXPECT_EQ(SimpleTweener::instance->activeTweens, 0);

    // A handle kept past its tween's end names that tween still, never a newer one in the list.
    TweenRef first = FloatTo(2.0f, 0.1f);
    // 0.1 s is 6 frames, so this tween has ended before the second one is added and could take
    // over its place.
    Frames(6);
    EXPECT_FALSE(first.running());
    int later = 0;
    TweenRef second = FloatTo(3.0f, 1.0f).OnCompleted([&] { ++later; });
    // Done twice, to show that an outdated handle stays harmless however often it is used. If it
    // reached the second tween, later would remain 0.
    SimpleTweener::RemoveTween(first);
    SimpleTweener::RemoveTween(first);
    Frames(60);
    EXPECT_EQ(later, 1);
}

TEST_F(TweenTest, RemovalFromInsideCallbacksAndSetters) {
    // A and B are due to end in the same frame; A's callback, which runs first, removes B, whose callback
    // must then never run.
    TweenRef b;
    float av = 0, bv = 0, cv = 0;
    // Added before B, so it is stepped first in each frame. Its callback refers to the variable b,
    // which is filled only afterwards but well before the callback runs.
    TweenRef a =
        SimpleTweener::AddTween([] { return 0.0f; }, [&](float v) { av = v; }, 1.0f, 0.5f).OnCompleted([&] {
            journal.push_back("a");
            SimpleTweener::RemoveTween(b);
            SimpleTweener::RemoveTween(a);  // itself, already complete: nothing
        });
    b = SimpleTweener::AddTween([] { return 0.0f; }, [&](float v) { bv = v; }, 1.0f, 0.5f).OnCompleted([&] {
        journal.push_back("b");
    });
    // C removes itself from its own setter half way, and drops the last handle on itself while doing so.
    TweenRef c;
    // The setter already runs inside AddTween, with v = 0 and before c is assigned; the test for
    // 0.5 keeps it from using the handle that early.
    c = SimpleTweener::AddTween([] { return 0.0f; },
                                [&](float v) {
                                    cv = v;
                                    if (v >= 0.5f) {
                                        SimpleTweener::RemoveTween(c);
                                        // The running setter belongs to the tween whose last
                                        // handle goes here, so the scheduler has to keep the tween
                                        // alive until the setter returns.
                                        c = nullptr;
                                    }
                                },
                                1.0f, 1.0f)
            .Ease(Easing::EaseLinear)
            .OnCompleted([&] { journal.push_back("c"); });
    // Long enough for all three to have ended on their own, at frame 30 or 60, so a missing entry
    // means a callback was really suppressed.
    Frames(90);
    EXPECT_EQ(journal, std::vector<std::string>{"a"});
    EXPECT_EQ(av, 1.0f);
    // B's last write is from frame 29 of 30. A linear tween would stand at 0.967 there, so the
    // default curve must slow down towards its end.
    EXPECT_GT(bv, 0.99f);
    EXPECT_LT(bv, 1.0f) << "B, due to end in this frame too, was taken out before its last step";
    EXPECT_NEAR(cv, 0.5f, 1e-4f);
    EXPECT_EQ(SimpleTweener::instance->activeTweens, 0);
}

TEST_F(TweenTest, TweenAddedByACallbackAdvancesInTheSameFrame) {
    TweenRef next;
    // The callback runs after the last write, so the new tween reads its start value as 1.
    FloatTo(1.0f, 0.5f).OnCompleted([&] {
        next = SimpleTweener::AddTween([this] { return value; }, [this](float v) { value = v; }, 0.0f, 1.0f)
                   .Ease(Easing::EaseLinear);
    });
    Frames(30);
    ASSERT_TRUE(next.running());
    // One step has been taken, although the tween was added in the middle of the frame: the pass
    // over the tweens also reaches those added while it runs. A chain of tweens thus loses no
    // frame at the joins.
    EXPECT_NEAR(next->t, 1.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(value, 1.0f - 1.0f / 60.0f, 1e-5f);
    EXPECT_EQ(SimpleTweener::instance->activeTweens, 1);
}

TEST_F(TweenTest, SteadyTweensAllocateNothingOnceWarm) {
    auto cycle = [&] {
        // Local to the cycle and captured by reference, so all eight tweens must be over before it
        // returns.
        int done = 0;
        for (int i = 0; i < 8; ++i)
            FloatTo(1.0f, 0.1f).Ease(Easing::EaseInOut).OnCompleted([&done] { ++done; });
        // The tweens last 6 frames; the seventh is a margin for rounding.
        Frames(7);
        EXPECT_EQ(done, 8);
    };
    // Unmeasured: this run lets storage grow to hold eight tweens, which the two measured runs can
    // then reuse.
    cycle();
    const uint64_t before = HeapAllocationCount();
    cycle();
    cycle();
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
}

// Not on the fixture, because the world has to end while the test still holds a handle to one of
// its tweens.
TEST(TweenScheduler, BelongsToItsWorldAndRemoveBeforeAnyIsHarmless) {
    SimpleTweener::RemoveTween(TweenRef());
    TweenRef kept;
    {
        // The setter refers to v, which is destroyed before w, so no tween may be written while
        // the world is being taken down.
        World w;
        float v = 0;
        kept =
            SimpleTweener::AddTween([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).OnCompleted([] {
                FAIL() << "a tween of a world that is gone must not call back";
            });
        EXPECT_NE(SimpleTweener::instance, nullptr);
    }
    // The static pointer is cleared along with the world; otherwise the next AddTween would use a
    // scheduler that no longer exists.
    EXPECT_EQ(SimpleTweener::instance, nullptr);
    // The handle outlives its scheduler and must still answer.
    EXPECT_FALSE(kept.running());
    SimpleTweener::RemoveTween(kept);
    // A second world gets a scheduler of its own, which works as the first did: 0.1 s is 6 frames.
    World w2;
    float x = 0;
    SimpleTweener::AddTween([&] { return x; }, [&](float y) { x = y; }, 2.0f, 0.1f);
    for (int i = 0; i < 6; ++i)
        w2.Step(1.0 / 60.0);
    EXPECT_EQ(x, 2.0f);
}

TEST(TweenScheduler, ItsFirstTweensToCompleteAllocateNothing) {
    float v = 0;
    // Eight tweens of 0.05 s, 3 frames each, so six frames see them all complete.
    auto start = [&v] {
        for (int i = 0; i < 8; ++i)
            SimpleTweener::AddTween([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.05f);
    };
    {
        World warm;  // the tween pool is the program's: warmed once here
        start();
        for (int i = 0; i < 6; ++i)
            warm.Step(1.0 / 60.0);
    }
    World w;  // a scheduler is the world's and starts afresh
    for (int i = 0; i < 3; ++i)
        w.Step(1.0 / 60.0);
    // Adding comes before the count is taken, so what is measured is only stepping and completing.
    // The scheduler has not completed a tween yet, so whatever it needs for that must already be
    // reserved.
    start();
    const uint64_t before = HeapAllocationCount();
    for (int i = 0; i < 6; ++i)
        w.Step(1.0 / 60.0);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
}
