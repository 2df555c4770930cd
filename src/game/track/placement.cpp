#include "game/track/placement.h"

#include "engine/render/components.h"

namespace bexo {

Ref<RenderSettings> FogColorBossTunnel::tinted_;
Color FogColorBossTunnel::roadFog_;

void FogColorBossTunnel::ChangeToTunnelColor() {
    RenderSettings* rs = RenderSettings::active();
    if (!rs || rs == tinted_.get()) return;
    ChangeToDefaultColor();
    roadFog_ = rs->fogColor;
    rs->fogColor = kTunnelFog;
    tinted_ = rs;
}

void FogColorBossTunnel::ChangeToDefaultColor() {
    if (RenderSettings* rs = tinted_.get()) rs->fogColor = roadFog_;
    tinted_ = nullptr;
}

bool FogColorBossTunnel::InTunnel() {
    return tinted_.get() != nullptr;
}

}  // namespace bexo
