// The car bodies, built in the car's own box: x from -W/2 to W/2, y from 0 to H, z from -L/2 (rear) to
// L/2 (front). Paint, glass, tyres and trim are vertex colours of one mesh; the lamps are a second mesh
// drawn with the glowing material, so they read in fog and at night.
#include "content/look/car_look.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/look/look_assets.h"
#include "engine/scene/world.h"

namespace bexo::look {

namespace {

using content::CarBody;

Color Rgb(uint32_t rgb) {
    return Color::Hex(rgb);
}

const Color kGlass = Rgb(0x2c3b50);
const Color kTyre = Rgb(0x1c1e21);
const Color kHub = Rgb(0x9aa0a8);
const Color kTrim = Rgb(0x3a3e44);
const Color kHeadLamp = Rgb(0xfff1c4);
const Color kTailLamp = Rgb(0xff2a2a);
const Color kAmber = Rgb(0xffb020);

// Faces a player never sees: the underside.
constexpr uint8_t kNoFloor = BoxFaces::All & ~BoxFaces::NegY;

/// The car's box and the two meshes being built in it.
struct Car {
    float W, H, L;
    Color paint;
    MeshBuilder body, lamps;

    /// A box from its extents in the car's box.
    void Slab(MeshBuilder& b, Color c, float x0, float x1, float y0, float y1, float z0, float z1,
              uint8_t faces = kNoFloor) {
        b.SetColor(c).Box({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f}, {x1 - x0, y1 - y0, z1 - z0},
                          faces);
    }
    /// A slab across the middle of the car, `w` wide.
    void Across(MeshBuilder& b, Color c, float w, float y0, float y1, float z0, float z1,
                uint8_t faces = kNoFloor) {
        Slab(b, c, -w * 0.5f, w * 0.5f, y0, y1, z0, z1, faces);
    }

    /// Four (or six, with a second rear axle) wheels of radius r at the given axle positions.
    void Wheels(float r, float zFront, float zRear, float zRear2 = 1e9f) {
        const float tw = std::clamp(0.16f * W, 0.08f, 0.2f);
        for (float z : {zFront, zRear, zRear2}) {
            if (z > 1e8f) continue;
            for (float side : {-1.0f, 1.0f}) {
                float x = side * (W * 0.5f - tw * 0.5f);
                body.SetTransform(Matrix4x4::TRS({x, r, z}, Quaternion::Euler(0, 0, 90), Vector3::one()));
                body.SetColor(kTyre).Cylinder({0, -tw * 0.5f, 0}, r, r, tw, 8);
                body.SetColor(kHub).Cylinder({0, -tw * 0.52f, 0}, r * 0.45f, r * 0.45f, tw * 1.04f, 6);
            }
        }
        body.ResetTransform();
    }

    /// A pair of lamps on the front (facing +z) or the rear face at z, height y0..y1.
    void LampPair(float z, float y0, float y1, float spread, float size, Color c) {
        const float d = 0.015f;
        for (float side : {-1.0f, 1.0f}) {
            float x = side * spread;
            Slab(lamps, c, x - size * 0.5f, x + size * 0.5f, y0, y1, z - d, z + d, BoxFaces::All);
        }
    }

    /// A windscreen leaning back from the front edge at z0 up to the cabin face at z1 (z1 < z0 for a
    /// front screen, z1 > z0 for a rear one), from height y0 to y1.
    void Screen(float w, float y0, float y1, float z0, float z1) {
        float len = std::fabs(z1 - z0);
        y0 += 0.004f;  // clear of the body it leans on, whose top lies in the same plane
        float yaw = z1 < z0 ? 180.0f : 0.0f;  // the ramp rises toward +z: turn it to rise toward the cabin
        body.SetTransform(Matrix4x4::TRS({0, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f},
                                         Quaternion::Euler(0, yaw, 0), Vector3::one()));
        body.SetColor(kGlass).Wedge({}, {w, y1 - y0, len});
        body.ResetTransform();
    }

    /// Bumpers at both ends.
    void Bumpers(float y0, float y1) {
        const float t = std::min(0.05f, 0.03f * L);
        Across(body, kTrim, W * 0.98f, y0, y1, L * 0.5f - t, L * 0.5f + 0.01f);
        Across(body, kTrim, W * 0.98f, y0, y1, -L * 0.5f - 0.01f, -L * 0.5f + t);
    }
};

// A saloon: long bonnet, cabin in the middle, a boot behind.
void Sedan(Car& c) {
    const float W = c.W, H = c.H, L = c.L, r = std::clamp(0.2f * H, 0.1f, 0.22f);
    c.Wheels(r, L * 0.31f, -L * 0.31f);
    c.Across(c.body, c.paint, W * 0.96f, r * 0.6f, H * 0.55f, -L * 0.49f, L * 0.49f);
    c.Across(c.body, kGlass, W * 0.8f, H * 0.55f, H * 0.92f, -L * 0.2f, L * 0.1f);
    c.Screen(W * 0.8f, H * 0.55f, H * 0.92f, L * 0.26f, L * 0.1f);
    c.Screen(W * 0.8f, H * 0.55f, H * 0.92f, -L * 0.33f, -L * 0.2f);
    c.Across(c.body, c.paint, W * 0.8f, H * 0.92f, H, -L * 0.22f, L * 0.11f);
    c.Bumpers(r * 0.7f, r * 0.7f + 0.09f * H);
    c.LampPair(L * 0.495f, H * 0.38f, H * 0.47f, W * 0.33f, W * 0.18f, kHeadLamp);
    c.LampPair(-L * 0.495f, H * 0.4f, H * 0.5f, W * 0.35f, W * 0.16f, kTailLamp);
}

// A hatchback: short bonnet, the cabin runs to a near-upright tail.
void Hatchback(Car& c) {
    const float W = c.W, H = c.H, L = c.L, r = std::clamp(0.2f * H, 0.1f, 0.22f);
    c.Wheels(r, L * 0.3f, -L * 0.32f);
    c.Across(c.body, c.paint, W * 0.96f, r * 0.6f, H * 0.56f, -L * 0.49f, L * 0.49f);
    c.Across(c.body, kGlass, W * 0.82f, H * 0.56f, H * 0.93f, -L * 0.46f, L * 0.08f);
    c.Screen(W * 0.82f, H * 0.56f, H * 0.93f, L * 0.3f, L * 0.08f);
    c.Across(c.body, c.paint, W * 0.82f, H * 0.93f, H, -L * 0.47f, L * 0.09f);
    c.Across(c.body, kTrim, W * 0.84f, H * 0.86f, H * 0.93f, -L * 0.485f, -L * 0.46f);  // the tailgate's lip
    c.Bumpers(r * 0.7f, r * 0.7f + 0.1f * H);
    c.LampPair(L * 0.495f, H * 0.38f, H * 0.48f, W * 0.32f, W * 0.2f, kHeadLamp);
    c.LampPair(-L * 0.495f, H * 0.42f, H * 0.54f, W * 0.36f, W * 0.14f, kTailLamp);
}

// A coupe: low and long, a short glasshouse well back, a spoiler on the boot.
void Coupe(Car& c) {
    const float W = c.W, H = c.H, L = c.L, r = std::clamp(0.22f * H, 0.1f, 0.22f);
    c.Wheels(r, L * 0.32f, -L * 0.3f);
    c.Across(c.body, c.paint, W * 0.96f, r * 0.55f, H * 0.5f, -L * 0.49f, L * 0.49f);
    c.Across(c.body, kGlass, W * 0.74f, H * 0.5f, H * 0.9f, -L * 0.18f, L * 0.02f);
    c.Screen(W * 0.74f, H * 0.5f, H * 0.9f, L * 0.24f, L * 0.02f);
    c.Screen(W * 0.74f, H * 0.5f, H * 0.9f, -L * 0.36f, -L * 0.18f);
    c.Across(c.body, c.paint, W * 0.74f, H * 0.9f, H * 0.98f, -L * 0.19f, L * 0.03f);
    // The spoiler: a wing on two stalks over the boot.
    c.Across(c.body, kTrim, W * 0.9f, H * 0.62f, H * 0.68f, -L * 0.49f, -L * 0.42f, BoxFaces::All);
    for (float side : {-1.0f, 1.0f})
        c.Slab(c.body, kTrim, side * W * 0.3f - 0.02f, side * W * 0.3f + 0.02f, H * 0.5f, H * 0.62f,
               -L * 0.46f, -L * 0.44f);
    // A racing stripe over bonnet and roof.
    c.Across(c.body, Color::white(), W * 0.16f, H * 0.5f, H * 0.505f, L * 0.02f, L * 0.49f);
    c.Bumpers(r * 0.6f, r * 0.6f + 0.1f * H);
    c.LampPair(L * 0.495f, H * 0.33f, H * 0.41f, W * 0.34f, W * 0.2f, kHeadLamp);
    c.LampPair(-L * 0.495f, H * 0.34f, H * 0.44f, W * 0.34f, W * 0.2f, kTailLamp);
}

// A delivery van: a tall box with a short nose, a raked screen and a band along its flanks.
void Van(Car& c) {
    const float W = c.W, H = c.H, L = c.L, r = std::clamp(0.15f * H, 0.1f, 0.2f);
    const float nose = L * 0.3f;
    c.Wheels(r, L * 0.36f, -L * 0.3f);
    c.Across(c.body, c.paint, W * 0.96f, r * 0.6f, H, -L * 0.49f, nose);
    c.Across(c.body, c.paint, W * 0.96f, r * 0.6f, H * 0.48f, nose, L * 0.49f);
    c.Screen(W * 0.9f, H * 0.48f, H * 0.88f, L * 0.44f, nose);
    c.Across(c.body, kTrim, W * 0.97f, H * 0.38f, H * 0.44f, -L * 0.49f, L * 0.49f);  // rubbing strip
    for (float side : {-1.0f, 1.0f}) {
        float x = side * W * 0.48f;
        c.Slab(c.body, kGlass, x - 0.01f, x + 0.01f, H * 0.56f, H * 0.86f, L * 0.08f, nose - 0.02f);
    }
    // The split of the rear doors, and their windows.
    c.Slab(c.body, kTrim, -0.01f, 0.01f, r, H * 0.95f, -L * 0.5f, -L * 0.49f, BoxFaces::NegZ);
    for (float side : {-1.0f, 1.0f})
        c.Slab(c.body, kGlass, side * W * 0.06f, side * W * 0.36f, H * 0.62f, H * 0.86f, -L * 0.5f - 0.005f,
               -L * 0.49f, BoxFaces::NegZ);
    c.Bumpers(r * 0.7f, r * 0.7f + 0.08f * H);
    c.LampPair(L * 0.495f, H * 0.3f, H * 0.38f, W * 0.34f, W * 0.18f, kHeadLamp);
    c.LampPair(-L * 0.495f, H * 0.22f, H * 0.4f, W * 0.44f, W * 0.08f, kTailLamp);
}

// A lorry: a painted cab in front of a tall grey box on a dark chassis, two axles behind.
void Lorry(Car& c) {
    const float W = c.W, H = c.H, L = c.L, r = std::clamp(0.15f * H, 0.1f, 0.22f);
    const float cabRear = L * 0.22f;
    c.Wheels(r, L * 0.38f, -L * 0.26f, -L * 0.38f);
    c.Across(c.body, kTrim, W * 0.78f, r * 0.5f, H * 0.24f, -L * 0.48f, cabRear);  // chassis
    c.Across(c.body, c.paint, W * 0.94f, r * 0.6f, H * 0.78f, cabRear + 0.03f, L * 0.49f);
    c.Across(c.body, kGlass, W * 0.86f, H * 0.46f, H * 0.72f, L * 0.49f, L * 0.495f, BoxFaces::PosZ);
    c.Screen(W * 0.86f, H * 0.78f, H * 0.88f, L * 0.44f, cabRear + 0.03f);  // roof deflector
    const Color box = Rgb(0xdcdfe2);
    c.Across(c.body, box, W, H * 0.24f, H, -L * 0.5f, cabRear);
    for (float side : {-1.0f, 1.0f}) {
        float x = side * W * 0.5f;
        c.Slab(c.body, c.paint, x - 0.012f, x + 0.012f, H * 0.5f, H * 0.66f, -L * 0.48f, cabRear - 0.04f);
    }
    // The rear doors: their split, hinges and lock bars, a band of paint across them.
    const float back = -L * 0.5f - 0.006f;
    c.Slab(c.body, kTrim, -0.012f, 0.012f, H * 0.26f, H * 0.97f, back, -L * 0.49f, BoxFaces::NegZ);
    for (float side : {-1.0f, 1.0f}) {
        c.Slab(c.body, kTrim, side * W * 0.2f - 0.01f, side * W * 0.2f + 0.01f, H * 0.3f, H * 0.92f, back,
               -L * 0.49f, BoxFaces::NegZ);
        for (float y : {H * 0.4f, H * 0.82f})
            c.Slab(c.body, kTrim, side * W * 0.47f - 0.04f, side * W * 0.47f, y, y + 0.04f, back, -L * 0.49f,
                   BoxFaces::NegZ);
    }
    c.Across(c.body, c.paint, W * 0.9f, H * 0.9f, H * 0.95f, back - 0.002f, -L * 0.49f, BoxFaces::NegZ);
    c.Bumpers(r * 0.6f, r * 0.6f + 0.07f * H);
    c.LampPair(L * 0.495f, H * 0.26f, H * 0.33f, W * 0.36f, W * 0.16f, kHeadLamp);
    c.LampPair(-L * 0.5f, H * 0.26f, H * 0.34f, W * 0.4f, W * 0.12f, kTailLamp);
}

// A city bus: long and tall, a band of windows all round, a lit sign over the screen.
void Bus(Car& c) {
    const float W = c.W, H = c.H, L = c.L, r = std::clamp(0.12f * H, 0.1f, 0.22f);
    c.Wheels(r, L * 0.32f, -L * 0.3f);
    c.Across(c.body, c.paint, W * 0.98f, r * 0.55f, H * 0.5f, -L * 0.49f, L * 0.49f);
    c.Across(c.body, kGlass, W * 0.96f, H * 0.5f, H * 0.84f, -L * 0.48f, L * 0.48f);
    c.Across(c.body, c.paint, W * 0.98f, H * 0.84f, H * 0.97f, -L * 0.49f, L * 0.49f);
    c.Across(c.body, Rgb(0xeeeeee), W * 0.9f, H * 0.97f, H, -L * 0.45f, L * 0.45f);  // the roof
    // Pillars between the side windows.
    for (float z = -L * 0.42f; z < L * 0.42f; z += 0.62f)
        c.Across(c.body, c.paint, W * 0.98f, H * 0.5f, H * 0.84f, z - 0.03f, z + 0.03f,
                 BoxFaces::NegX | BoxFaces::PosX);
    c.Across(c.body, Color::white(), W * 0.985f, H * 0.3f, H * 0.34f, -L * 0.49f, L * 0.49f,
             BoxFaces::NegX | BoxFaces::PosX);  // a stripe along the flanks
    c.Bumpers(r * 0.6f, r * 0.6f + 0.06f * H);
    c.Across(c.lamps, kAmber, W * 0.6f, H * 0.86f, H * 0.94f, L * 0.49f, L * 0.5f, BoxFaces::PosZ);
    c.LampPair(L * 0.495f, H * 0.2f, H * 0.26f, W * 0.38f, W * 0.14f, kHeadLamp);
    c.LampPair(-L * 0.495f, H * 0.2f, H * 0.3f, W * 0.42f, W * 0.1f, kTailLamp);
}

// A roadworks barrier: two striped boards on posts with feet, a warning lamp on top.
void Barrier(Car& c) {
    const float W = c.W, H = c.H, L = c.L;
    const float postX = W * 0.42f, board = std::min(0.07f, L * 0.3f);
    for (float side : {-1.0f, 1.0f}) {
        float x = side * postX;
        c.Slab(c.body, kTrim, x - W * 0.06f, x + W * 0.06f, 0.0f, 0.06f, -L * 0.5f, L * 0.5f);
        c.Slab(c.body, Rgb(0xb7bcc2), x - 0.025f, x + 0.025f, 0.06f, H * 0.9f, -0.025f, 0.025f);
    }
    const int kStripes = 7;
    for (int band = 0; band < 2; ++band) {
        float y0 = band == 0 ? H * 0.52f : H * 0.2f, y1 = band == 0 ? H * 0.86f : H * 0.42f;
        for (int i = 0; i < kStripes; ++i) {
            float x0 = -W * 0.5f + W * static_cast<float>(i) / kStripes;
            float x1 = x0 + W / kStripes;
            bool painted = (i + band) % 2 == 0;
            c.Slab(c.body, painted ? c.paint : Color::white(), x0, x1, y0, y1, -board * 0.5f, board * 0.5f,
                   BoxFaces::All);
        }
    }
    for (float side : {-1.0f, 1.0f})
        c.Slab(c.lamps, kAmber, side * postX - 0.04f, side * postX + 0.04f, H * 0.9f, H, -0.04f, 0.04f,
               BoxFaces::All);
}

}  // namespace

std::shared_ptr<Material> WreckMaterial() {
    static const MaterialHandle charred = [] {
        auto m = std::make_shared<Material>("Wreck");
        m->SetColor(Color(0.3f, 0.27f, 0.25f, 1.0f));
        return m;
    }();
    return charred;
}

GameObject* BuildCarLook(Transform* body, const content::CarDesign& design) {
    const detail::Assets& a = detail::GetAssets();
    World* w = body ? body->gameObject()->world() : World::current();
    GameObject* look = w->CreateObject("CarLook", body);
    Car c{design.size.x, design.size.y, design.size.z, design.color, {}, {}};
    switch (design.body) {
        case CarBody::Sedan:
            Sedan(c);
            break;
        case CarBody::Hatchback:
            Hatchback(c);
            break;
        case CarBody::Coupe:
            Coupe(c);
            break;
        case CarBody::Van:
            Van(c);
            break;
        case CarBody::Lorry:
            Lorry(c);
            break;
        case CarBody::Bus:
            Bus(c);
            break;
        case CarBody::Barrier:
            Barrier(c);
            break;
    }
    detail::AddPart(look->transform(), "Paint", c.body.Build(design.name + "Paint"), a.baked,
                    Vector3::zero());
    if (c.lamps.vertexCount() > 0)
        detail::AddPart(look->transform(), "Lamps", c.lamps.Build(design.name + "Lamps"), a.glow,
                        Vector3::zero());
    return look;
}

}  // namespace bexo::look
