// Where a player's finger lands to press an on-screen button. (Kept apart from the pilot's driving: the
// interface headers and the physics headers cannot share a source file yet.)
#pragma once

#include <array>
#include <string_view>

#include "engine/core/math.h"

namespace bexo {

class World;
class Transform;
class Component;
class GameObject;

/// The middle of button `b` when a player could press it now: laid out on the world's screen, usable, and the
/// front-most thing under that point. False when it is hidden, covered, see-through or disabled.
bool PressPoint(World& w, Component* b, Vector2* at);
/// The button on the object at `path` under `root`, or null.
Component* ButtonAt(Transform* root, std::string_view path);
/// The button on the object of `c` (a button itself, or a component beside one), or null.
Component* ButtonBeside(const Component* c);
/// The button on `go`, or null.
Component* ButtonOn(const GameObject* go);

/// What a player reads off the store screen.
struct StoreSight {
    int shown = -1;  // the carousel's index, -1 without a carousel
    int count = 0;   // outfits in the carousel
    /// Outfits rented with coins (catalogue places 1 to 5) that have no uses left and whose price the
    /// balance covers.
    std::array<int, 6> affordable{};
    int affordableCount = 0;
    /// The shown outfit's coin rent button, or null.
    Component* rentButton = nullptr;
    /// The shop rows' buttons that can be bought now: the coins cover them and there is room.
    std::array<Component*, 16> rows{};
    int rowCount = 0;
};
StoreSight LookAtStore();

}  // namespace bexo
