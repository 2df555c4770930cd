// How Brakko's roaming raiders look: low hover craft with a rider, spikes and glowing thrusters, built in
// the craft's own box like the traffic (x across, y up from its skids, z toward its nose).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/game_object.h"

namespace bexo::look {

enum class RaiderStyle { Raider, Spiker };

/// The box a raider's model fills and its collider covers.
inline constexpr Vector3 kRaiderSize{1.0f, 0.8f, 2.1f};

/// Dresses `body` in a raider of the style given: a child "RaiderLook" holding "Hull" and "Glow" (its
/// thrusters, eyes and underglow, which light up in fog and at night). Meshes are made once per style.
GameObject* BuildRaiderLook(Transform* body, RaiderStyle style);

/// Gives a blast at `root` its drawn part (BlastLook): a glowing fireball of `fire` with blobs of `core`, a
/// puff of dark smoke and six chunks of debris, `scale` times the size of a car's blast.
void BuildBlastLook(Transform* root, Color fire, Color core, float scale);

}  // namespace bexo::look
