// The traffic-clear powerup: a credit bonus, a banner, and Vorkan summoned from the pool to stand by the
// road for the power's time; while he is out no other power is laid or taken. The cars stay.
#pragma once

#include <string>

#include "game/pickups/powerup.h"

namespace bexo {

class PowerupCollectable;

class TrafficClear : public Powerup {
public:
    float stayTime = 10.0f;
    float fadeInTime = 0.5f;
    int creditBonus = 500;
    /// The ally's template; his pooled instance carries the same name.
    Ref<GameObject> vorkan;
    bool isApplied = false;

    static constexpr Vector3 kVorkanSpot{0.0f, 0.0f, 3.0f};

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ApplyPowerup() override;
    void Cancel() override;
    const char* Kind() const override { return "TrafficClear"; }
    void ReportCompleted();
    /// The banner shown on collection ("<infoText> +<creditBonus>"); built again only when the bonus
    /// changes, so a loading screen can build it before play.
    void PrepareBanner();

private:
    PowerupCollectable* Pickup();
    Ref<PowerupCollectable> pickup_;
    std::string banner_;  // infoText + " +" + creditBonus, built once
    int bannerBonus_ = -1;
};

}  // namespace bexo
