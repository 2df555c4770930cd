// The boss fight's models. Each is one baked mesh of vertex colours and, where something shines (engine
// glow, cannons, the angel), a second mesh drawn with the glowing material; meshes are made once and
// shared by every copy.
#include "content/look/boss_look.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "content/look/look.h"
#include "content/look/look_assets.h"
#include "engine/render/mesh.h"
#include "engine/scene/world.h"

namespace bexo::look {

using detail::AddPart;
using detail::Dice;
using detail::H;
using detail::Place;

namespace {

constexpr float kSeg = 5.0f;  // long surfaces are cut this often along z, so the world bend curves them

/// A box from its extents.
void Slab(MeshBuilder& b, Color c, float x0, float x1, float y0, float y1, float z0, float z1,
          uint8_t faces = BoxFaces::All) {
    b.SetColor(c).Box({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f}, {x1 - x0, y1 - y0, z1 - z0},
                      faces);
}

/// A long box cut every kSeg along z.
void LongSlab(MeshBuilder& b, Color c, float x0, float x1, float y0, float y1, float z0, float z1,
              uint8_t faces = BoxFaces::All) {
    for (float z = z0; z < z1 - 1e-3f; z += kSeg)
        Slab(b, c, x0, x1, y0, y1, z, std::min(z + kSeg, z1), faces);
}

struct Pair {
    MeshHandle body, glow;
};

// ---- villains -------------------------------------------------------------------------------------------

struct VillainStyle {
    float W, H, L;
    Color hull, armour, trim, glass, skin, glow;
    bool tusks;
};

VillainStyle StyleOf(VillainLook v) {
    if (v == VillainLook::Brakko)
        return {1.2f,        0.62f,       1.3f,        H(0xe39a1c), H(0x2a2622),
                H(0x6b4a1c), H(0x1d3140), H(0x7fae4a), H(0x4ac8ff), true};
    return {1.0f,        0.55f,       1.25f,       H(0x2b2d36), H(0xb3202a),
            H(0x5a5e68), H(0x2a1418), H(0x8b8f9a), H(0x5cff7a), false};
}

Pair VillainMeshes(VillainLook v) {
    const VillainStyle s = StyleOf(v);
    MeshBuilder b, g;
    const float W = s.W, L = s.L;
    // The hull: a low slab with a sloped nose toward +z and armour plates on its flanks.
    Slab(b, s.hull, -W * 0.42f, W * 0.42f, 0.12f, 0.34f, -L * 0.5f, L * 0.28f);
    b.SetColor(s.hull).SetTransform(Place({0, 0.23f, L * 0.39f}, {0, 0, 0}, {W * 0.84f, 0.22f, L * 0.22f}));
    b.Wedge({0, 0, 0}, {1, 1, 1});
    b.ResetTransform();
    for (float side : {-1.0f, 1.0f}) {
        Slab(b, s.armour, side * W * 0.42f - 0.04f, side * W * 0.42f + 0.04f, 0.1f, 0.36f, -L * 0.42f,
             L * 0.3f);
        // Side pods with their hover pads, glowing underneath.
        Slab(b, s.trim, side * W * 0.5f - 0.07f, side * W * 0.5f + 0.07f, 0.06f, 0.22f, -L * 0.45f, L * 0.1f);
        Slab(g, s.glow, side * W * 0.5f - 0.06f, side * W * 0.5f + 0.06f, 0.02f, 0.05f, -L * 0.42f,
             L * 0.06f);
        // Cannons along the flanks, their muzzles lit.
        b.SetColor(s.trim).SetTransform(Place({side * W * 0.3f, 0.4f, L * 0.05f}, {90, 0, 0}));
        b.Cylinder({0, 0, 0}, 0.05f, 0.045f, L * 0.45f, 8);
        b.ResetTransform();
        Slab(g, H(0xff5a2a), side * W * 0.3f - 0.035f, side * W * 0.3f + 0.035f, 0.365f, 0.435f, L * 0.5f,
             L * 0.52f);
    }
    // Rear engine block with its exhaust glow.
    Slab(b, s.trim, -W * 0.3f, W * 0.3f, 0.16f, 0.4f, -L * 0.56f, -L * 0.4f);
    Slab(g, s.glow, -W * 0.22f, W * 0.22f, 0.2f, 0.34f, -L * 0.575f, -L * 0.56f);
    // The cockpit and its rider: a head with horns (Skarn) or a broad jaw with tusks (Brakko).
    Slab(b, s.glass, -W * 0.2f, W * 0.2f, 0.34f, 0.5f, -L * 0.18f, L * 0.16f);
    b.SetColor(s.skin).Sphere({0, 0.58f, -0.02f}, 0.12f, 5, 8);
    b.SetColor(H(0xffe45c));
    Slab(g, H(0xffe45c), -0.06f, -0.02f, 0.6f, 0.63f, 0.09f, 0.1f);
    Slab(g, H(0xffe45c), 0.02f, 0.06f, 0.6f, 0.63f, 0.09f, 0.1f);
    if (s.tusks) {
        // Brakko: a heavy jaw, and ram tusks on the nose.
        Slab(b, s.skin, -0.1f, 0.1f, 0.47f, 0.53f, -0.06f, 0.12f);
        for (float side : {-1.0f, 1.0f}) {
            b.SetColor(H(0xe8e2d0))
                .SetTransform(Place({side * W * 0.28f, 0.22f, L * 0.5f}, {70, 0, side * 10}));
            b.Cylinder({0, 0, 0}, 0.06f, 0.0f, 0.36f, 6);
            b.ResetTransform();
        }
        // Hazard stripes across the nose.
        for (int i = 0; i < 4; ++i) {
            float x = -W * 0.33f + static_cast<float>(i) * W * 0.22f;
            Slab(b, H(0x1a1a1a), x, x + W * 0.1f, 0.341f, 0.345f, L * 0.05f, L * 0.25f);
        }
    } else {
        // Skarn: swept horns and a spiked crest along the hull.
        for (float side : {-1.0f, 1.0f}) {
            b.SetColor(H(0xd8d0c0)).SetTransform(Place({side * 0.09f, 0.66f, -0.04f}, {-30, 0, side * -35}));
            b.Cylinder({0, 0, 0}, 0.03f, 0.0f, 0.17f, 6);
            b.ResetTransform();
        }
        for (int i = 0; i < 4; ++i) {
            float z = -L * 0.45f + static_cast<float>(i) * 0.12f;
            b.SetColor(s.armour).Cylinder({0, 0.4f, z}, 0.05f, 0.0f, 0.16f, 4);
        }
    }
    std::string name = v == VillainLook::Brakko ? "Brakko" : "Skarn";
    return {b.Build(name + "Vehicle"), g.Build(name + "VehicleGlow")};
}

// ---- the angel ----------------------------------------------------------------------------------------

Pair AngelMeshes() {
    MeshBuilder b, g;
    // A slender messenger of light in a sky-blue robe with gold trim, under a halo, his great wings of
    // light spread wide: he hovers over the road, and the hero rides beneath him.
    b.SetColor(H(0x9cc8ff)).Cylinder({0, 0, 0}, 0.3f, 0.16f, 1.2f, 10);
    b.SetColor(H(0xe0b54a)).Cylinder({0, 0, 0}, 0.31f, 0.29f, 0.08f, 10);
    b.SetColor(H(0xe0b54a)).Cylinder({0, 0.9f, 0}, 0.2f, 0.19f, 0.06f, 10);
    b.SetColor(H(0xf2d9bf)).Sphere({0, 1.36f, 0}, 0.16f, 6, 10);
    b.SetColor(H(0xfff1c0)).Sphere({0, 1.45f, -0.04f}, 0.15f, 5, 9);
    for (float side : {-1.0f, 1.0f}) {
        b.SetColor(H(0x9cc8ff)).SetTransform(Place({side * 0.2f, 1.05f, 0.05f}, {0, 0, side * 120}));
        b.Cylinder({0, 0, 0}, 0.07f, 0.05f, 0.6f, 6);
        b.ResetTransform();
        // Wing: a fan of feathers that glow, white at the root and gold at the tips.
        for (int f = 0; f < 6; ++f) {
            float a = 15.0f + static_cast<float>(f) * 14.0f;
            g.SetColor(Color::Lerp(H(0xe8f4ff), H(0xffd86a), static_cast<float>(f) / 5.0f))
                .SetTransform(Place({side * 0.18f, 1.05f, -0.15f}, {0, 0, side * -a},
                                    {0.16f, 1.5f - 0.14f * static_cast<float>(f), 0.03f}));
            g.Box({0, 0.5f, 0}, {1, 1, 1});
        }
        g.ResetTransform();
    }
    g.SetColor(H(0xffe27a)).SetTransform(Place({0, 1.68f, 0}, {90, 0, 0}));
    g.Cylinder({0, 0, 0}, 0.22f, 0.22f, 0.03f, 14, false, false);
    g.ResetTransform();
    return {b.Build("AngelBody"), g.Build("AngelGlow")};
}

// ---- missiles, tokens and thrown obstacles ------------------------------------------------------------

Pair MissileMeshes() {
    MeshBuilder b, g;
    b.SetTransform(Place({0, 0, -0.2f}, {90, 0, 0}));
    b.SetColor(H(0xf2f2f2)).Cylinder({0, 0, 0}, 0.055f, 0.055f, 0.32f, 8);
    b.SetColor(H(0xe8323c)).Cylinder({0, 0.32f, 0}, 0.055f, 0.0f, 0.12f, 8);
    b.ResetTransform();
    for (int i = 0; i < 4; ++i) {
        b.SetColor(H(0xe8323c)).SetTransform(Place({0, 0, -0.17f}, {0, 0, 45.0f + 90.0f * i}));
        b.Box({0.08f, 0, 0}, {0.1f, 0.012f, 0.08f});
    }
    b.ResetTransform();
    g.SetTransform(Place({0, 0, -0.2f}, {-90, 0, 0}));
    g.SetColor(H(0xffb23a)).Cylinder({0, 0, 0}, 0.045f, 0.0f, 0.16f, 8);
    return {b.Build("Missile"), g.Build("MissileFlame")};
}

MeshHandle ThrownMesh(ThrownLook which) {
    MeshBuilder b;
    if (which == ThrownLook::Boulder) {
        b.SetColor(H(0x6e5a4c)).Sphere({0, 0.5f, 0}, 0.5f, 4, 7);
        b.SetColor(H(0x8a7462)).Sphere({0.18f, 0.72f, -0.12f}, 0.22f, 3, 6);
        b.SetColor(H(0x54463c)).Sphere({-0.2f, 0.3f, 0.2f}, 0.24f, 3, 6);
        return b.Build("ThrownBoulder");
    }
    // An iron drum bristling with spikes, hazard red so it reads from afar.
    b.SetColor(H(0x3a3e46)).Cylinder({0, 0.05f, 0}, 0.42f, 0.42f, 0.9f, 10);
    b.SetColor(H(0xd8322a)).Cylinder({0, 0.3f, 0}, 0.44f, 0.44f, 0.1f, 10);
    b.SetColor(H(0xd8322a)).Cylinder({0, 0.65f, 0}, 0.44f, 0.44f, 0.1f, 10);
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) * 60.0f;
        b.SetColor(H(0xc8ccd4)).SetTransform(Place({0, 0.5f, 0}, {0, a, 90}));
        b.Cylinder({0, 0.4f, 0}, 0.06f, 0.0f, 0.2f, 5);
    }
    b.ResetTransform();
    return b.Build("ThrownSpikeDrum");
}

// ---- boss territories --------------------------------------------------------------------------------

struct TerritoryStyle {
    Color asphalt, dash, kerbA, kerbB;
    Color steel, steelDark, rail;
    Color water, gorge;
    Color rockA, rockB, rockDark;
    Color glowA, glowB;  // crystals or lava, lamps
};

const TerritoryStyle& StyleOfTerritory(int t) {
    static const std::array<TerritoryStyle, 2> styles = {{
        // The red canyon: a rust-red girder bridge over a gorge, a cave of red rock with lava cracks.
        {H(0x3b3836), H(0xf2e6c8), H(0xc23b2a), H(0xf0ece0), H(0x9c3b24), H(0x5e2416), H(0xd9c9a0),
         H(0x2f6a78), H(0x8a5a3a), H(0x9a5a3c), H(0x7a4630), H(0x3e241a), H(0xff6a1c), H(0xffc04a)},
        // The ice gorge: a cable bridge of steel over black water, a cave of blue ice and crystals.
        {H(0x30363e), H(0xe8f4ff), H(0x3a6ea8), H(0xe8f0f8), H(0x7d8fa3), H(0x3e4a58), H(0xc8d8e8),
         H(0x0e2436), H(0xb8cadb), H(0x9fc2dc), H(0x7ea6c8), H(0x2c4660), H(0x5cf0ff), H(0xb890ff)},
    }};
    return styles[static_cast<size_t>(t) % styles.size()];
}

void Deck(MeshBuilder& b, const TerritoryStyle& s) {
    const float W = kRoadHalfWidth, L = kBlockSize;
    LongSlab(b, s.asphalt, -W, W, -0.05f, 0.0f, 0.0f, L, BoxFaces::PosY);
    for (float x : {-0.85f, 0.85f})
        for (float z = 0.0f; z < L - 1e-3f; z += kSeg)
            Slab(b, s.dash, x - 0.045f, x + 0.045f, 0.0f, 0.012f, z + 0.7f, z + 2.5f, BoxFaces::PosY);
    for (float side : {-1.0f, 1.0f}) {
        int k = 0;
        for (float z = 0.0f; z < L - 1e-3f; z += kSeg * 0.5f, ++k) {
            float x0 = side > 0 ? W : -W - 0.22f, x1 = side > 0 ? W + 0.22f : -W;
            Slab(b, k % 2 ? s.kerbB : s.kerbA, x0, x1, 0.0f, 0.12f, z, z + kSeg * 0.5f,
                 BoxFaces::PosY | (side > 0 ? BoxFaces::NegX : BoxFaces::PosX));
        }
    }
}

void Bridge(MeshBuilder& b, const TerritoryStyle& s, int territory, Dice& d) {
    const float W = kRoadHalfWidth, L = kBlockSize;
    // The deck's girders under the road, and the gorge far below.
    LongSlab(b, s.steelDark, -W - 0.4f, W + 0.4f, -0.9f, -0.05f, 0.0f, L);
    LongSlab(b, s.water, -120.0f, 120.0f, -9.0f, -8.9f, 0.0f, L, BoxFaces::PosY);
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (W + 0.35f);
        // Railing: posts and two rails.
        for (float z = 0.0f; z < L - 1e-3f; z += 2.5f)
            Slab(b, s.rail, x - 0.04f, x + 0.04f, 0.0f, 0.75f, z, z + 0.08f);
        LongSlab(b, s.rail, x - 0.03f, x + 0.03f, 0.7f, 0.76f, 0.0f, L);
        LongSlab(b, s.rail, x - 0.03f, x + 0.03f, 0.38f, 0.42f, 0.0f, L);
        if (territory == 0) {
            // Girder trusses: uprights at each end and a diagonal pair between.
            for (float z : {0.5f, 17.5f})
                Slab(b, s.steel, x + side * 0.3f - 0.12f, x + side * 0.3f + 0.12f, -0.9f, 3.2f, z, z + 0.24f);
            LongSlab(b, s.steel, x + side * 0.3f - 0.1f, x + side * 0.3f + 0.1f, 3.0f, 3.25f, 0.0f, L);
            for (float z0 : {0.5f, 17.5f}) {
                b.SetColor(s.steel).SetTransform(
                    Place({x + side * 0.3f, 1.15f, z0 + 8.75f}, {-19.0f, 0, 0}, {0.14f, 0.14f, 17.0f}));
                b.Box({0, 0, 0}, {1, 1, 1});
                b.ResetTransform();
            }
        } else {
            // A tall tower mid-block with its cables fanning out.
            Slab(b, s.steel, x + side * 0.5f - 0.25f, x + side * 0.5f + 0.25f, -0.9f, 9.0f, 16.5f, 18.5f);
            for (float dz : {-14.0f, -8.0f, 8.0f, 14.0f}) {
                float len = std::sqrt(dz * dz + 64.0f);
                float pitch = std::atan2(8.0f, std::fabs(dz)) * Mathf::Rad2Deg * (dz > 0 ? 1.0f : -1.0f);
                b.SetColor(s.rail).SetTransform(
                    Place({x + side * 0.4f, 4.8f, 17.5f + dz * 0.5f}, {pitch, 0, 0}, {0.05f, 0.05f, len}));
                b.Box({0, 0, 0}, {1, 1, 1});
                b.ResetTransform();
            }
        }
        // The gorge's walls, far out on both sides.
        for (int i = 0; i < 3; ++i) {
            float z = d.Range(0.0f, L - 8.0f);
            float w = d.Range(8.0f, 16.0f), h = d.Range(6.0f, 18.0f);
            float gx = side * d.Range(26.0f, 40.0f);
            Slab(b, i % 2 ? s.rockA : s.gorge, gx - w * 0.5f, gx + w * 0.5f, -9.0f, h, z, z + 8.0f);
        }
    }
}

void Walls(MeshBuilder& b, MeshBuilder& g, const TerritoryStyle& s, int territory, Dice& d, bool ceiling) {
    const float W = kRoadHalfWidth, L = kBlockSize;
    for (float side : {-1.0f, 1.0f}) {
        // Rough rock walls: slabs of varied depth along the block.
        for (float z = 0.0f; z < L - 1e-3f; z += 2.5f) {
            float in = d.Range(0.6f, 1.3f);
            float x0 = side > 0 ? W + in : -W - in - 1.6f, x1 = side > 0 ? W + in + 1.6f : -W - in;
            Slab(b, d.Chance(0.5f) ? s.rockA : s.rockB, x0, x1, 0.0f, d.Range(4.5f, 6.0f), z, z + 2.5f);
        }
        // Glowing seams low on the walls: lava in the canyon, crystals in the ice.
        for (int i = 0; i < 4; ++i) {
            float z = d.Range(1.0f, L - 2.0f);
            float x = side * (W + 0.62f);
            if (territory == 0) {
                Slab(g, i % 2 ? s.glowA : s.glowB, x - 0.03f, x + 0.03f, d.Range(0.3f, 1.2f),
                     d.Range(1.6f, 3.0f), z, z + d.Range(0.15f, 0.3f));
            } else {
                g.SetColor(i % 2 ? s.glowA : s.glowB)
                    .SetTransform(Place({x, 0.0f, z}, {0, d.Range(0, 90), side * -25.0f}));
                g.Cylinder({0, 0, 0}, 0.16f, 0.0f, d.Range(0.7f, 1.4f), 5);
                g.ResetTransform();
            }
        }
    }
    if (ceiling) {
        LongSlab(b, s.rockDark, -W - 3.0f, W + 3.0f, 5.2f, 6.2f, 0.0f, L, BoxFaces::NegY | BoxFaces::PosY);
        // Hanging rocks or icicles, and lamps along the ceiling that keep the road lit.
        for (int i = 0; i < 6; ++i) {
            float x = d.Range(-W - 1.0f, W + 1.0f), z = d.Range(1.0f, L - 1.0f);
            b.SetColor(s.rockB).SetTransform(Place({x, 5.25f, z}, {180, 0, 0}));
            b.Cylinder({0, 0, 0}, d.Range(0.15f, 0.35f), 0.0f, d.Range(0.6f, 1.6f), 5);
            b.ResetTransform();
        }
        for (float z : {5.0f, 22.5f})
            Slab(g, s.glowB, -0.35f, 0.35f, 5.1f, 5.2f, z, z + 1.2f);
    }
}

void CaveMouth(MeshBuilder& b, MeshBuilder& g, const TerritoryStyle& s, int territory) {
    const float W = kRoadHalfWidth, L = kBlockSize;
    // A great arch of rock over the road at the block's far end, the mountain rising behind it.
    const float z0 = L - 6.0f;
    for (float side : {-1.0f, 1.0f})
        Slab(b, s.rockA, side > 0 ? W + 0.8f : -W - 6.0f, side > 0 ? W + 6.0f : -W - 0.8f, 0.0f, 9.0f, z0, L);
    Slab(b, s.rockB, -W - 6.0f, W + 6.0f, 5.2f, 12.0f, z0, L);
    Slab(b, s.rockDark, -W - 60.0f, W + 60.0f, 0.0f, 30.0f, L - 0.5f, L, BoxFaces::NegZ);
    // Boulders strewn beside the road on the way in.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i)
            b.SetColor(i % 2 ? s.rockB : s.gorge)
                .Sphere({side * (W + 2.0f + 1.5f * i), 0.4f, 6.0f + 7.0f * i}, 0.9f + 0.3f * i, 3, 6);
    // Warning lamps on the arch.
    for (float x : {-2.0f, 0.0f, 2.0f})
        Slab(g, territory == 0 ? s.glowA : s.glowB, x - 0.2f, x + 0.2f, 5.0f, 5.2f, z0 - 0.05f, z0);
}

}  // namespace

float VillainWidth(VillainLook which) {
    return StyleOf(which).W;
}

GameObject* BuildVillainLook(Transform* parent, VillainLook which) {
    static const Pair skarn = VillainMeshes(VillainLook::Skarn);
    static const Pair brakko = VillainMeshes(VillainLook::Brakko);
    const Pair& m = which == VillainLook::Brakko ? brakko : skarn;
    const detail::Assets& a = detail::GetAssets();
    World* w = parent->gameObject()->world();
    GameObject* root = w->CreateObject("VillainLook", parent);
    AddPart(root->transform(), "Hull", m.body, a.baked, Vector3::zero());
    AddPart(root->transform(), "Glow", m.glow, a.glow, Vector3::zero());
    return root;
}

GameObject* BuildMissileLook(Transform* parent) {
    static const Pair m = MissileMeshes();
    const detail::Assets& a = detail::GetAssets();
    GameObject* root = parent->gameObject()->world()->CreateObject("MissileLook", parent);
    AddPart(root->transform(), "Body", m.body, a.baked, Vector3::zero(), Vector3::one() * 1.6f);
    AddPart(root->transform(), "Flame", m.glow, a.glow, Vector3::zero(), Vector3::one() * 1.6f);
    return root;
}

GameObject* BuildAngelLook(Transform* parent) {
    static const Pair m = AngelMeshes();
    const detail::Assets& a = detail::GetAssets();
    GameObject* root = parent->gameObject()->world()->CreateObject("AngelLook", parent);
    AddPart(root->transform(), "Robe", m.body, a.baked, Vector3::zero());
    AddPart(root->transform(), "Light", m.glow, a.glow, Vector3::zero());
    return root;
}

GameObject* BuildThrownLook(Transform* parent, ThrownLook which, float size) {
    static const MeshHandle boulder = ThrownMesh(ThrownLook::Boulder);
    static const MeshHandle drum = ThrownMesh(ThrownLook::SpikeDrum);
    const detail::Assets& a = detail::GetAssets();
    return AddPart(parent, "ThrownLook", which == ThrownLook::Boulder ? boulder : drum, a.baked,
                   Vector3::zero(), Vector3::one() * size);
}

MeshHandle MissileToken() {
    MeshBuilder b;
    b.SetTransform(Place({0, 0, -0.035f}, {90, 22.5f, 0}));
    b.SetColor(H(0xffffff)).Cylinder({}, 0.26f, 0.26f, 0.07f, 8);
    b.SetColor(H(0xe8323c)).Cylinder({0, -0.005f, 0}, 0.215f, 0.215f, 0.08f, 8);
    // The sign: a white missile pointing up, on the token's face toward the hero (-z).
    b.SetTransform(Place({0, -0.12f, -0.045f}, {0, 0, 0}));
    b.SetColor(H(0xffffff)).Cylinder({0, 0, 0}, 0.045f, 0.045f, 0.17f, 6);
    b.Cylinder({0, 0.17f, 0}, 0.045f, 0.0f, 0.07f, 6);
    b.Box({0, 0.02f, 0}, {0.16f, 0.05f, 0.02f});
    b.ResetTransform();
    return b.Build("MissileToken");
}

GameObject* BuildBossBlock(Transform* parent, int territory, BossStage stage, uint32_t seed) {
    const TerritoryStyle& s = StyleOfTerritory(territory);
    const detail::Assets& a = detail::GetAssets();
    Dice d(seed * 31u + static_cast<uint32_t>(territory) * 7u + static_cast<uint32_t>(stage));
    MeshBuilder b, g;
    Deck(b, s);
    switch (stage) {
        case BossStage::Bridge:
            Bridge(b, s, territory, d);
            break;
        case BossStage::CaveEntrance:
            Walls(b, g, s, territory, d, false);
            CaveMouth(b, g, s, territory);
            break;
        case BossStage::Cave:
            Walls(b, g, s, territory, d, true);
            break;
    }
    std::string name = "Boss" + std::to_string(territory) + "_" + std::to_string(static_cast<int>(stage)) +
                       "_" + std::to_string(seed);
    World* w = parent->gameObject()->world();
    GameObject* look = w->CreateObject("Look", parent);
    AddPart(look->transform(), "Deck", b.Build(name), a.baked, Vector3::zero());
    if (g.vertexCount() > 0)
        AddPart(look->transform(), "Glow", g.Build(name + "Glow"), a.glow, Vector3::zero());
    return look;
}

BossTerritoryColors BossTunnelColors(int territory) {
    if (territory % 2 == 1) return {H(0x0c1a2c), H(0x05101e), H(0x12263a), H(0x0c1a2c)};
    const Color fog{0.16f, 0.13f, 0.12f, 1.0f};
    return {fog, H(0x120c0a), H(0x2a1c16), fog};
}

}  // namespace bexo::look
