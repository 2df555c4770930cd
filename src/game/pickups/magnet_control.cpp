#include "game/pickups/magnet_control.h"

namespace bexo {

MagnetControl* MagnetControl::instance = nullptr;
bool MagnetControl::isTikoEnabled = false;

}  // namespace bexo
