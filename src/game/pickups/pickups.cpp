#include "game/pickups/boost_control.h"
#include "game/pickups/powerup_manager.h"

namespace bexo {
BoostControl* BoostControl::instance = nullptr;
PowerupManager* PowerupManager::instance = nullptr;
}  // namespace bexo
