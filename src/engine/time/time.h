// Game time: frame delta, unscaled delta, time scale and frame count, kept in integer nanoseconds so that
// a 1.5 s wait at a fixed 1/60 s step ends on frame 90, not 91.
#pragma once

#include <cstdint>

namespace bexo {

using TimeNs = int64_t;
constexpr TimeNs kNsPerSecond = 1'000'000'000;
/// Longest span or time the clock holds, about 73 years: the sum of two never overflows.
constexpr TimeNs kNeverNs = TimeNs{1} << 61;
/// Rounded to the nearest nanosecond; NaN is 0, and spans beyond kNeverNs (infinities too) are kNeverNs.
inline TimeNs SecondsToNs(double s) {
    if (!(s == s)) return 0;
    const double ns = s * 1e9;
    if (ns >= static_cast<double>(kNeverNs)) return kNeverNs;
    if (ns <= -static_cast<double>(kNeverNs)) return -kNeverNs;
    return static_cast<TimeNs>(ns + (s >= 0 ? 0.5 : -0.5));
}
inline double NsToSeconds(TimeNs ns) {
    return static_cast<double>(ns) * 1e-9;
}
/// Waits count as done this close to their end, so rounding of the step never costs a frame.
constexpr TimeNs kWaitToleranceNs = 1000;

/// The clock of one world. Advanced once at the start of every frame.
struct Clock {
    TimeNs scaledNs = 0;
    TimeNs unscaledNs = 0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    int frameCount = 0;
    /// Longest step a single frame may take in game time, as after a hitch or a breakpoint.
    float maximumDeltaTime = 1.0f / 3.0f;

    /// Moves both times on by a frame of realSeconds (negative or NaN counts as 0); scaled time moves by
    /// at most maximumDeltaTime, times timeScale. Both stop at kNeverNs.
    void Advance(double realSeconds);
};

/// The game's view of the current world's clock.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
    /// Scaled seconds since the world started.
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float realtimeSinceStartup() { return unscaledTime(); }
};

}  // namespace bexo
