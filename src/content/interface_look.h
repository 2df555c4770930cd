// How the interface looks: the canvas and its event system, the home screen with the title and the
// Play button, the in-run HUD (distance, coins, pause), the pause screen with the run's mission, the
// game-over screen with its revive offer, the store (the outfit carousel and the shop rows), a plain
// daily-bonus screen until that screen has its own content, and the run-boost panel.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {
class BoostControl;
}

namespace bexo::content {

/// Dresses the screens already under `canvas` (found by name) and adds the event system.
void BuildInterfaceLook(World& w, Transform* canvas);

/// The run-boost panel over every screen along the bottom of `canvas`: three buttons (helmet, head start,
/// companion) wired to `control`, each with its owned count and the ring lit while it is selected.
void BuildBoostPanel(World& w, Transform* canvas, BoostControl* control);

}  // namespace bexo::content
