// The boss fight in the game scene: the villains and their vehicles, the hero's missiles and the missile
// pickups, the hit effects, the angel messenger, the obstacles the villain throws and their patterns,
// the boss territories of the road, the tunnel colours and the boss HUD.
#pragma once

#include "engine/scene/world.h"

namespace bexo {
class LevelManager;
class PlayerControl;
}  // namespace bexo

namespace bexo::content {

/// Builds the three stages of each boss territory as sections of their own under `group`, and gives
/// them to the streamer.
void BuildBossTerritories(World& w, LevelManager* track, Transform* group);

/// Builds the rest: call after the pools, the interface, the hero and the track exist, before the
/// GameManager wakes.
void BuildBossContent(World& w, PlayerControl* hero, LevelManager* track, Transform* canvas);

}  // namespace bexo::content
