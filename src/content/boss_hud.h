// The boss fight's parts of the HUD: the villain's health bar across the top, the notice of the next
// villain's distance, and the villain route bar.
#pragma once

#include "engine/scene/world.h"

namespace bexo {
class Animator;
class Slider;
class Text;
class VillainPlacement;
}  // namespace bexo

namespace bexo::content {

struct BossHud {
    Slider* health = nullptr;
    Animator* notifier = nullptr;
    Text* notice = nullptr;
};

/// Builds them under the canvas's "HUD" (which must exist), hidden until the game shows them.
BossHud BuildBossHud(World& w, Transform* canvas);

}  // namespace bexo::content
