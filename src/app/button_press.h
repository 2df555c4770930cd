// Where a player's finger lands to press an on-screen button. (Kept apart from the pilot's driving: the
// interface headers and the physics headers cannot share a source file yet.)
#pragma once

#include <string_view>

#include "engine/core/math.h"

namespace bexo {

class World;
class Transform;
class Component;

/// The middle of button `b` when a player could press it now: laid out on the world's screen, usable, and the
/// front-most thing under that point. False when it is hidden, covered, see-through or disabled.
bool PressPoint(World& w, Component* b, Vector2* at);
/// The button on the object at `path` under `root`, or null.
Component* ButtonAt(Transform* root, std::string_view path);

}  // namespace bexo
