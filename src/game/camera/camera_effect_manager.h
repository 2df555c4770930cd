// Switches the camera's image effects on and off together and remembers the choice in the settings
// ("IsEffectsOn": "true" / "false"); a store without the key, or with anything but "false", means on.
#pragma once

#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class CameraEffectManager : public Component {
public:
    static constexpr const char* kKey = "IsEffectsOn";

    /// The camera's image-effect components (its Vignette), gathered when the manager wakes.
    std::vector<Ref<Component>> effects;

    void Awake() override;
    void Start() override;

    void ToggleEffects(bool on);
    /// What the settings say, "true" when they say nothing usable.
    static bool StoredEffectsOn();

private:
    void Apply(bool on);
};

}  // namespace bexo
