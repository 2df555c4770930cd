/*
 * Keeps one health value for the scene: CalculateHealth() lowers it through the claimed instance,
 * while game events hide the bar or restore the value.
 */
#include "game/player/player_health.h"

#include "game/core/game_manager.h"

namespace bexo {

void PlayerHealth::Awake() {
    Claim(this);
    health = maxHealth;
}

void PlayerHealth::OnDestroy() {
    Release(this);
}

void PlayerHealth::OnEnable() {
    GameManager::OnGamePlaying += {this, &PlayerHealth::HideBar};
    GameManager::OnBossDie += {this, &PlayerHealth::Refill};
}

void PlayerHealth::OnDisable() {
    GameManager::OnGamePlaying -= {this, &PlayerHealth::HideBar};
    GameManager::OnBossDie -= {this, &PlayerHealth::Refill};
}

float PlayerHealth::CalculateHealth(float delta) {
    PlayerHealth* h = instance;
    if (!h) return 0.0f;
    h->health = Mathf::Max(0.0f, h->health - delta);
    // Health of 70 out of 100 fills 0.7 of the bar; a maxHealth of 0 gives 0 instead of a division
    // by zero.
    h->barValue = h->maxHealth > 0.0f ? h->health / h->maxHealth : 0.0f;
    return h->health;
}

void PlayerHealth::HideBar() {
    if (GameObject* bar = healthSlider.get()) bar->SetActive(false);
}

void PlayerHealth::Refill() {
    HideBar();
    barValue = 1.0f;
    health = maxHealth;
}

}  // namespace bexo
