// What a contact tells: the object of the collider met and the root it belongs to. Kept apart from the
// colliders' header, which cannot meet the render and interface headers in one source file.
#pragma once

namespace bexo {

class Collider;
class GameObject;

/// The root object of the collider's hierarchy; null for null.
GameObject* RootOf(const Collider* c);
/// The collider's own object; null for null.
GameObject* ObjectOf(const Collider* c);

}  // namespace bexo
