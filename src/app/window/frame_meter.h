// The window's measuring run (`bexo --measure SECONDS`): the autopilot plays with no frame cap, and at
// the end a few lines give the start-up time, the median and 99th-percentile frame times and the draw
// calls per frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/window/window_main.h"

namespace bexo {

struct RenderStats;

/// Frame times of a measuring run; nothing when `seconds` is 0.
class FrameMeter {
public:
    explicit FrameMeter(double seconds);
    bool on() const { return seconds_ > 0; }
    /// The first frame is on screen this many seconds after the process started.
    void FirstFrame(double sinceLaunch);
    /// Counts a frame that took `seconds` and drew what `stats` says; true once the run is over.
    bool Frame(double seconds, const RenderStats& stats);
    void Print(std::FILE* out, const char* rendererName) const;

    /// Seconds since the kernel started this process (to its clock tick), or -1 where it cannot tell.
    static double ProcessAge();
    /// Processor seconds used so far by every thread of this process.
    static double ProcessorSeconds();

private:
    static constexpr double kWarmUp = 3.0;  // start-up, the menu and the first shader variants
    double seconds_;
    double elapsed_ = 0.0, firstFrame_ = -1.0;
    double cpuFrom_ = 0.0, cpuTo_ = 0.0;  // processor time of every thread of the game, measured part
    std::vector<float> ms_;
    uint64_t drawCalls_ = 0, items_ = 0;
    uint32_t mostDrawCalls_ = 0;
};

/// A frame source played by the autopilot, as the headless demo is.
class PilotedSource final : public FrameSource {
public:
    PilotedSource(FrameSource& inner, uint64_t seed) : inner_(inner), pilot_(seed) {}
    bool Begin(std::string* error) override { return inner_.Begin(error); }
    World& world() override { return inner_.world(); }
    void Frame(double realSeconds) override {
        pilot_.Tick(inner_.world(), realSeconds);
        inner_.Frame(realSeconds);
    }

private:
    FrameSource& inner_;
    Autopilot pilot_;
};

}  // namespace bexo
