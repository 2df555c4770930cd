#include "game/enemies/villain_manager.h"

#include "game/core/game_manager.h"
#include "game/pickups/boost_control.h"

namespace bexo {

void VillainManager::OnEnable() {
    GameManager::OnBossDie += {this, &VillainManager::OnBossDie};
}
void VillainManager::OnDisable() {
    GameManager::OnBossDie -= {this, &VillainManager::OnBossDie};
}

float VillainManager::CurrentVillainDistance() const {
    if (currentVillain < 0 || currentVillain >= static_cast<int>(villainDistances.size())) return 0.0f;
    return villainDistances[static_cast<size_t>(currentVillain)];
}

void IntroVillains::VillainCome() {
    if (GameManager::instance) GameManager::instance->HideMenuSystem();
    CancelInvoke();
    HideVillain();
    Invoke(&IntroVillains::Reply, 4.0f);
    // The run's boosts are offered while the villain speaks; the hero takes the choice when play starts.
    if (BoostControl* b = BoostControl::instance) b->ShowBoosts();
}

void IntroVillains::Reply() {
    if (GameManager::instance) GameManager::instance->OnStartGame1();
}

}  // namespace bexo
