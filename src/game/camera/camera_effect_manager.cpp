/*
 * Applies the stored choice to a list of components at start; a toggle switches them first and
 * then stores the choice.
 */
#include "game/camera/camera_effect_manager.h"

#include "engine/render/components.h"
#include "engine/storage/settings_store.h"

namespace bexo {

// A list filled beforehand is kept; the vignette is looked up only when it is empty.
void CameraEffectManager::Awake() {
    if (effects.empty())
        if (Vignette* v = GetComponent<Vignette>()) effects.push_back(v);
}

void CameraEffectManager::Start() {
    Apply(StoredEffectsOn());
}

bool CameraEffectManager::StoredEffectsOn() {
    return PlayerPrefs::GetString(kKey, "true") != "false";
}

void CameraEffectManager::ToggleEffects(bool on) {
    Apply(on);
    PlayerPrefs::SetString(kKey, on ? "true" : "false");
}

void CameraEffectManager::Apply(bool on) {
    for (Ref<Component>& fx : effects)
        if (Component* c = fx.get()) c->SetEnabled(on);
}

}  // namespace bexo
