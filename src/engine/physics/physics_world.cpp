#include "engine/physics/physics_world.h"

namespace bexo {

void PhysicsWorld::Step(float) {}
void PhysicsWorld::Register(Collider*) {}
void PhysicsWorld::Unregister(Collider*) {}

}  // namespace bexo
