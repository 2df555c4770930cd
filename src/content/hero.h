// The hero's model and the animation that lifts him on a jump.
#pragma once

#include <memory>

#include "engine/anim/animator.h"

namespace bexo::content {

/// Idle, Jump (trigger "Jump") rising to the top, JumpDown back to the board, another "Jump" from either
/// jump state for the double jump.
std::shared_ptr<const AnimatorController> HeroAnimator();
/// Height of a jump at its top, in world units.
constexpr float kJumpHeight = 0.55f;

}  // namespace bexo::content
