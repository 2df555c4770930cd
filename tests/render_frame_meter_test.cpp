// The window's measuring run: which frames it counts, when it stops, and the figures it prints; the frame
// cap and the rasteriser threads it asks for; and the headless report's frame-time percentiles, kept in a
// fixed histogram.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_histogram.h"
#include "app/window/frame_meter.h"
#include "app/window/gl_window.h"
#include "engine/render/renderer.h"

using namespace bexo;

namespace {
std::string Printed(const FrameMeter& m) {
    std::FILE* f = std::tmpfile();
    m.Print(f, "test renderer");
    std::rewind(f);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof(buf), f))
        out += buf;
    std::fclose(f);
    return out;
}
}  // namespace

TEST(FrameMeter, CountsOnlyFramesAfterTheMenusAndTheWarmUpAndStopsWhenTheRunIsOver) {
    FrameMeter meter(1.0);
    ASSERT_TRUE(meter.on());
    RenderStats stats;
    stats.drawCalls = 12;
    stats.items = 40;
    stats.triangles = 900;
    // The loader's frames wait for the game; nothing counts and the cap holds until the menus are done.
    for (int i = 0; i < 50; ++i)
        ASSERT_FALSE(meter.Frame(0.125, stats));
    EXPECT_TRUE(meter.capped());
    meter.MenuUsable(0.375);
    // Frames under the start-up cover, whose world is not drawn, do not count toward the menus' settling.
    meter.WorldDrawn(false);
    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE(meter.Frame(0.125, stats));
    meter.WorldDrawn(true);
    const int menuFrames = static_cast<int>((FrameMeter::kMenuSettle + FrameMeter::kMenuSpan) * 8);
    for (int i = 0; i < menuFrames; ++i) {
        ASSERT_TRUE(meter.capped()) << i;
        ASSERT_FALSE(meter.Frame(0.125, stats));
    }
    EXPECT_FALSE(meter.capped()) << "the menus measured, the run plays uncapped";
    // Three seconds of slow start-up frames, which must not count (times in binary fractions, so that
    // the sums are exact).
    for (int i = 0; i < 24; ++i)
        ASSERT_FALSE(meter.Frame(0.125, stats));
    // Then a second of play: frames of 1/256 s and four hitches of 1/32 s, the second one slowest.
    bool over = false;
    int frames = 0;
    while (!over) {
        ++frames;
        const FrameParts parts{1.0f, 2.0f, 3.0f, 4.0f};
        stats.uploads = frames == 2 ? 3 : 0;
        over = meter.Frame(frames == 2 ? 1.0 / 16 : frames <= 4 ? 1.0 / 32 : 1.0 / 256, stats, parts);
        ASSERT_LT(frames, 1000) << "the run never ends";
    }
    EXPECT_EQ(frames, 220);
    meter.FirstFrame(0.25);
    const std::string text = Printed(meter);
    EXPECT_NE(text.find("220 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("first frame 250 ms after the process started, menu usable at 375 ms"),
              std::string::npos)
        << text;
    // Four hitches in 220 frames are more than one in a hundred: the 99th percentile is one of them.
    EXPECT_NE(text.find("median 3.91 ms (256 fps), p99 31.25 ms (32 fps)"), std::string::npos) << text;
    EXPECT_NE(text.find("12.0 draw calls, 40 items and 900 triangles"), std::string::npos) << text;
    // The slowest frames, slowest first, with where their time went.
    const size_t slowest = text.find(
        "slow frame 2: 62.50 ms (game 1.00, world 2.00, interface 3.00, swap 4.00, the rest 52.50; "
        "12 draw calls, 3 uploads)");
    const size_t next = text.find("slow frame 1: 31.25 ms");
    EXPECT_NE(slowest, std::string::npos) << text;
    EXPECT_NE(next, std::string::npos) << text;
    EXPECT_LT(slowest, next) << text;
    EXPECT_EQ(text.find("slow frame 9:"), std::string::npos) << "only the slowest few: " << text;
    EXPECT_NE(text.find("% of a core"), std::string::npos) << text;
    EXPECT_NE(text.find("peak resident memory"), std::string::npos) << text;
    EXPECT_GT(FrameMeter::PeakResidentBytes(), 1u << 20) << "a test process has more than a megabyte";
}

TEST(FrameMeter, OffUnlessAskedAndTheProcessAgeIsKnown) {
    EXPECT_FALSE(FrameMeter(0.0).on());
    double age = FrameMeter::ProcessAge();
    EXPECT_GE(age, 0.0);
    EXPECT_LT(age, 24 * 3600.0);
}

// Against the exact percentiles the report used to take from every frame time sorted: element n/2 and
// element n*99/100, within 1 %, on data of several shapes and sizes.
TEST(FrameHistogram, PercentilesAreWithinOnePercentOfTheExactOnes) {
    std::mt19937_64 rng(7);
    std::lognormal_distribution<double> typical(std::log(120.0), 0.35);
    std::uniform_real_distribution<double> wide(100.0, 2e6);
    const struct {
        const char* name;
        std::vector<double> us;
    } cases[] = {
        {"one frame", {250.0}},
        {"all alike", std::vector<double>(1000, 83.13)},
        {"typical frames",
         [&] {
             std::vector<double> v(20000);
             for (double& x : v)
                 x = typical(rng);
             return v;
         }()},
        {"steady with 2 % hitches",
         [&] {
             std::vector<double> v;
             for (int i = 0; i < 5000; ++i)
                 v.push_back(i % 50 == 0 ? 16000.0 + i : 90.0 + (i % 7));
             return v;
         }()},
        {"over seven decades",
         [&] {
             std::vector<double> v(7777);
             for (double& x : v)
                 x = wide(rng) * (rng() % 2 ? 1.0 : 1e-3);
             return v;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHistogram h;
        for (double x : c.us)
            h.Add(x);
        std::vector<double> sorted = c.us;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        EXPECT_EQ(h.count(), c.us.size());
        EXPECT_NEAR(h.Median(), median, median * 0.01);
        EXPECT_NEAR(h.P99(), p99, p99 * 0.01);
        EXPECT_NEAR(h.AtRank(0), sorted.front(), sorted.front() * 0.01);
        EXPECT_NEAR(h.AtRank(sorted.size() - 1), sorted.back(), sorted.back() * 0.01);
    }
    EXPECT_EQ(FrameHistogram().Median(), 0.0) << "no frames";
}

// At the frame cap the loop sleeps: a second of waits at 120 frames a second keeps the beat and costs
// the thread next to no processor time (the last stretch of each wait was once spun away).
TEST(FrameLimiter, KeepsTheBeatAsleep) {
    FrameLimiter limiter(120.0);
    limiter.Wait();  // starts the beat
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const int64_t start = FrameLimiter::NowNs();
    for (int i = 0; i < 60; ++i)
        limiter.Wait();
    const double wall = static_cast<double>(FrameLimiter::NowNs() - start) * 1e-9;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    const double used = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
    EXPECT_NEAR(wall, 0.5, 0.05);
    EXPECT_LT(used, 0.02) << "seconds of processor time for half a second of waiting";
}

TEST(FrameLimiter, RasterThreadsAreAskedForOnlyWhenTheUserHasNotChosen) {
    const char* was = std::getenv("LP_NUM_THREADS");
    const std::string saved = was ? was : "";
    setenv("LP_NUM_THREADS", "3", 1);
    EXPECT_EQ(LimitSoftwareRasterThreads(6), 0);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3") << "the user's choice stands";
    unsetenv("LP_NUM_THREADS");
    EXPECT_EQ(LimitSoftwareRasterThreads(6), 6);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "6");
    if (was)
        setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
    for (auto [cores, threads] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{15, 16}, std::pair{64, 16}})
        EXPECT_EQ(RasterThreadsFor(cores), threads) << cores << " cores";
    EXPECT_GE(UsableCores(), 1);
}
