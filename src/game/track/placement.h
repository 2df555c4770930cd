// What the streamer asks of the obstacle and powerup placers on a section. The placers fill the blocks
// with patterns and pickups; until those are authored they place nothing.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class ObstaclePattern : public Component {
public:
    /// Releases the pattern's obstacles back to their pool.
    virtual void ResetPattern() {}
};

class ObstaclePatternManager : public Component {
public:
    /// Fills the block with an obstacle pattern of the current difficulty.
    virtual void GeneratePattern(Transform* levelTransform);
};

class PowerupSpawner : public Component {
public:
    /// May place a pooled powerup on the block and return it.
    virtual GameObject* SpawnPowerups(GameObject* block);
};

/// Switches the fog between its road colour and the boss tunnel's colour.
class FogColorBossTunnel {
public:
    static void ChangeToTunnelColor();
    static void ChangeToDefaultColor();
    static bool inTunnel;
};

}  // namespace bexo
