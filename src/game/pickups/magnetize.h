// The magnet pickup: a credit bonus, a banner, and the companion Tiko called out for `boostTime` seconds
// with his magnet.
#pragma once

#include "game/pickups/powerup.h"

namespace bexo {

class Magnetize : public Powerup {
public:
    float boostTime = 5.0f;
    float fadeInTime = 0.5f;
    int creditBonus = 500;

    void OnEnable() override;
    void OnDisable() override;

    void ApplyPowerup() override;
    void Cancel() override;
    const char* Kind() const override { return "Magnetize"; }
    void ReportCompleted();
};

}  // namespace bexo
