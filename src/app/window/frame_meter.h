// The window's measuring run (`bexo --measure SECONDS`): the game starts at the 60 fps cap, sits in the
// menus for a few seconds (the processor share at the cap is taken there), then the autopilot plays with
// no frame cap, and at the end a few lines give the start-up times, the median and 99th-percentile frame
// times, the worst frames with what their time went on, the draw calls per frame and the peak memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/window/window_main.h"

namespace bexo {

struct RenderStats;

/// Where one frame's time went, in milliseconds.
struct FrameParts {
    float step = 0, world = 0, ui = 0, swap = 0;
};

/// Frame times of a measuring run; nothing when `seconds` is 0.
class FrameMeter {
public:
    explicit FrameMeter(double seconds);
    bool on() const { return seconds_ > 0; }
    /// The loader's first frame is on screen this many seconds after the process started.
    void FirstFrame(double sinceLaunch);
    /// ... and the game's first frame, with the home screen taking clicks.
    void MenuUsable(double sinceLaunch);
    /// Whether the frame about to be counted drew the world (false under a cover the interface puts over
    /// the whole screen): the menus are measured from the home screen's first second with the world.
    void WorldDrawn(bool drawn) { worldDrawn_ = drawn; }
    /// Until the menus have been measured the run keeps the normal frame cap and the autopilot waits.
    bool capped() const { return phase_ != Phase::Play; }
    /// Counts a frame that took `seconds`, spent as `parts` says, and drew what `stats` says; true once
    /// the run is over.
    bool Frame(double seconds, const RenderStats& stats, const FrameParts& parts = {});
    void Print(std::FILE* out, const char* rendererName) const;

    /// Seconds since the kernel started this process (to its clock tick), or -1 where it cannot tell.
    static double ProcessAge();
    /// Processor seconds used so far by every thread of this process.
    static double ProcessorSeconds();
    /// The most memory this process has had resident so far, in bytes.
    static uint64_t PeakResidentBytes();

    static constexpr double kWarmUp = 3.0;      // the first run's shader variants and pools
    static constexpr double kMenuSettle = 1.0;  // the home screen's first second: its intro, the first frames
    static constexpr double kMenuSpan = 3.0;    // then the menus at the cap, measured

    struct Worst {
        float ms = 0;
        uint32_t frame = 0;
        FrameParts parts;
        uint32_t drawCalls = 0, uploads = 0;
    };

private:
    enum class Phase { Loading, Menus, Play };
    static constexpr size_t kWorstKept = 6;
    void KeepIfWorst(float ms, const RenderStats& stats, const FrameParts& parts);

    double seconds_;
    Phase phase_ = Phase::Loading;
    double elapsed_ = 0.0, firstFrame_ = -1.0, menuUsable_ = -1.0;
    double menuWall_ = 0.0, menuCpuFrom_ = 0.0, capShare_ = -1.0;
    bool worldDrawn_ = true;
    double cpuFrom_ = 0.0, cpuTo_ = 0.0;  // processor time of every thread of the game, measured part
    std::vector<float> ms_;
    std::array<Worst, kWorstKept> worst_{};
    uint64_t drawCalls_ = 0, items_ = 0, triangles_ = 0;
    uint32_t mostDrawCalls_ = 0;
};

/// A frame source played by the autopilot, as the headless demo is. While it is held, or the source is
/// still loading, the autopilot does nothing.
class PilotedSource final : public FrameSource {
public:
    PilotedSource(FrameSource& inner, uint64_t seed) : inner_(inner), pilot_(seed) {}
    bool Begin(std::string* error) override { return inner_.Begin(error); }
    World& world() override { return inner_.world(); }
    bool loading() const override { return inner_.loading(); }
    void HoldAutopilot(bool held) override { held_ = held; }
    void Frame(double realSeconds) override {
        if (!held_ && !inner_.loading()) pilot_.Tick(inner_.world(), realSeconds);
        inner_.Frame(realSeconds);
    }

private:
    bool held_ = false;
    FrameSource& inner_;
    Autopilot pilot_;
};

}  // namespace bexo
