// How the boss fight looks: the villains' hover vehicles, the hero's missile, the angel messenger, the
// obstacles the villain throws, the missile pickup's token, and the road blocks of the boss territories
// (a bridge, a cave entrance, the cave), two territories each in colours of its own.
#pragma once

#include <cstdint>

#include "engine/render/components.h"
#include "engine/scene/game_object.h"

namespace bexo::look {

enum class VillainLook : uint8_t { Skarn, Brakko };

/// The villain's vehicle and its rider as children of `parent`, facing +z (toward what it faces), resting
/// on the parent's origin; about `width` wide. Returns the model's root "VillainLook".
GameObject* BuildVillainLook(Transform* parent, VillainLook which);
/// Full width of that vehicle across the road.
float VillainWidth(VillainLook which);

/// The hero's missile, nose along +z, as a child "MissileLook" of `parent`.
GameObject* BuildMissileLook(Transform* parent);

/// The angel messenger, standing on the road and facing +z, about 2.4 tall, as a child "AngelLook".
GameObject* BuildAngelLook(Transform* parent);

/// Kinds of thrown obstacle.
enum class ThrownLook : uint8_t { Boulder, SpikeDrum };
/// A thrown obstacle resting on the parent's origin, about `size` across, as a child "ThrownLook".
GameObject* BuildThrownLook(Transform* parent, ThrownLook which, float size);

/// The missile token's mesh (a token with a missile sign), for the pickup.
MeshHandle MissileToken();

/// The stages of a boss territory.
enum class BossStage : uint8_t { Bridge, CaveEntrance, Cave };
/// Dresses a boss road block (the block's local z from 0 to kBlockSize) as a child "Look": territory 0
/// is the red canyon, 1 the ice gorge. The same arguments always give the same block.
GameObject* BuildBossBlock(Transform* parent, int territory, BossStage stage, uint32_t seed);

/// The cave's fog and sky colours of a territory.
struct BossTerritoryColors {
    Color fog, top, horizon, bottom;
};
BossTerritoryColors BossTunnelColors(int territory);

}  // namespace bexo::look
