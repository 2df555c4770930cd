// The boss fight's trigger volumes, made apart from its meshes: the physics and render headers each
// declare a Bounds of their own and cannot meet in one source file.
#pragma once

#include "engine/core/math.h"

namespace bexo {
class Component;
class GameObject;
}  // namespace bexo

namespace bexo::content {

/// A box trigger of `size` around `center` (object space); with `body`, on a kinematic body of its own so
/// that it meets triggers that ride none. Returns the collider.
Component* AddBoxTrigger(GameObject* go, Vector3 center, Vector3 size, bool body);
/// A sphere trigger of `radius` around `center` on a kinematic body.
Component* AddSphereTriggerWithBody(GameObject* go, float radius, Vector3 center = {});

}  // namespace bexo::content
