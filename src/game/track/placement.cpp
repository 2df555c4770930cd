#include "game/track/placement.h"

namespace bexo {

bool FogColorBossTunnel::inTunnel = false;
void FogColorBossTunnel::ChangeToTunnelColor() {
    inTunnel = true;
}
void FogColorBossTunnel::ChangeToDefaultColor() {
    inTunnel = false;
}

}  // namespace bexo
