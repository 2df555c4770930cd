// What the streamer asks of the placers on a section: obstacle patterns (obstacle_pattern.h) and
// powerups (powerup_spawner.h).
#pragma once

#include "engine/scene/scene.h"
#include "game/track/obstacle_pattern.h"
#include "game/track/powerup_spawner.h"

namespace bexo {

/// Switches the fog between its road colour and the boss tunnel's colour.
class FogColorBossTunnel {
public:
    static void ChangeToTunnelColor();
    static void ChangeToDefaultColor();
    static bool inTunnel;
};

}  // namespace bexo
