// How the interface looks: the canvas and its event system, the home screen with the title and the
// Play button, the in-run HUD (distance, coins, pause), the pause screen, the game-over screen with its
// revive offer, and a plain daily-bonus screen until that screen has its own content.
#pragma once

#include "engine/scene/scene.h"

namespace bexo::content {

/// Dresses the screens already under `canvas` (found by name) and adds the event system.
void BuildInterfaceLook(World& w, Transform* canvas);

}  // namespace bexo::content
