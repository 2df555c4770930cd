/*
 * Moves a world's clock on by one frame and answers the game's time queries from the current
 * world's clock, so those queries need a current world. The running totals are summed in whole
 * nanoseconds and become seconds only when read.
 */
#include "engine/time/time.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace bexo {

void Clock::Advance(double realSeconds) {
    if (!(realSeconds > 0)) realSeconds = 0;
    realSeconds = std::min(realSeconds, NsToSeconds(kNeverNs));
    TimeNs real = SecondsToNs(realSeconds);
    // With the default cap, a 2 s hitch at scale 0.5 adds 2 s of real time but 1/3 * 0.5, about
    // 0.167 s, of scaled time.
    TimeNs scaled = SecondsToNs(std::min(realSeconds, static_cast<double>(maximumDeltaTime)) *
                                static_cast<double>(std::max(timeScale, 0.0f)));
    unscaledNs = std::min(unscaledNs + real, kNeverNs);
    scaledNs = std::min(scaledNs + scaled, kNeverNs);
    unscaledDeltaTime = static_cast<float>(realSeconds);
    deltaTime = static_cast<float>(NsToSeconds(scaled));
    ++frameCount;
}

static Clock& C() {
    return World::current()->clock;
}

float Time::deltaTime() {
    return C().deltaTime;
}
float Time::unscaledDeltaTime() {
    return C().unscaledDeltaTime;
}
float Time::timeScale() {
    return C().timeScale;
}
void Time::SetTimeScale(float scale) {
    C().timeScale = std::max(0.0f, scale);
}
int Time::frameCount() {
    return C().frameCount;
}
float Time::time() {
    return static_cast<float>(NsToSeconds(C().scaledNs));
}
double Time::timeAsDouble() {
    return NsToSeconds(C().scaledNs);
}
float Time::unscaledTime() {
    return static_cast<float>(NsToSeconds(C().unscaledNs));
}

}  // namespace bexo
