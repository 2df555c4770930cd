/*
 * Measures a run in three phases that only move forward: Loading until MenuUsable is called, Menus
 * until the processor share at the frame cap is known, then Play. Frame is called once per frame
 * and drives the last two; in Play it skips the warm-up, stores frame times, adds up the render
 * counts and keeps the slowest frames. Once it returns true, Print turns those sums into the
 * report. The static helpers read process times and memory from the system.
 */
#include "app/window/frame_meter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/render/renderer.h"

namespace bexo {

FrameMeter::FrameMeter(double seconds) : seconds_(seconds) {
    // Room for a run at a few hundred frames a second, so that counting never allocates.
    if (on()) ms_.reserve(static_cast<size_t>(seconds * 600.0) + 64);
}

void FrameMeter::FirstFrame(double sinceLaunch) {
    firstFrame_ = sinceLaunch;
}

void FrameMeter::MenuUsable(double sinceLaunch) {
    menuUsable_ = sinceLaunch;
    if (phase_ == Phase::Loading) phase_ = Phase::Menus;
}

bool FrameMeter::Frame(double seconds, const RenderStats& stats, const FrameParts& parts) {
    if (phase_ == Phase::Loading) return false;
    if (phase_ == Phase::Menus) {
        // Once settling has begun to pass kMenuSettle, covered frames count too; before that only
        // frames showing the world do.
        if (!worldDrawn_ && menuWall_ < kMenuSettle) return false;  // the settling starts with the world
        const double before = menuWall_;
        menuWall_ += seconds;
        // True for just one frame, the one that crosses the settling mark, so the processor time
        // is read once.
        if (before < kMenuSettle && menuWall_ >= kMenuSettle) menuCpuFrom_ = ProcessorSeconds();
        if (menuWall_ >= kMenuSettle + kMenuSpan) {
            const double wall = menuWall_ - kMenuSettle;
            // Processor time of all threads over wall time: 0.6 s used in 3.0 s gives 0.2, printed
            // as 20 %. Several busy threads can push it above 100 %.
            capShare_ = wall > 0 ? (ProcessorSeconds() - menuCpuFrom_) / wall : -1.0;
            phase_ = Phase::Play;
        }
        return false;
    }
    elapsed_ += seconds;
    // Read while no sample is stored yet, so the warm-up's processor time stays out of the result.
    if (elapsed_ > kWarmUp && ms_.empty()) cpuFrom_ = ProcessorSeconds();
    // Stopping at the reserved capacity keeps push_back from allocating in the middle of a
    // measurement. Time still runs on, so the run ends as planned.
    if (elapsed_ > kWarmUp && ms_.size() < ms_.capacity()) {
        const auto ms = static_cast<float>(seconds * 1000.0);
        ms_.push_back(ms);
        drawCalls_ += stats.drawCalls;
        items_ += stats.items;
        triangles_ += stats.triangles;
        mostDrawCalls_ = std::max(mostDrawCalls_, stats.drawCalls);
        KeepIfWorst(ms, stats, parts);
    }
    if (elapsed_ < kWarmUp + seconds_) return false;
    cpuTo_ = ProcessorSeconds();
    return true;
}

void FrameMeter::KeepIfWorst(float ms, const RenderStats& stats, const FrameParts& parts) {
    // Kept slowest first; a frame slower than the last kept one takes its place and sinks into order.
    if (ms <= worst_.back().ms) return;
    // The sample is already in ms_, so the stored frame number counts from 1. With 20, 15, 12, 11,
    // 10, 9 kept, a 16 replaces the 9 and moves up to second place; equal times leave the earlier
    // frame ahead.
    worst_.back() = {ms, static_cast<uint32_t>(ms_.size()), parts, stats.drawCalls, stats.uploads};
    for (size_t i = worst_.size() - 1; i > 0 && worst_[i].ms > worst_[i - 1].ms; --i)
        std::swap(worst_[i], worst_[i - 1]);
}

void FrameMeter::Print(std::FILE* out, const char* rendererName) const {
    std::vector<float> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    // Takes the sample at index p * size, cut down to a whole number: of 250 samples the median is
    // index 125 and p99 index 247. The clamp keeps the index inside the list.
    auto at = [&](double p) {
        return sorted.empty()
                   ? 0.0
                   : static_cast<double>(
                         sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))]);
    };
    // At least 1, so a run without samples prints zero averages instead of dividing by zero.
    const double n = static_cast<double>(std::max<size_t>(sorted.size(), 1));
    std::fprintf(out, "measure: %s, %zu frames after a %.0f s warm-up\n", rendererName, sorted.size(),
                 kWarmUp);
    std::fprintf(out, "measure: first frame %.0f ms after the process started, menu usable at %.0f ms\n",
                 firstFrame_ * 1000.0, menuUsable_ * 1000.0);
    std::fprintf(out, "measure: menus at the 60 fps cap: %.0f %% of a core\n", capShare_ * 100.0);
    std::fprintf(out, "measure: frame median %.2f ms (%.0f fps), p99 %.2f ms (%.0f fps)\n", at(0.5),
                 at(0.5) > 0 ? 1000.0 / at(0.5) : 0.0, at(0.99), at(0.99) > 0 ? 1000.0 / at(0.99) : 0.0);
    for (const Worst& w : worst_) {
        // The list is sorted slowest first and unused slots hold 0, so the first zero ends it.
        if (w.ms <= 0) break;
        std::fprintf(out,
                     "measure: slow frame %u: %.2f ms (game %.2f, world %.2f, interface %.2f, swap %.2f, "
                     "the rest %.2f; %u draw calls, %u uploads)\n",
                     w.frame, static_cast<double>(w.ms), static_cast<double>(w.parts.step),
                     static_cast<double>(w.parts.world), static_cast<double>(w.parts.ui),
                     static_cast<double>(w.parts.swap),
                     static_cast<double>(w.ms - w.parts.step - w.parts.world - w.parts.ui - w.parts.swap),
                     w.drawCalls, w.uploads);
    }
    std::fprintf(out,
                 "measure: %.1f draw calls, %.0f items and %.0f triangles a frame (at most %u draw calls)\n",
                 static_cast<double>(drawCalls_) / n, static_cast<double>(items_) / n,
                 static_cast<double>(triangles_) / n, mostDrawCalls_);
    // Less swayed by other work on the machine than the frame times: what a frame costs the processor,
    // the renderer's own threads included.
    std::fprintf(out, "measure: %.2f ms of processor time a frame\n", (cpuTo_ - cpuFrom_) * 1000.0 / n);
    std::fprintf(out, "measure: peak resident memory %.1f MiB\n",
                 static_cast<double>(PeakResidentBytes()) / (1024.0 * 1024.0));
}

uint64_t FrameMeter::PeakResidentBytes() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return static_cast<uint64_t>(u.ru_maxrss) * 1024u;  // Linux gives kilobytes
}

double FrameMeter::ProcessorSeconds() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0.0;
    // Seconds and microseconds are summed apart, and the microseconds may pass a million: 2 s + 1
    // s and 300000 + 900000 give 4.2.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double FrameMeter::ProcessAge() {
    // Field 22 of /proc/self/stat is the start time in clock ticks after boot; the command name before
    // it may hold spaces, so count from its closing bracket.
    char buf[1024];
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1.0;
    size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    // Each step moves to the space before the next field, so after 20 steps p stands before field
    // 22. A line that is too short leaves p null.
    for (int field = 2; p && field < 22; ++field) {
        p = std::strchr(p + 1, ' ');
    }
    std::FILE* u = std::fopen("/proc/uptime", "r");
    if (!p || !u) {
        if (u) std::fclose(u);
        return -1.0;
    }
    double up = 0.0;
    int got = std::fscanf(u, "%lf", &up);
    std::fclose(u);
    if (got != 1) return -1.0;
    // Uptime less start time: 5000.25 s up and a start at tick 499900, with 100 ticks a second,
    // give 1.25 s.
    return up - std::strtod(p + 1, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bexo
