// The villain's hit points in the boss fight: each hero missile that reaches him costs its damage, shown
// on the HUD's health bar; at zero the villain is beaten, once.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class Collider;
class Slider;

class EnemyAI : public Component {
public:
    float fullHealth = 500.0f;
    /// The HUD's bar, showing currentHealth / fullHealth.
    Ref<Slider> healthBar;
    /// The hit effect, taken from the powerup pool by name.
    Ref<GameObject> collisionParticles;
    float currentHealth = 500.0f;
    /// Set by the defeat; a missile that arrives later costs nothing and beats him no second time.
    bool defeated = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;

    /// The villain being fought now (tagged "Enemy", not yet beaten), or null.
    static EnemyAI* Current();
    /// Takes one missile's damage: the hit effect, the bar, and at zero the defeat.
    void Hit(float damage);

private:
    void Defeat();
    void BackToPool();
    static inline Ref<EnemyAI> current_;
};

}  // namespace bexo
