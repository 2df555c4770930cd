// The traffic's wrecks and Brakko's roaming raiders: the explosions (pooled), the charred look of a wreck,
// the raider templates with their pooled copies, and the spawner that sends them down the road.
#pragma once

#include <vector>

#include "engine/scene/world.h"

namespace bexo::content {

/// Explosions waiting in the powerups pool: enough for a whole pattern smashed at once, and for raiders.
inline constexpr int kCarExplosions = 12;
inline constexpr int kRaiderExplosions = 3;
/// Copies of each raider template in the powerups pool: one is out at a time, seldom two.
inline constexpr int kRaidersPerStyle = 2;

/// Gives every car template its explosion, its wreck material and its list of renderers, and switches
/// its engine off until the car first wakes in a game (EnemyCarReady). Call before the pool's copies are
/// made; the explosions go into the powerups pool (under the object tagged "SceneObstacles").
void DressCarWrecks(World& w, const std::vector<GameObject*>& carTemplates);

/// The raider templates (root "RaiderTemplates", asleep), their copies and explosions in the powerups
/// pool, and "BrakkoVillainSpawn", which sends them out. Call after the pools are built.
void BuildRoamingVillains(World& w);

/// Gives Vorkan (the template and his pooled copies) his reach: a trigger slab across the whole road
/// where he stands, in which he smashes the traffic. Call after the pickups are built.
void GiveVorkanHisReach(World& w);

}  // namespace bexo::content
