// How the road, the hero and the sky look: builders that dress scene objects with low-poly shapes
// (MeshFilter + MeshRenderer children). Meshes and materials are made once and shared by every block,
// so a road of ten blocks costs a few dozen instanced draws.
//
// Road blocks span local z from 0 (near end) to kBlockSize (far end), the road centred on x = 0 with
// its surface at y = 0; the hero faces +z and the road streams toward him along -z.
#pragma once

#include <cstdint>

#include "engine/render/components.h"
#include "engine/scene/game_object.h"

namespace bexo::look {

constexpr float kBlockSize = 35.0f;
constexpr float kRoadHalfWidth = 2.5f;
/// How far either side of the centre line the hero steers.
constexpr float kSteerHalfWidth = 1.35f;
/// The camera's play pose relative to its rig: 0.7 up, 0.9 behind, pitched down 15 degrees.
constexpr Vector3 kCameraPlayPosition{0.0f, 0.7f, -0.9f};
constexpr float kCameraPlayPitch = 15.0f;

enum class Theme : uint8_t { City, Canyon, Forest, NeonNight };
constexpr int kThemeCount = 4;
const char* ThemeName(Theme t);

/// Dresses a road block: adds a child "Look" to `parent` holding the road surface with its lane marks,
/// kerbs, pavements or verges and the theme's scenery on both sides. The same theme and seed always
/// give the same block; different seeds vary the buildings, rocks or trees. Returns "Look", so a block
/// can be re-dressed by destroying it and building again.
GameObject* BuildRoadBlock(Transform* parent, Theme theme, uint32_t variantSeed);

/// The hero on his hover board, about 0.35 tall, as a child "HeroLook" of `parent`, standing on the
/// parent's origin and facing +z. Returns "HeroLook".
GameObject* BuildHero(Transform* parent);

/// A soft dark disc on the road under the hero, as a child "HeroShadow" of `parent`. Give it the
/// object that stays on the ground (the player), not the model that rises on a jump.
GameObject* BuildHeroShadow(Transform* parent);

/// The camera rig "/GvrMainX/Head/Main Camera" at the world root (the rig and its head at the origin,
/// unturned, so the camera's local poses are world poses), the camera tagged "MainCamera", set in its
/// play pose and given its Vignette. Returns the camera object.
GameObject* BuildCameraRig();

/// Length along z of each speed-line streak.
constexpr float kAirStreakLength = 1.2f;
/// The speed lines: a child "AirStreak" of the camera holding `streaks` thin translucent strips
/// ("Streak", each lying along its local +z), switched off. Whatever animates them places them.
GameObject* BuildAirStreak(Transform* camera, int streaks = 14);

/// The theme's sky, fog, ambient light and sun, and the world-bend controller: a root object
/// "Atmosphere" with RenderSettings, WorldBend and a child "Sun" with the Light. Returns "Atmosphere".
GameObject* BuildAtmosphere(Theme theme);
/// Gives an existing atmosphere (and the main camera's background) the colours of another theme.
void ApplyAtmosphere(GameObject* atmosphere, Theme theme);

}  // namespace bexo::look
