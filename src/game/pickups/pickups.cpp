#include "game/pickups/boost_control.h"

namespace bexo {
BoostControl* BoostControl::instance = nullptr;
}  // namespace bexo
