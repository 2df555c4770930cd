// Which villain comes next and at what distance of the run he arrives.
#pragma once

#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class VillainManager : public Component {
public:
    static VillainManager* instance;
    std::vector<float> villainDistances{600.0f, 1500.0f, 2700.0f, 4200.0f};
    int currentVillain = 0;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void OnEnable() override;
    void OnDisable() override;
    /// The distance at which the boss of this run arrives; 0 when none is left.
    float CurrentVillainDistance() const;
    void BexoDefeated() {}
    void ResetCurrentVillainDistance() { currentVillain = 0; }

private:
    void OnBossDie() { ++currentVillain; }
};

/// Tells the player which caged friend waits ahead.
struct FriendSaveNotifier {
    static int pendingFriend;
    static void SaveMeBexo(int friendIndex) { pendingFriend = friendIndex; }
};

/// The introduction before a run: the villain appears, and four seconds later the run's start begins.
class IntroVillains : public Component {
public:
    static IntroVillains* instance;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void VillainCome();
    void HideVillain() { CancelInvoke(); }

private:
    void Reply();
};

}  // namespace bexo
