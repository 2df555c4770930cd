// The phases of a session and the parameterless callbacks its events carry.
#pragma once

#include <cstdint>

#include "engine/events/event.h"

namespace bexo {

class Transform;

enum class GameState : int32_t { InMenus = 0, AboutToPlay = 1, Playing = 2, Paused = 3, Boss = 4, Dead = 5 };

const char* GameStateName(GameState s);

using StateHandler = Event<>;
using UIHandler = Event<>;
using PowerUpHandler = Event<>;
using CurSorEvent = Event<Transform*>;

}  // namespace bexo
