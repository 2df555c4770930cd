#include "content/pickups_triggers.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace bexo::content {

void AddPickupTrigger(GameObject* pickup, float radius, Vector3 center) {
    auto* trigger = pickup->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = radius;
    trigger->center = center;
}

}  // namespace bexo::content
