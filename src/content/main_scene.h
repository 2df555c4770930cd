// Builds the game scene "Main": the session, the road and its sections, the hero, the camera rig, the
// pools and the interface, all from code and data.
#pragma once

#include "engine/scene/world.h"

namespace bexo::content {

/// Number of ordinary sections; every section number the game uses lies below it.
constexpr int kSectionCount = 66;

/// Creates every object of the game scene in `world`. Components wake as they are added.
void BuildMainScene(World& world);

}  // namespace bexo::content
