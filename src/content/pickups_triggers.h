// The pickup trigger volumes, made apart from the pickups' meshes: the physics and render headers each
// declare a Bounds of their own and cannot meet in one source file.
#pragma once

#include "engine/core/math.h"

namespace bexo {
class GameObject;
}

namespace bexo::content {

/// A sphere trigger of `radius` around `center` (object space) on the pickup.
void AddPickupTrigger(GameObject* pickup, float radius, Vector3 center = {});
/// The companion's magnet: a sphere trigger of `radius` on a kinematic body, so that it meets the
/// pickups' own triggers.
void AddMagnetVolume(GameObject* volume, float radius);

}  // namespace bexo::content
