/*
 * Walks from a collider through its transform to the hierarchy's root object, or straight to its
 * own object.
 */
#include "game/weapons/contact.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace bexo {

GameObject* RootOf(const Collider* c) {
    return c ? c->transform()->root()->gameObject() : nullptr;
}

GameObject* ObjectOf(const Collider* c) {
    return c ? c->gameObject() : nullptr;
}

}  // namespace bexo
