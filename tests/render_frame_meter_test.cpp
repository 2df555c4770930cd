// The window's measuring run: which frames it counts, when it stops, and the figures it prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/window/frame_meter.h"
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

TEST(FrameMeter, CountsOnlyFramesAfterTheWarmUpAndStopsWhenTheRunIsOver) {
    FrameMeter meter(1.0);
    ASSERT_TRUE(meter.on());
    RenderStats stats;
    stats.drawCalls = 12;
    stats.items = 40;
    // Three seconds of slow start-up frames, which must not count (times in binary fractions, so that
    // the sums are exact).
    for (int i = 0; i < 24; ++i)
        ASSERT_FALSE(meter.Frame(0.125, stats));
    // Then a second of play: frames of 1/256 s and four hitches of 1/32 s.
    bool over = false;
    int frames = 0;
    while (!over) {
        ++frames;
        over = meter.Frame(frames <= 4 ? 1.0 / 32 : 1.0 / 256, stats);
        ASSERT_LT(frames, 1000) << "the run never ends";
    }
    EXPECT_EQ(frames, 228);
    meter.FirstFrame(0.25);
    const std::string text = Printed(meter);
    EXPECT_NE(text.find("228 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("first frame 250 ms"), std::string::npos) << text;
    // Four hitches in 228 frames are more than one in a hundred: the 99th percentile is one of them.
    EXPECT_NE(text.find("median 3.91 ms (256 fps), p99 31.25 ms (32 fps)"), std::string::npos) << text;
    EXPECT_NE(text.find("12.0 draw calls and 40 items"), std::string::npos) << text;
}

TEST(FrameMeter, OffUnlessAskedAndTheProcessAgeIsKnown) {
    EXPECT_FALSE(FrameMeter(0.0).on());
    double age = FrameMeter::ProcessAge();
    EXPECT_GE(age, 0.0);
    EXPECT_LT(age, 24 * 3600.0);
}
