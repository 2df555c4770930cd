#include "game/pickups/magnet_control.h"

namespace bexo {}  // namespace bexo
