// Kinds of pooled road objects. A pool is a container object; an object is in the pool while it is a child.
#pragma once

namespace bexo {

enum class ObjectType {
    OBSTACLE = 0,
    POWERUP = 1,
    COIN_STRAIGHT = 2,
    COIN_CURVE = 3,
    COIN_ZIGZAG = 4,
    COIN_BAG = 5,
    FRIEND = 6
};
constexpr int kObjectTypeCount = 7;
const char* ObjectTypeName(ObjectType t);

}  // namespace bexo
