// Puts an object at a world position and rotation in one call.
#pragma once

#include "engine/scene/transform.h"

namespace bexo {

inline void PlaceAt(Transform* t, Vector3 position, Quaternion rotation) {
    t->SetPosition(position);
    t->SetRotation(rotation);
}

}  // namespace bexo
