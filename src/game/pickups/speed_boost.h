// The speed changes of a run: the speed-boost pickup (a burst of speed, invincible, red thrusters), the
// slow-motion pickup (a short slow-down), and the section that raises the base speed. The two pickups
// animate the hero's speed multiplier. One tween drives the multiplier at a time, the one in the hero's
// `speedTween`: a boost or slow-down that starts takes it over, and only the driver ramps the multiplier back
// to 1, so two of them overlapping still end at 1.
#pragma once

#include <string>
#include <vector>

#include "game/pickups/powerup.h"
#include "game/track/level_section.h"
#include "game/ui/simple_tween.h"

namespace bexo {

class PowerupCollectable;
class ThrusterControl;

class SpeedBoost : public Powerup {
public:
    float boostAmount = 1.5f;
    float boostTime = 2.0f;  // held at full boost; also the banner's time
    float fadeInTime = 0.5f;
    float fadeOutTime = 1.0f;
    int creditBonus = 500;
    /// The tween this boost drives the multiplier with, the latest of its ramps.
    SimpleTween::TweenRef tween;
    bool isApplied = false;
    /// The hero's thrusters, set in the scene; looked up among the hero's descendants when left empty.
    /// Once the hero has changed model the ones he keeps for it (PlayerControl::modelThrusters) are used.
    std::vector<Ref<ThrusterControl>> thrusters;
    /// Invincibility outlasts the ramp down by this much.
    static constexpr float kTail = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ApplyPowerup() override;
    void Cancel() override;
    const char* Kind() const override { return "SpeedBoost"; }
    /// The end of the boost, kTail after the ramp down: invincibility, look and thrusters back to normal.
    void ResetPowerup();
    /// The boost is in force (from apply to ResetPowerup or Cancel).
    bool Running() const { return running_; }

private:
    void RampDown();
    void Protect(bool on);
    PowerupCollectable* Pickup();
    Ref<PowerupCollectable> pickup_;
    bool running_ = false;
};

class SlowMotion : public Powerup {
public:
    float speedFactor = 0.4f;
    float duration = 2.0f;
    float fadeTime = 0.4f;
    int creditBonus = 200;
    SimpleTween::TweenRef tween;

    void ApplyPowerup() override;
    void Cancel() override;
    const char* Kind() const override { return "SlowMotion"; }
    /// The banner shown on collection ("<infoText> +<creditBonus>").
    void PrepareBanner();
    /// The slow-down is in force (from apply to its report of completion or Cancel).
    bool Running() const { return running_; }

private:
    bool running_ = false;
    void RampUp();
    void ReportCompleted();
    std::string banner_;
    int bannerBonus_ = -1;
};

/// On a section: raises the hero's base speed when the section becomes current. The next obstacle
/// pattern the section lays sets it back to the difficulty table's value.
class SpeedIncreaser : public Component, public SectionStartedReceiver {
public:
    float increaseFactor = 1.1f;
    std::string message = "Speed Increased!";

    void OnSectionStarted() override;
};

/// Tweens the hero's speed multiplier to `target` over `seconds`, taking over from whatever tween drove it.
SimpleTween::TweenRef DriveSpeedMultiplier(float target, float seconds);
/// Whether `tween` is the one that drives the hero's speed multiplier now (running or just finished).
bool DrivesSpeedMultiplier(const SimpleTween::TweenRef& tween);

}  // namespace bexo
