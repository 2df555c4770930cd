// The looks of the speed pickups, the magnet and the companion Tiko, and the hero's board thrusters that
// burn red during a speed boost.
#pragma once

#include "engine/render/components.h"
#include "engine/scene/game_object.h"

namespace bexo::look {

/// The icons that sit on the eight-sided pickup tokens, facing -z and +z, about 0.3 across.
MeshHandle SpeedBoostIcon();  // a double chevron pointing up the road
MeshHandle SlowMotionIcon();  // an hourglass
MeshHandle MagnetIcon();      // a horseshoe magnet with white poles

/// Tiko, the hero's little companion, as child "TikoAnimGRP" of `parent` (the follow point) with his
/// model "Tiko" under it: a round furry creature with big ears and eyes, a curled tail, riding a tiny
/// cloud with a magnet in his paws. About 0.3 tall.
GameObject* BuildTikoModel(Transform* parent);

/// Two exhaust flames at the back of the hero's board (under `heroLook`), blue until a speed boost turns
/// them red; each carries a ThrusterControl.
void AddBoardThrusters(Transform* heroLook);
/// One such flame, as a child "Thruster" of `parent` at `position`, pointing back along -z, `size` times
/// the board's flame. Returns it.
GameObject* AddThruster(Transform* parent, Vector3 position, float size = 1.0f);

}  // namespace bexo::look
