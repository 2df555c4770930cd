// What the hero carries beside his model: his trigger volume on a kinematic body, the explosion and the
// pickup and helmet effects, the helmet boost, the shield look and the health bar.
#pragma once

#include "engine/scene/game_object.h"

namespace bexo {
class PlayerControl;
}  // namespace bexo

namespace bexo::content {

/// The trigger volume's size and its centre above the board (the hero stands about 0.36 tall).
constexpr Vector3 kHeroHitBoxSize{0.2f, 0.3f, 0.4f};
constexpr Vector3 kHeroHitBoxCenter{0.0f, 0.2f, 0.0f};

/// Dresses the hero that BuildHero made (the object "Player" with its model "Bexo/Body"): call it once,
/// after the model and the PlayerControl exist.
void BuildHeroEffects(PlayerControl* hero);

namespace detail {
// The drawn half lives in hero_effects_look.cpp: the render headers and the physics headers each
// declare a bexo::Bounds of their own and cannot meet in one file.

/// The golden helmet worn while the helmet boost protects, hidden, under the head of `body`.
GameObject* BuildBoostHelmet(Transform* body);
/// Adds the shield look, a flickering see-through material, to the hero's object; it gathers the
/// renderers there and those of his helmet and hat.
void AddShieldLook(PlayerControl* hero);
}  // namespace detail

}  // namespace bexo::content
