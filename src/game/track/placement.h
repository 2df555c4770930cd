// What the streamer asks of the placers on a section: obstacle patterns (obstacle_pattern.h) and
// powerups (powerup_spawner.h).
#pragma once

#include "engine/scene/scene.h"
#include "game/track/obstacle_pattern.h"
#include "game/track/powerup_spawner.h"

namespace bexo {

class RenderSettings;

/// Switches the world's fog between its road colour and the boss tunnel's colour.
class FogColorBossTunnel {
public:
    static constexpr Color kTunnelFog{0.16f, 0.13f, 0.12f, 1.0f};
    /// The active fog takes the tunnel colour; the road colour it had is kept for the way out.
    static void ChangeToTunnelColor();
    /// The fog the tunnel tinted gets its road colour back; nothing changes outside the tunnel.
    static void ChangeToDefaultColor();
    static bool InTunnel();

private:
    static Ref<RenderSettings> tinted_;  // reads empty once its world is gone
    static Color roadFog_;
};

}  // namespace bexo
