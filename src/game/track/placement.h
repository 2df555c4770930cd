// What the streamer asks of the placers on a section: obstacle patterns (obstacle_pattern.h) and
// powerups (powerup_spawner.h); and the boss tunnel's colours, which the streamer switches on the way in
// and out of the cave.
#pragma once

#include <array>
#include <vector>

#include <memory>
#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "game/track/obstacle_pattern.h"
#include "game/track/powerup_spawner.h"

namespace bexo {

class RenderSettings;
class Material;

/// The fog and the three sky colours of one boss territory's cave.
struct TunnelColors {
    Color fog, top, horizon, bottom;
};

/// Eases the world's fog and sky from their road colours to the boss tunnel's and back. The colours
/// change on real time, so a slowed or paused world (the angel, the game-over screen) still gets them.
class FogColorBossTunnel : public Component, public SceneSingleton<FogColorBossTunnel> {
public:
    /// The first territory's cave fog when the scene gives none.
    static constexpr Color kTunnelFog{0.16f, 0.13f, 0.12f, 1.0f};
    /// Real seconds before a change begins, and the share of the way it goes per second after.
    static constexpr float kDelay = 2.0f;
    static constexpr float kRate = 0.5f;
    enum Channel { kFog, kTop, kHorizon, kBottom, kChannels };

    /// One entry per boss territory, in the streamer's order; the selected territory's is used.
    std::vector<TunnelColors> tunnelColors{{kTunnelFog, kTunnelFog, kTunnelFog, kTunnelFog}};
    /// The road's colours, taken from the world's fog and sky when this wakes.
    Color defaultFogColor, defaultTopColor, defaultHorizonColor, defaultBottomColor;
    /// The sky material of the world, its own copy.
    std::shared_ptr<Material> skyMat;

    void Awake() override;
    void OnDestroy() override { Release(this); }
    void OnEnable() override;
    void OnDisable() override;

    /// The fog and the sky begin to take the selected territory's cave colours. Nothing without a scene
    /// instance, or when the tunnel colours are already on their way.
    static void ChangeToTunnelColor();
    /// The fog and the sky begin to go back to the road's colours from wherever they stand.
    static void ChangeToDefaultColor();
    /// Between a change to the tunnel and the change back.
    static bool InTunnel() { return instance && instance->inTunnel_; }
    /// The colours a channel is heading for now.
    Color Target(Channel c) const { return to_[c]; }

private:
    void ToTunnel();
    void ToDefault();
    void StartChannel(Channel c, Color from, Color to);
    Color Current(Channel c) const;
    void Apply(Channel c, Color v);
    Routine Ease(Channel c, Color from, Color to);
    std::array<RoutineHandle, kChannels> routines_{};
    std::array<Color, kChannels> to_{};
    bool inTunnel_ = false;
};

}  // namespace bexo
