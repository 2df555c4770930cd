// The hero's health bar: full when the component wakes, hidden when a run starts, filled again when a boss
// is beaten.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class PlayerHealth : public Component, public SceneSingleton<PlayerHealth> {
public:
    float health = 0.0f;
    float maxHealth = 100.0f;
    /// The bar in the interface; its fill is `barValue`, from 0 to 1.
    Ref<GameObject> healthSlider;
    float barValue = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Takes `delta` off the health (never below 0), updates the bar and returns what is left; 0 when
    /// there is no health bar in the scene.
    static float CalculateHealth(float delta);

private:
    void HideBar();
    void Refill();
};

}  // namespace bexo
