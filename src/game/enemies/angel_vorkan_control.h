// The angel messenger at the entrance of the boss territory: the hero riding into him stops the world
// almost still for a few seconds of real time while he speaks his warning, and the hero leaps on.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class Collider;
class ParticleSystem;
class Animator;

class AngelVorkanControl : public Component {
public:
    static constexpr float kSlowScale = 0.05f;
    static constexpr float kSlowSeconds = 3.5f;  // real seconds
    static constexpr float kLeaveSeconds = 2.0f;
    Ref<ParticleSystem> fx;
    Ref<Animator> anim;
    bool hasNotified = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    /// Sends him back to the powerup pool if he still stands on `block` (the road retires it).
    static void PutAwayFrom(const Transform* block);
    /// Whether the world is slowed by him now.
    bool Slowing() const { return slowing_; }

private:
    Routine Effect();
    Routine Leave();
    /// Normal time again: at once in play, or on the resume of a pause taken meanwhile.
    void RestoreTime();
    /// Back to the powerup pool: the run ended, or the game went home.
    void GoHome();
    bool slowing_ = false;
    static inline Ref<AngelVorkanControl> out_;
};

}  // namespace bexo
