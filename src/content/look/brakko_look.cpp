// The raiders: a dark wedge of a hull on hover skids, an armoured rider hunched over it, a ram of spikes at
// the nose and two thrusters at the tail that glow in the villain's colour, so that the hero, who mostly
// sees them from behind, knows them at once from the traffic.
#include "content/look/brakko_look.h"

#include <cmath>

#include "content/look/look_assets.h"
#include "engine/scene/world.h"
#include "game/enemies/enemy_car_blast.h"

namespace bexo::look {

namespace {

using detail::H;
using detail::Place;

struct Style {
    const char* name;
    Color hull, trim, armour, glow;
    bool spikeRing;
};

Style StyleOf(RaiderStyle s) {
    if (s == RaiderStyle::Spiker)
        return {"BrakkoSpiker", H(0x5a1e14), H(0xc8641e), H(0x2a2a2e), H(0xff6a1a), true};
    return {"BrakkoRaider", H(0x231a33), H(0x7b2fbf), H(0x1b1b22), H(0xe040ff), false};
}

struct Meshes {
    MeshHandle hull, glow;
};

Meshes Build(const Style& st) {
    const float W = kRaiderSize.x, Hh = kRaiderSize.y, L = kRaiderSize.z;
    MeshBuilder b, g;
    const Color metal = H(0x8a8f99), visor = H(0xff2838);
    // Hover skids, and the glow under them.
    for (float s : {-1.0f, 1.0f}) {
        b.SetColor(st.armour).Box({s * W * 0.38f, 0.06f, 0.0f}, {0.14f, 0.08f, L * 0.9f});
        g.SetColor(st.glow).Box({s * W * 0.38f, 0.012f, 0.0f}, {0.1f, 0.02f, L * 0.8f});
    }
    // The hull: a flat deck and a wedge rising toward the tail, a nose ram in front.
    b.SetColor(st.hull).Box({0, 0.2f, -L * 0.05f}, {W * 0.8f, 0.18f, L * 0.8f});
    b.SetColor(st.hull).SetTransform(Place({0, 0.36f, L * 0.05f}, {0, 180.0f, 0}));
    b.Wedge({}, {W * 0.7f, 0.16f, L * 0.55f});
    b.ResetTransform();
    b.SetColor(st.trim).Box({0, 0.3f, -L * 0.05f}, {W * 0.84f, 0.04f, L * 0.82f});  // a stripe round the deck
    b.SetColor(metal).Box({0, 0.18f, L * 0.44f}, {W * 0.7f, 0.12f, 0.14f});         // the ram
    // Spikes on the ram, and on the Spiker a crown of them round the tail.
    for (float x : {-0.26f, 0.0f, 0.26f}) {
        b.SetColor(metal).SetTransform(Place({x * W, 0.18f, L * 0.5f}, {90.0f, 0, 0}));
        b.Cylinder({}, 0.05f, 0.0f, 0.22f, 5);
    }
    if (st.spikeRing)
        for (float s : {-1.0f, 1.0f})
            for (float z : {-0.3f, 0.0f, 0.3f}) {
                b.SetColor(metal).SetTransform(Place({s * W * 0.42f, 0.28f, z * L}, {0, 0, -s * 70.0f}));
                b.Cylinder({}, 0.045f, 0.0f, 0.2f, 5);
            }
    b.ResetTransform();
    // Tail fins.
    for (float s : {-1.0f, 1.0f}) {
        b.SetColor(st.trim).SetTransform(Place({s * W * 0.3f, 0.5f, -L * 0.4f}, {0, 0, s * 20.0f}));
        b.Box({}, {0.05f, 0.34f, 0.3f});
    }
    b.ResetTransform();
    // Two thrusters at the tail: a metal can round a glowing core, the hero's view of the raider.
    // The cans lie along the hull with their open ends (their local +y) turned to the tail.
    for (float s : {-1.0f, 1.0f}) {
        b.SetColor(st.armour).SetTransform(Place({s * W * 0.2f, 0.26f, -L * 0.42f}, {-90.0f, 0, 0}));
        b.Cylinder({0, -0.14f, 0}, 0.11f, 0.13f, 0.28f, 10);
        g.SetColor(st.glow).SetTransform(Place({s * W * 0.2f, 0.26f, -L * 0.42f}, {-90.0f, 0, 0}));
        g.Cylinder({0, 0.13f, 0}, 0.1f, 0.1f, 0.03f, 10);
        g.SetColor(H(0xfff0ff)).Cylinder({0, 0.155f, 0}, 0.05f, 0.05f, 0.012f, 8);
    }
    b.ResetTransform();
    g.ResetTransform();
    // The rider: armoured back, shoulders, a horned helmet with a red visor looking ahead.
    b.SetColor(st.armour).Box({0, 0.52f, -L * 0.08f}, {0.34f, 0.3f, 0.3f});
    for (float s : {-1.0f, 1.0f}) {
        b.SetColor(st.trim).Sphere({s * 0.2f, 0.64f, -L * 0.08f}, 0.08f, 3, 6);
        b.SetColor(metal).SetTransform(Place({s * 0.1f, Hh - 0.06f, -L * 0.08f}, {0, 0, -s * 35.0f}));
        b.Cylinder({}, 0.03f, 0.0f, 0.14f, 5);
        b.ResetTransform();
    }
    b.SetColor(st.armour).Sphere({0, Hh - 0.12f, -L * 0.06f}, 0.12f, 4, 8);
    g.SetColor(visor).Box({0, Hh - 0.12f, -L * 0.06f + 0.1f}, {0.18f, 0.04f, 0.04f});
    g.SetColor(visor).Box({0, Hh - 0.1f, -L * 0.06f - 0.11f}, {0.12f, 0.03f, 0.02f});  // seen from behind
    return {b.Build(std::string(st.name) + "Hull"), g.Build(std::string(st.name) + "Glow")};
}

const Meshes& MeshesOf(RaiderStyle s) {
    static const Meshes raider = Build(StyleOf(RaiderStyle::Raider));
    static const Meshes spiker = Build(StyleOf(RaiderStyle::Spiker));
    return s == RaiderStyle::Spiker ? spiker : raider;
}

}  // namespace

GameObject* BuildRaiderLook(Transform* body, RaiderStyle style) {
    const detail::Assets& a = detail::GetAssets();
    World* w = body ? body->gameObject()->world() : World::current();
    GameObject* look = w->CreateObject("RaiderLook", body);
    const Meshes& m = MeshesOf(style);
    detail::AddPart(look->transform(), "Hull", m.hull, a.baked, Vector3::zero());
    detail::AddPart(look->transform(), "Glow", m.glow, a.glow, Vector3::zero());
    return look;
}

void BuildBlastLook(Transform* root, Color fire, Color core, float scale) {
    if (!root) return;
    const detail::Assets& a = detail::GetAssets();
    const std::string name = root->gameObject()->name;
    MeshBuilder ball;
    // A lumpy ball: the fire's colour, with hotter blobs bursting out of it on every side.
    ball.SetColor(fire).Sphere({}, 0.7f * scale, 5, 10);
    const Vector3 blobs[] = {{0.45f, 0.25f, 0.3f},   {-0.5f, 0.1f, 0.25f},   {0.1f, 0.5f, -0.35f},
                             {-0.2f, -0.2f, -0.45f}, {0.35f, -0.15f, -0.3f}, {-0.1f, 0.3f, 0.5f}};
    for (const Vector3& b : blobs)
        ball.SetColor(core).Sphere(b * scale, 0.36f * scale, 3, 7);
    MeshBuilder puff;
    puff.SetColor(H(0x3a383c)).Sphere({}, 0.7f * scale, 4, 8);
    puff.SetColor(H(0x55525a)).Sphere({0.35f * scale, 0.2f * scale, 0.1f * scale}, 0.45f * scale, 3, 7);
    puff.SetColor(H(0x2e2c30)).Sphere({-0.3f * scale, 0.15f * scale, -0.1f * scale}, 0.5f * scale, 3, 7);
    MeshBuilder chunk;
    chunk.SetColor(H(0x26221f)).Box({}, Vector3{0.14f, 0.1f, 0.18f} * scale);

    auto* look = root->gameObject()->AddComponent<BlastLook>();
    GameObject* fb =
        detail::AddPart(root, "Fireball", ball.Build(name + "Fireball"), a.glow, {0.0f, 0.35f, 0.0f});
    GameObject* sm =
        detail::AddPart(root, "SmokePuff", puff.Build(name + "Smoke"), a.baked, {0.0f, 0.3f, 0.0f});
    look->fireball = fb->transform();
    look->smoke = sm->transform();
    const MeshHandle chunkMesh = chunk.Build(name + "Debris");
    for (int i = 0; i < 6; ++i) {
        const float angle = static_cast<float>(i) * 60.0f * Mathf::Deg2Rad;
        GameObject* c = detail::AddPart(root, "Chunk", chunkMesh, a.baked, Vector3::zero());
        look->debris.push_back(
            {c->transform(), Vector3{std::cos(angle) * 2.2f, 3.0f + 0.4f * static_cast<float>(i % 3),
                                     std::sin(angle) * 2.2f} *
                                 scale});
    }
}

}  // namespace bexo::look
