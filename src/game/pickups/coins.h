// Coins and the credit pickups: the coin itself, a coin's value, the bag of credits, the store item that
// multiplies awards, the pre-filled coin reserve, and the coin burst and particle effects.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/particles.h"
#include "engine/scene/scene.h"
#include "game/pickups/powerup.h"
#include "game/store/shop_item.h"

namespace bexo {

class Animator;
class BurstCoinAnimation;

/// A coin inside a coin placement; its value is the BonusCredits among its descendants.
class CoinCollectable : public Component {
public:
    /// The fly-in reached the hero: the coin pays and is parked until its placement is reset.
    void OnCollected();

private:
    Ref<class BonusCredits> bonus_;
    bool bonusFound_ = false;
};

/// The value of one coin.
class BonusCredits : public Powerup {
public:
    int bonusAmount = 500;
    void ApplyPowerup() override;
    void Cancel() override {}
    const char* Kind() const override { return "BonusCredits"; }
};

/// A bag of credits, paid at once; optionally sets off a coin burst over the hero.
class BagOfCredits : public Powerup {
public:
    int bonusAmount = 100;
    Ref<BurstCoinAnimation> burst;
    void ApplyPowerup() override;
    void Cancel() override {}
    const char* Kind() const override { return "BagOfCredits"; }
};

/// The store item that multiplies every credit awarded in a run: bought in the store, used up one at a
/// time as runs start.
class CreditMultiplier : public ShopItem {
public:
    float creditMultiplier = 2.0f;
    /// Run by the store when the owned item takes effect at game start.
    void Apply() override;
};

/// Fills itself with copies of a coin when it first starts, then goes to sleep.
class MakeCoinReserve : public Component {
public:
    Ref<GameObject> coin;
    int count = 20;
    Ref<Transform> thisTransform;

    void Start() override;

private:
    Routine SleepNextFrame();
};

/// A burst of coins played by an animation controller each time this is enabled.
class BurstCoinAnimation : public Component {
public:
    Ref<Animator> coinBurstAnim;
    static constexpr float kBurstTime = 2.6f;

    void OnEnable() override;
    /// Starts the burst again from the beginning.
    void Restart();

private:
    Routine Burst();
    RoutineHandle burst_;
};

/// Tints the particles of a coin effect as they pass through the hero: red going in, green coming out.
class CoinParticle : public Component, public ParticleTriggerListener {
public:
    Ref<ParticleSystem> ps;
    std::vector<Particle> enter;
    std::vector<Particle> exit;

    static constexpr Color kEnterColor{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Color kExitColor{0.0f, 1.0f, 0.0f, 1.0f};

    void Start() override;
    void OnParticleTrigger() override;

private:
    Routine RegisterHeroColliders();
};

}  // namespace bexo
