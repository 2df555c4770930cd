/*
 * Fades the world's fog and three sky colours between the road's look and a cave's. Awake records
 * the road colours, and ToTunnel or ToDefault then gives each of the four channels a target and
 * its own easing routine. Every fade starts from the colour showing at that moment, so turning
 * back halfway causes no jump.
 */
#include "game/track/placement.h"

#include "engine/render/components.h"
#include "engine/render/material.h"
#include "game/core/game_manager.h"
#include "game/track/level_manager.h"

namespace bexo {

namespace {
// Indexed by Channel. The leading 0 only fills the fog's slot, since Current and Apply deal with
// fog before they look here.
constexpr int kSkyIds[] = {0, ShaderId::SkyTop, ShaderId::SkyHorizon, ShaderId::SkyBottom};
}

void FogColorBossTunnel::Awake() {
    Claim(this);
    RenderSettings* rs = RenderSettings::active();
    if (!rs) return;
    defaultFogColor = rs->fogColor;
    if (rs->skybox) {
        // A copy of its own, so the shared sky asset is never changed.
        skyMat = std::make_shared<Material>(*rs->skybox);
        // The world must use the copy, or colours written to skyMat would not show in the sky.
        rs->skybox = skyMat;
        defaultTopColor = skyMat->GetColor(ShaderId::SkyTop);
        defaultHorizonColor = skyMat->GetColor(ShaderId::SkyHorizon);
        defaultBottomColor = skyMat->GetColor(ShaderId::SkyBottom);
    }
    to_ = {defaultFogColor, defaultTopColor, defaultHorizonColor, defaultBottomColor};
}

void FogColorBossTunnel::OnEnable() {
    GameManager::OnGameMenus += {this, &FogColorBossTunnel::ToDefault};
}

void FogColorBossTunnel::OnDisable() {
    GameManager::OnGameMenus -= {this, &FogColorBossTunnel::ToDefault};
}

void FogColorBossTunnel::ChangeToTunnelColor() {
    if (instance) instance->ToTunnel();
}

void FogColorBossTunnel::ChangeToDefaultColor() {
    if (instance) instance->ToDefault();
}

void FogColorBossTunnel::ToTunnel() {
    // A repeated call stops here; otherwise it would restart the fade and its delay.
    if (inTunnel_ || tunnelColors.empty()) return;
    inTunnel_ = true;
    const int territory = LevelManager::instance ? LevelManager::instance->selectedBossTerritory : 0;
    // The index wraps: with 3 entries, territory 4 uses entry 1.
    const TunnelColors& t = tunnelColors[static_cast<size_t>(territory) % tunnelColors.size()];
    StartChannel(kFog, Current(kFog), t.fog);
    StartChannel(kTop, Current(kTop), t.top);
    StartChannel(kHorizon, Current(kHorizon), t.horizon);
    StartChannel(kBottom, Current(kBottom), t.bottom);
}

void FogColorBossTunnel::ToDefault() {
    inTunnel_ = false;
    StartChannel(kFog, Current(kFog), defaultFogColor);
    StartChannel(kTop, Current(kTop), defaultTopColor);
    StartChannel(kHorizon, Current(kHorizon), defaultHorizonColor);
    StartChannel(kBottom, Current(kBottom), defaultBottomColor);
}

void FogColorBossTunnel::StartChannel(Channel c, Color from, Color to) {
    StopCoroutine(routines_[c]);
    // The target is recorded even when no routine can start, so Target may differ from the colour
    // on show.
    to_[c] = to;
    if (c != kFog && !skyMat) return;
    if (isActiveAndEnabled()) routines_[c] = StartCoroutine(Ease(c, from, to));
}

Color FogColorBossTunnel::Current(Channel c) const {
    if (c == kFog) {
        RenderSettings* rs = RenderSettings::active();
        return rs ? rs->fogColor : defaultFogColor;
    }
    return skyMat ? skyMat->GetColor(kSkyIds[c]) : Color{};
}

void FogColorBossTunnel::Apply(Channel c, Color v) {
    if (c == kFog) {
        if (RenderSettings* rs = RenderSettings::active()) rs->fogColor = v;
        return;
    }
    if (skyMat) skyMat->SetColor(kSkyIds[c], v);
}

Routine FogColorBossTunnel::Ease(Channel c, Color from, Color to) {
    co_await WaitForSecondsRealtime(kDelay);
    float t = 0.0f;
    while (Current(c) != to) {
        // At 0.5 per second a fade takes about 2 seconds after the 2 second delay. From t = 1 the
        // exact target is written, because the loop ends on equality and a rounded Lerp result
        // might miss it.
        t += kRate * Time::unscaledDeltaTime();
        Apply(c, t >= 1.0f ? to : Color::Lerp(from, to, t));
        co_await NextFrame();
    }
}

}  // namespace bexo
