// Which villain comes next and at what distance of the run he arrives.
#pragma once

#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class VillainManager : public Component, public SceneSingleton<VillainManager> {
public:
    std::vector<float> villainDistances{600.0f, 1500.0f, 2700.0f, 4200.0f};
    int currentVillain = 0;

    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void OnEnable() override;
    void OnDisable() override;
    /// The distance at which the boss of this run arrives; 0 when none is left.
    float CurrentVillainDistance() const;
    void BexoDefeated() {}
    void ResetCurrentVillainDistance() { currentVillain = 0; }

private:
    void OnBossDie() { ++currentVillain; }
};

/// The pause between the Play button and the run: the menus close, and four seconds later the start
/// chain begins (GameManager::OnStartGame1). No villain is shown in it.
class IntroVillains : public Component, public SceneSingleton<IntroVillains> {
public:
    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void VillainCome();
    /// Calls off a start chain still waiting to begin.
    void HideVillain() { CancelInvoke(); }

private:
    void Reply();
};

}  // namespace bexo
