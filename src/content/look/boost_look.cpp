/*
 * Models the pickup icons, the companion and the thruster flame from boxes, cylinders and spheres
 * with vertex colours. The icon functions build on each call, while the companion's mesh, the
 * flame's mesh and its two materials are function statics, made at first use and shared by later
 * copies. MeshBuilder keeps its colour and transform until they are changed, so the order of the
 * calls matters throughout. AddBoardThrusters goes through AddThruster, which gives each flame its
 * own ThrusterControl and both materials.
 */
#include "content/look/boost_look.h"

#include <cmath>
#include <memory>

#include "content/look/look_assets.h"
#include "engine/render/mesh.h"
#include "engine/scene/world.h"
#include "game/player/thruster_control.h"

namespace bexo::look {

namespace {

using detail::H;
using detail::Place;

/// A flat bar from a to b (in the token's x-y plane) `width` wide, on both faces of the token.
void Bar(MeshBuilder& b, Vector2 a, Vector2 c, float width) {
    // The box is centred between the two ends and turned to their slope. From {-0.1, -0.07} to {0,
    // 0.01} the difference is {0.1, 0.08}, so the bar is about 0.128 long at about 38.7 degrees.
    Vector2 d = c - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    float angle = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    for (float z : {-0.05f, 0.05f}) {
        b.SetTransform(Place({(a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f, z}, {0, 0, angle}));
        b.Box({}, {len, width, 0.03f});
    }
    // Without this, shapes added after the bar would inherit its turn and offset.
    b.ResetTransform();
}

MaterialHandle Flame(const char* name, Color c) {
    auto m = std::make_shared<Material>(name);
    // Black base colour leaves the emission as the flame's only colour.
    m->SetColor(Color::black());
    m->SetColor(ShaderId::EmissionColor, c);
    return m;
}

}  // namespace

MeshHandle SpeedBoostIcon() {
    MeshBuilder b;
    b.SetColor(H(0xffffff));
    // The two arms of a chevron meet at x = 0, 0.08 above their outer ends, so the tips lie at y =
    // 0.01 and y = 0.13.
    for (float y : {-0.07f, 0.05f}) {
        Bar(b, {-0.1f, y}, {0.0f, y + 0.08f}, 0.045f);
        Bar(b, {0.1f, y}, {0.0f, y + 0.08f}, 0.045f);
    }
    return b.Build("SpeedBoostIcon");
}

MeshHandle SlowMotionIcon() {
    MeshBuilder b;
    b.SetColor(H(0xffffff));
    for (float z : {-0.05f, 0.05f}) {
        b.SetTransform(Place({0, 0, z}));
        b.Box({0, 0.12f, 0}, {0.18f, 0.025f, 0.03f});
        b.Box({0, -0.12f, 0}, {0.18f, 0.025f, 0.03f});
        // The radii run from bottom to top: this cone opens upward from a point at y = 0, and the
        // next one narrows to the same point from below, which makes the waist.
        b.SetColor(H(0xdff3ff)).Cylinder({0, 0.0f, 0}, 0.0f, 0.075f, 0.11f, 6);
        b.Cylinder({0, -0.11f, 0}, 0.075f, 0.0f, 0.11f, 6);
        b.SetColor(H(0xffd23f)).Cylinder({0, -0.11f, 0}, 0.05f, 0.012f, 0.045f, 6);
        // Back to white for the second pass, or the plates on the other face would come out in the
        // sand's yellow.
        b.SetColor(H(0xffffff));
    }
    b.ResetTransform();
    return b.Build("SlowMotionIcon");
}

MeshHandle MagnetIcon() {
    MeshBuilder b;
    const Color red = H(0xe8323c), white = H(0xf2f2f2);
    for (float z : {-0.05f, 0.05f}) {
        // The bend of the horseshoe: short bars round a half circle.
        b.SetColor(red);
        constexpr int kCuts = 6;
        // Adding PI to the angles sweeps the lower half circle from the left arm through the
        // bottom to the right arm. Each of the six cuts covers 30 degrees, a chord of about 0.047,
        // so the 0.055 long boxes overlap and close the gaps at the joints.
        for (int i = 0; i < kCuts; ++i) {
            float a0 = Mathf::PI * static_cast<float>(i) / kCuts,
                  a1 = Mathf::PI * static_cast<float>(i + 1) / kCuts;
            Vector2 p0{0.09f * std::cos(a0 + Mathf::PI), 0.02f + 0.09f * std::sin(a0 + Mathf::PI)};
            Vector2 p1{0.09f * std::cos(a1 + Mathf::PI), 0.02f + 0.09f * std::sin(a1 + Mathf::PI)};
            b.SetTransform(Place({(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, z},
                                 {0, 0, std::atan2(p1.y - p0.y, p1.x - p0.x) * Mathf::Rad2Deg}));
            b.Box({}, {0.055f, 0.05f, 0.03f});
        }
        b.ResetTransform();
        // The arms span y = 0.02 to 0.12, starting at the height where the bend ends. The white
        // poles are 0.002 larger in width and depth, so their faces do not coincide with the red
        // ones where they overlap.
        b.Box({-0.09f, 0.07f, z}, {0.05f, 0.1f, 0.03f});
        b.Box({0.09f, 0.07f, z}, {0.05f, 0.1f, 0.03f});
        b.SetColor(white).Box({-0.09f, 0.14f, z}, {0.052f, 0.045f, 0.032f});
        b.Box({0.09f, 0.14f, z}, {0.052f, 0.045f, 0.032f});
    }
    return b.Build("MagnetIcon");
}

namespace {

// He faces -z, with the tail toward +z. The parts are separate shapes sunk into one another, so
// moving one can open a gap: the body's underside at about y = 0.041 sits inside the cloud, whose
// top is at about 0.068.
MeshHandle TikoMesh() {
    MeshBuilder b;
    const Color fur = H(0x8f6ad8), belly = H(0xf1e4ff), inner = H(0xff9ec8), dark = H(0x1d1530);
    const Color cloud = H(0xffffff), magnet = H(0xe8323c);
    // The cloud he rides: three puffs.
    b.SetColor(cloud).SetTransform(Place({0, 0.03f, 0}, {}, {1.0f, 0.45f, 0.8f}));
    b.Sphere({0, 0, 0}, 0.085f, 4, 8);
    b.Sphere({-0.08f, -0.005f, 0.01f}, 0.06f, 4, 8);
    b.Sphere({0.08f, -0.005f, -0.01f}, 0.06f, 4, 8);
    b.ResetTransform();
    // Body and head in one round shape, a pale belly, little feet.
    b.SetColor(fur).SetTransform(Place({0, 0.13f, 0}, {}, {1.0f, 1.05f, 0.95f}));
    b.Sphere({}, 0.085f, 6, 10);
    b.ResetTransform();
    b.SetColor(belly).SetTransform(Place({0, 0.115f, -0.055f}, {}, {1.0f, 1.1f, 0.5f}));
    b.Sphere({}, 0.055f, 4, 8);
    b.ResetTransform();
    for (float s : {-1.0f, 1.0f}) {
        b.SetColor(fur).Sphere({s * 0.04f, 0.062f, -0.02f}, 0.026f, 3, 6);
        // Tall ears, pink inside, leaning out.
        b.SetColor(fur).SetTransform(Place({s * 0.05f, 0.2f, 0}, {0, 0, -s * 18.0f}));
        b.Cylinder({}, 0.03f, 0.004f, 0.11f, 5);
        // The pink cone is thinner than the ear but set 0.012 forward, which brings it out through
        // the ear's front.
        b.SetColor(inner).SetTransform(Place({s * 0.05f, 0.205f, -0.012f}, {0, 0, -s * 18.0f}));
        b.Cylinder({}, 0.018f, 0.002f, 0.085f, 5);
        b.ResetTransform();
        // Big eyes: white, a dark pupil and a glint, looking ahead.
        b.SetColor(H(0xffffff)).Sphere({s * 0.033f, 0.15f, -0.07f}, 0.024f, 4, 8);
        // The pupil reaches z = -0.101 against -0.094 for the white, so it stands out by 0.007;
        // the glint must stay in front of it in turn.
        b.SetColor(dark).Sphere({s * 0.033f, 0.15f, -0.088f}, 0.013f, 3, 6);
        b.SetColor(H(0xffffff)).Sphere({s * 0.029f, 0.156f, -0.097f}, 0.004f, 2, 4);
        // Paws held out in front.
        b.SetColor(fur).Sphere({s * 0.06f, 0.1f, -0.07f}, 0.018f, 3, 6);
    }
    b.SetColor(inner).Sphere({0, 0.128f, -0.083f}, 0.008f, 2, 5);  // the nose
    // The curled tail behind him.
    b.SetColor(fur);
    // Five beads follow a spiral away from the body: z goes from 0.085 to 0.165 while the radius
    // shrinks from 0.02 to 0.012.
    for (int i = 0; i < 5; ++i) {
        float a = 0.9f * static_cast<float>(i);
        b.Sphere({0.02f * std::sin(a), 0.08f + 0.045f * static_cast<float>(i) / 4.0f + 0.02f * std::cos(a),
                  0.085f + 0.02f * static_cast<float>(i)},
                 0.02f - 0.002f * static_cast<float>(i), 3, 6);
    }
    // The little horseshoe magnet between his paws, poles forward.
    b.SetColor(magnet).Box({0, 0.1f, -0.095f}, {0.09f, 0.022f, 0.02f});
    for (float s : {-1.0f, 1.0f}) {
        b.SetColor(magnet).Box({s * 0.035f, 0.1f, -0.115f}, {0.02f, 0.022f, 0.04f});
        b.SetColor(H(0xf2f2f2)).Box({s * 0.035f, 0.1f, -0.14f}, {0.021f, 0.023f, 0.012f});
    }
    return b.Build("Tiko");
}

MeshHandle FlameMesh() {
    MeshBuilder b;
    // The cone is built along +y, and the turn lays it along -z with its wide end at the origin,
    // so a thruster's position is where the flame leaves the nozzle.
    b.SetColor(H(0xffffff)).SetTransform(Place({}, {-90, 0, 0}));
    b.Cylinder({}, 0.016f, 0.0f, 0.05f, 6);
    return b.Build("ThrusterFlame");
}

}  // namespace

GameObject* BuildTikoModel(Transform* parent) {
    static const MeshHandle mesh = TikoMesh();
    // Without a parent the group goes into the current world, so one must be set by then.
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* grp = w->CreateObject("TikoAnimGRP", parent);
    detail::AddPart(grp->transform(), "Tiko", mesh, detail::GetAssets().baked, Vector3::zero());
    return grp;
}

GameObject* AddThruster(Transform* parent, Vector3 position, float size) {
    static const MeshHandle flame = FlameMesh();
    static const MaterialHandle blue = Flame("ThrusterBlue", H(0x3fc8ff));
    static const MaterialHandle red = Flame("ThrusterRed", H(0xff3a22));
    // Starts blue; `size` scales the flame evenly about its wide end, so at 2 it is 0.1 long.
    GameObject* f = detail::AddPart(parent, "Thruster", flame, blue, position, Vector3::one() * size);
    auto* tc = f->AddComponent<ThrusterControl>();
    // The control gets the renderer of this one flame, so changing its material leaves other
    // flames sharing the mesh as they are.
    tc->flame = f->GetComponent<MeshRenderer>();
    tc->blue = blue;
    tc->red = red;
    return f;
}

void AddBoardThrusters(Transform* heroLook) {
    for (float x : {-0.035f, 0.035f})
        AddThruster(heroLook, {x, 0.06f, -0.115f});
}

}  // namespace bexo::look
