// The side step that traffic cars and roaming raiders share.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

/// Slides `t` across the road toward the side it is on, 10 units a second, with `displacementX` as its
/// running position, until a body `width` wide reaches `edge` from the centre; `displacementX` is 0 again
/// at the end. The owner of `displacementX` runs the routine and stops it before it goes.
Routine SideStep(Transform* t, float& displacementX, float width, float edge);

}  // namespace bexo
