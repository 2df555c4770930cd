// Plays the game as a person would, through the same controls: presses Play, steers in each input mode in
// turn, jumps, pauses and resumes now and then, and after a crash revives, restarts or goes home.
#pragma once

#include <cstdint>

#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "game/core/game_state.h"

namespace bexo {

class Autopilot {
public:
    explicit Autopilot(uint64_t seed) : rng_(seed ^ 0xA5A5A5A5ull) {}
    /// Looks at the game and feeds this frame's input; call once per frame before the world steps.
    void Tick(World& world, double realSeconds);

    float maxDistance() const { return maxDistance_; }
    uint32_t statesSeen() const { return statesSeen_; }
    int modeRuns(int mode) const { return modeRuns_[mode]; }

private:
    void InMenus(World& w);
    void Drive(World& w, float dt);
    void Steer(World& w, float x, float target, float dt);
    void AfterCrash(World& w);
    float AvoidTraffic(float heroX, float wanted, float reach, float lookAhead) const;
    void ReleaseKeys(World& w);
    void Press(World& w, int key);

    Rng rng_;
    double now_ = 0.0;
    double nextAction_ = 0.0;
    double resumeAt_ = -1.0;
    double nextPause_ = -1.0;
    double nextJump_ = -1.0;
    double nextTarget_ = 0.0;
    double decideAt_ = -1.0;
    double nextLapse_ = 1e18, lapseUntil_ = -1.0, tiredAt_ = 1e18;
    float targetX_ = 0.0f, lapseX_ = 0.0f;
    int mode_ = 0;
    bool playPressed_ = false;
    bool leftDown_ = false, rightDown_ = false;
    int releaseKey_ = -1;
    int swipeFrames_ = 0;
    float swipeDir_ = 0.0f;
    GameState lastState_ = GameState::InMenus;
    float maxDistance_ = 0.0f;
    uint32_t statesSeen_ = 0;
    int modeRuns_[4] = {0, 0, 0, 0};
};

}  // namespace bexo
