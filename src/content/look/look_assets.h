// The shared meshes and materials of the look and the colours of each theme; made on first use and
// kept for the life of the program.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "content/look/look.h"
#include "engine/render/components.h"

namespace bexo::look::detail {

struct ThemeColors {
    Color skyTop, skyHorizon, skyBottom;
    Color fog;
    float fogStart, fogEnd;
    Color ambient;
    Color sun;
    float sunIntensity;
    Vector3 sunEuler;  // degrees
};
const ThemeColors& ColorsOf(Theme t);

/// A colour from its 0xRRGGBB number.
inline Color H(uint32_t rgb) {
    return Color::Hex(rgb);
}
/// A part's placement in its model: position, Euler angles in degrees, scale.
inline Matrix4x4 Place(Vector3 t, Vector3 euler = {}, Vector3 s = Vector3::one()) {
    return Matrix4x4::TRS(t, Quaternion::Euler(euler), s);
}

/// Small deterministic generator for scenery variety; the game's own random source stays untouched.
class Dice {
public:
    explicit Dice(uint32_t seed) : s_(seed * 0x9E3779B9u + 0x7F4A7C15u) {}
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float Range(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(Next() & 0xffffff) / static_cast<float>(0xffffff);
    }
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
    bool Chance(float p) { return Range(0.0f, 1.0f) < p; }

private:
    uint32_t s_;
};

struct Assets {
    MaterialHandle baked;  // white: the vertex colours as they are
    MaterialHandle glow;   // unlit: the vertex colours as light

    MaterialHandle groundMat;  // the baked colours, drawn after the scenery

    // Road decks (surface, marks, kerbs, verges) and the ground beyond, one of each per theme.
    std::array<MeshHandle, kThemeCount> deck, ground;
    MeshHandle neonStrips;  // the night road's glowing marks and kerbs

    // Scenery. Buildings and rocks have a unit footprint (x and z from -0.5 to 0.5) and height 1
    // from y = 0, and take their size from their transform's scale; the facade faces -x.
    MeshHandle tower, shop, stepped, lamp, planterTree;
    MeshHandle boulder, mesa, cactus;
    MeshHandle conifer, broadleaf;
    MeshHandle neonTower, neonWindows, neonArch;

    std::vector<MaterialHandle> cityWalls, rockTints, leafTints, neonBodies, neonWindowGlows, neonArchGlows;

    // The hero.
    MeshHandle heroBoard, heroBoardGlow, heroBody, heroSkin, heroHelmet, heroScarf, heroShadow;
    MaterialHandle heroBaked, heroGlow;  // drawn first: the hero hides much of the road
    MaterialHandle shadow;
};
const Assets& GetAssets();

/// A child object showing `mesh` with `material`.
GameObject* AddPart(Transform* parent, const char* name, const MeshHandle& mesh,
                    const MaterialHandle& material, Vector3 position, Vector3 scale = Vector3::one(),
                    float yawDegrees = 0.0f);

}  // namespace bexo::look::detail
