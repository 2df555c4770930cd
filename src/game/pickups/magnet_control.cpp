#include "game/pickups/magnet_control.h"

namespace bexo {

bool MagnetControl::isTikoEnabled = false;

}  // namespace bexo
