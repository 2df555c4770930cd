#include "game/pickups/boost_control.h"

namespace bexo {}  // namespace bexo
