// Trigger volumes and simple rigid bodies of one world.
#pragma once

namespace bexo {

class Collider;

class PhysicsWorld {
public:
    /// Moves dynamic bodies, then reports trigger enters and leaves.
    void Step(float dt);
    void Register(Collider* c);
    void Unregister(Collider* c);
};

}  // namespace bexo
