// Everything a component needs from the scene: objects, transforms, the world, time and routines.
#pragma once

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/events/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"
