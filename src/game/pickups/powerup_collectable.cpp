#include "game/pickups/powerup_collectable.h"

#include "game/core/game_manager.h"
#include "game/pickups/powerup.h"
#include "game/pickups/powerup_manager.h"
#include "game/track/coin_section.h"

namespace bexo {

int PowerupCollectable::PickupLayer() {
    return World::NameToLayer("PowerupLYR");  // layer numbers belong to a world: not cached across worlds
}

void PowerupCollectable::Awake() {
    // On the pickup layer from the first frame it lies on the road, before the hero's trigger can miss it.
    gameObject()->layer = PickupLayer();
}

void PowerupCollectable::Start() {
    powerup = gameObject()->GetComponentInChildren<Powerup>(true);
    gameObject()->layer = PickupLayer();
}

void PowerupCollectable::OnEnable() {
    GameManager::OnPowerActive += {this, &PowerupCollectable::SweepOff};
    GameManager::OnGameOut += {this, &PowerupCollectable::SweepOff};
}

void PowerupCollectable::OnDisable() {
    GameManager::OnPowerActive -= {this, &PowerupCollectable::SweepOff};
    GameManager::OnGameOut -= {this, &PowerupCollectable::SweepOff};
}

void PowerupCollectable::SweepOff() {
    if (isPowerUp) GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

void PowerupCollectable::OnCollected() {
    if (!powerup) powerup = gameObject()->GetComponentInChildren<Powerup>(true);
    PowerupManager::OnPowerupCollected(powerup.get(), isPowerUp);
    if (homePlacement) {
        if (Transform* parked = GameManager::LeftCoins()) transform()->SetParent(parked, false);
    } else {
        GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
    }
}

}  // namespace bexo
