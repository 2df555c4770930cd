// Turns a pickup about the vertical, and optionally bobs it, so that pickups catch the eye on the road.
#pragma once

#include <cmath>

#include "engine/scene/scene.h"

namespace bexo {

class PickupSpin : public Component {
public:
    float degreesPerSecond = 180.0f;
    float phase = 0.0f;  // degrees
    /// Above 0: rocks this many degrees either way instead of turning round, so a face stays in view.
    float swingDegrees = 0.0f;
    float swingSpeed = 2.0f;  // radians per second
    /// Up and down by this much around the spot it woke at; 0 leaves the position alone.
    float bobHeight = 0.0f;
    float bobSpeed = 3.0f;  // radians per second

    void Awake() override {
        transform_ = transform();
        basePosition_ = transform_->localPosition();
    }
    void Update() override {
        // Many of these turn every frame, on the transform found at wake-up. The ones that turn round share
        // the frame's turn at their speed and add their own phase, so a frame costs one sine per speed.
        const float t = Time::time();
        if (swingDegrees > 0.0f) {
            const float yaw = swingDegrees * std::sin(swingSpeed * t);
            transform_->SetLocalRotation(Quaternion::AngleAxis(phase + yaw, Vector3::up()));
        } else {
            if (phase != phaseOf_) {
                phaseOf_ = phase;
                phaseTurn_ = Quaternion::AngleAxis(phase, Vector3::up());
            }
            transform_->SetLocalRotation(phaseTurn_ * FrameTurn(degreesPerSecond, t));
        }
        if (bobHeight != 0.0f)
            transform_->SetLocalPosition(basePosition_ +
                                         Vector3(0.0f, bobHeight * std::sin(bobSpeed * t), 0.0f));
    }

private:
    /// The turn about the vertical of `degreesPerSecond` at time `t`, worked out once per speed and time.
    static Quaternion FrameTurn(float degreesPerSecond, float t) {
        struct Slot {
            float speed = std::nanf(""), time = std::nanf("");
            Quaternion turn;
        };
        static Slot slots[4];
        static unsigned next = 0;
        for (Slot& s : slots)
            if (s.speed == degreesPerSecond && s.time == t) return s.turn;
        Slot& s = slots[next++ % 4];
        s = {degreesPerSecond, t, Quaternion::AngleAxis(degreesPerSecond * t, Vector3::up())};
        return s.turn;
    }

    Transform* transform_ = nullptr;  // its own object's, which it never leaves
    Vector3 basePosition_;
    float phaseOf_ = std::nanf("");  // the phase phaseTurn_ was made for
    Quaternion phaseTurn_;
};

}  // namespace bexo
