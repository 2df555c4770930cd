// Outfit and skin models: the hero in one of several suits and headgears on one of several boards or
// hover craft. Each design's meshes are made the first time it is asked for and shared from then on,
// and so is its thumbnail, drawn from the model's own meshes.
#include "content/look/outfit_look.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "content/hero.h"
#include "content/look/boost_look.h"
#include "content/look/look.h"
#include "content/look/look_assets.h"
#include "engine/anim/animator.h"
#include "engine/render/mesh_picture.h"
#include "engine/scene/world.h"
#include "game/player/accessory_control.h"
#include "game/player/vehicle_parent.h"

namespace bexo::look {

namespace {

using detail::AddPart;
using detail::H;
using detail::Place;

// ---- the designs ------------------------------------------------------------------------------------

enum class Headgear : uint8_t { Crest, Goggles, Antenna, Horns, Cap };
// Picks the branch in NeckMesh. Whichever is chosen, BuildModel hangs the result on the part named
// "Scarf", a collar included.
enum class Neck : uint8_t { Scarf, LongScarf, Collar };

// Colours are 0xRRGGBB numbers that go through H() while the meshes are built, so they end up as
// vertex colours. The designs fill this struct by position, so a field added or moved here shifts
// the values in both tables.
struct HeroStyle {
    uint32_t suit, trim, boots, belt;
    // Zero doubles as the "no jacket" mark, so a pure black jacket can't be asked for; a near
    // black such as 0x202228 works.
    uint32_t jacket;  // 0: none
    Headgear head;
    // What these three paint depends on the headgear: crest is the ridge on Crest, the strap on
    // Goggles, the aerial's tip on Antenna, the horns on Horns and the peak on Cap.
    uint32_t helmet, visor, crest;
    Neck neck;
    uint32_t scarf;
};

// Each value has its own case in RideMesh, which also sets where the thruster flames sit, so a new
// ride needs a case there.
enum class Ride : uint8_t {
    Skate,       // the hero's own hover board with kicked ends
    FlameSkate,  // the same with flames painted on the deck
    Arrow,       // a pointed board with side fins
    Disc,        // a round board with a tail fin and one big thruster
    Longboard,   // a long narrow board with three glow pads
    Wheels,      // a skateboard on wheels and trucks
    Spoiler,     // a board with a rear wing on posts
    SideBoost,   // a board with a booster along each side
    Pods,        // hover craft: a hull, a windscreen, two engine pods
    Catamaran,   // hover craft: two pontoons, a deck between, tall tail fins
    Delta,       // hover craft: a delta wing with wingtip fins and three thrusters
    Jet,         // hover craft: a long nose, swept wings, a tail fin and four thrusters
};

// The first three colours go into the lit body mesh and glow into a separate mesh with its own
// material. Accent has no fixed place: it is the stripe on Skate, the wheels on Wheels and the
// wing on Spoiler.
struct RideStyle {
    Ride ride;
    uint32_t deck, under, accent, glow;
};

// The name is the key that Build searches for and also the name of the finished model's root
// object.
struct Design {
    std::string_view name;
    HeroStyle hero;
    RideStyle ride;
};

// Shared by the first entry of both tables, which stand for the same hero.
constexpr HeroStyle kHero{0x2a6fdb, 0xf5f5f5, 0x22252b, 0xffc93c,    0,       Headgear::Crest,
                          0xe8352e, 0x1c2330, 0xffffff, Neck::Scarf, 0xffd23c};

// The catalogue in store order (the first is the free default, the hero as he always looked), then the
// skins (the first worn by default, the same hero).
constexpr std::array<Design, 12> kOutfitDesigns = {{
    {"RedBexoSkate", kHero, {Ride::Skate, 0xff8a1e, 0x30343c, 0xffd23c, 0x40e8ff}},
    {"BlueBexoSkate",
     {0x1fa6a0, 0xf5f5f5, 0x5a3a22, 0xf5f5f5, 0, Headgear::Goggles, 0x8a5a32, 0x7fe0ff, 0xd04030,
      Neck::LongScarf, 0xe8352e},
     {Ride::Arrow, 0x2d7bf0, 0x1c2a44, 0xf5f5f5, 0x58f0ff}},
    {"PurpleBexoSkate",
     {0x7b3fc4, 0xffe14d, 0x2a2030, 0xffe14d, 0xffc21e, Headgear::Horns, 0x6a2fb0, 0x1c2330, 0xfff4d8,
      Neck::Collar, 0x4a2480},
     {Ride::Disc, 0x9b4de0, 0x2a1d3a, 0xffd23c, 0xff6ef0}},
    {"RedBexoCraft",
     {0x4c6b3a, 0xe8d8b0, 0x3a2a1c, 0xc8a060, 0x7a4a2a, Headgear::Goggles, 0x6b4226, 0x9fe8ff, 0xc8a060,
      Neck::LongScarf, 0xf5f5f5},
     {Ride::Pods, 0xd8342c, 0x2a2d34, 0xf2f2f2, 0xffa040}},
    {"BlueBexoCraft",
     {0xf2f4f8, 0x2a6fdb, 0x2a3440, 0x2a6fdb, 0, Headgear::Antenna, 0xf5f7fa, 0x203a70, 0x58f0ff,
      Neck::Collar, 0x2a6fdb},
     {Ride::Catamaran, 0x2a6fdb, 0xdfe6ee, 0xf5f5f5, 0x58f0ff}},
    {"PurpleBexoCraft",
     {0x24202c, 0xff4ed8, 0x141218, 0xff4ed8, 0x5a2a90, Headgear::Cap, 0x8a3ee0, 0x1c2330, 0xff4ed8,
      Neck::Scarf, 0xff4ed8},
     {Ride::Delta, 0x6a34c8, 0x221a30, 0xff4ed8, 0xff6ef0}},
    {"SpecialBexoCraft",
     {0xf5f2ea, 0xffc93c, 0x8a6a20, 0xe8352e, 0, Headgear::Crest, 0xffc93c, 0x1c2330, 0xe8352e,
      Neck::LongScarf, 0xe8352e},
     {Ride::Jet, 0xffc93c, 0xf5f2ea, 0xe8352e, 0xfff0a0}},
    {"VBRedSkate01_New_A",
     {0xd02a28, 0xffd23c, 0x1a1a1e, 0x1a1a1e, 0x202228, Headgear::Cap, 0xd02a28, 0x1c2330, 0xffd23c,
      Neck::Collar, 0x202228},
     {Ride::FlameSkate, 0xd8241e, 0x1a1a1e, 0xff8a1e, 0xff7a30}},
    {"VBRedSkate01_New_B",
     {0x2a6fdb, 0xf5f5f5, 0x22252b, 0xffc93c, 0, Headgear::Crest, 0xe8352e, 0x1c2330, 0xffffff,
      Neck::LongScarf, 0xff8a1e},
     {Ride::Longboard, 0xc82a2a, 0x30343c, 0xf5f5f5, 0x40e8ff}},
    {"VBRedSkate01_New_C",
     {0xf08a24, 0x2a2a2e, 0xf5f5f5, 0x2a2a2e, 0, Headgear::Cap, 0x2a6fdb, 0x1c2330, 0xf5f5f5, Neck::Collar,
      0x2a2a2e},
     {Ride::Wheels, 0xd8302a, 0x40444c, 0xf5f5f5, 0xf5f5f5}},
    {"VBRedSkate01_New_D",
     {0x2a6fdb, 0xf5f5f5, 0x22252b, 0xffc93c, 0x303440, Headgear::Goggles, 0xe8352e, 0xffd23c, 0xffffff,
      Neck::Scarf, 0xffd23c},
     {Ride::Spoiler, 0xe02c24, 0x202228, 0x202228, 0x40e8ff}},
    {"VBRedSkate01_New_E",
     {0x8a8f98, 0xe8352e, 0x22252b, 0xe8352e, 0xd02a28, Headgear::Antenna, 0xdfe3ea, 0x1c2330, 0xff4030,
      Neck::Collar, 0xd02a28},
     {Ride::SideBoost, 0xc8242a, 0x30343c, 0xdfe3ea, 0xff5030}},
}};

// SkinIds hands the names out in this order, and the first entry has a special role: MakeMeshes
// gives it the hero's shared meshes, and Build falls back to it for an unknown name.
constexpr std::array<Design, 6> kSkinDesigns = {{
    {"Skate01", kHero, {Ride::Skate, 0xff8a1e, 0x30343c, 0xffd23c, 0x40e8ff}},
    {"Skate02",
     {0x3f9a3a, 0xf5f5f5, 0x3a2a1c, 0xf5f5f5, 0, Headgear::Cap, 0xf5f5f5, 0x1c2330, 0x3f9a3a, Neck::LongScarf,
      0xffd23c},
     {Ride::Skate, 0x46b83c, 0x20301c, 0xf5f5f5, 0xb0ff60}},
    {"Skate03",
     {0x1e1e24, 0xe8352e, 0x101014, 0xe8352e, 0x2a2a32, Headgear::Horns, 0x2a2a32, 0xe8352e, 0xf5f5f5,
      Neck::LongScarf, 0xe8352e},
     {Ride::Arrow, 0x24242a, 0x101014, 0xe8352e, 0xff4030}},
    {"Craft01",
     {0xf08a24, 0xf5f5f5, 0x3a2a1c, 0xf5f5f5, 0, Headgear::Goggles, 0x8a5a32, 0x7fe0ff, 0xf5f5f5, Neck::Scarf,
      0xf5f5f5},
     {Ride::Catamaran, 0xf5f5f5, 0xf08a24, 0xf08a24, 0xffc060}},
    {"Craft02",
     {0x2a4a8a, 0x9fd8ff, 0x1a2030, 0x9fd8ff, 0x3a5aa0, Headgear::Antenna, 0xc8d0dc, 0x1c2330, 0x9fd8ff,
      Neck::Collar, 0x2a4a8a},
     {Ride::Pods, 0xb8c2d0, 0x2a3444, 0x2a6fdb, 0x58f0ff}},
    {"Craft03",
     {0x34483a, 0x7cff5a, 0x141a16, 0x7cff5a, 0, Headgear::Crest, 0x4a6a50, 0x7cff5a, 0x7cff5a, Neck::Scarf,
      0x7cff5a},
     {Ride::Delta, 0x2e8a3a, 0x141c16, 0x7cff5a, 0x9cff60}},
}};

// ---- shape helpers ----------------------------------------------------------------------------------

// A triangle whose outside is the side `out` points to.
void Tri(MeshBuilder& b, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 out) {
    // The cross product gives the face's normal for the order p0, p1, p2; if it points away from
    // `out`, two corners are swapped. For (0,0,0), (0,0,1), (1,0,0) the normal is (0,1,0), so with
    // `out` up the order stays. Callers can therefore list corners in either direction, which the
    // mirrored left and right shapes rely on.
    if (Vector3::Dot(Vector3::Cross(p1 - p0, p2 - p0), out) < 0.0f)
        b.Triangle(p0, p2, p1);
    else
        b.Triangle(p0, p1, p2);
}

// A flat slab from y0 to y1 over a convex outline in the x-z plane (x, z pairs, in order round it).
void Slab(MeshBuilder& b, const std::vector<Vector2>& outline, float y0, float y1) {
    // The average of the corners lies inside a convex outline. Both the fan of top and bottom
    // triangles and the test for the outward side depend on that, so a concave shape has to be
    // made from several slabs.
    Vector2 c{0, 0};
    for (Vector2 p : outline)
        c = c + p;
    c = c * (1.0f / static_cast<float>(outline.size()));
    const Vector3 upC{c.x, y1, c.y}, downC{c.x, y0, c.y};
    // Every edge adds four triangles: one on the top, one on the bottom and two for the wall. The
    // seven corners of the Arrow deck make 28.
    for (size_t i = 0; i < outline.size(); ++i) {
        // The remainder joins the last corner back to the first, so the outline must not repeat
        // its first point at the end. The y of a Vector2 is the z of the model here.
        const Vector2 p = outline[i], q = outline[(i + 1) % outline.size()];
        const Vector3 p0{p.x, y0, p.y}, p1{p.x, y1, p.y}, q0{q.x, y0, q.y}, q1{q.x, y1, q.y};
        Tri(b, upC, p1, q1, Vector3::up());
        Tri(b, downC, p0, q0, Vector3::down());
        // From the centre to the middle of the edge is outward on a convex shape. It need not be
        // square to the wall, because Tri uses just the sign.
        const Vector2 mid = (p + q) * 0.5f - c;
        const Vector3 out{mid.x, 0.0f, mid.y};
        Tri(b, p0, q0, q1, out);
        Tri(b, p0, q1, p1, out);
    }
}

// An ellipse of `n` points round (cx, cz).
std::vector<Vector2> Ellipse(float cx, float cz, float rx, float rz, int n) {
    // Starts at the +z end and turns towards +x: with n = 16 the step is 22.5 degrees and point 4
    // is (cx + rx, cz). The starting point is not repeated, as Slab closes the outline itself.
    std::vector<Vector2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({cx + rx * std::sin(a), cz + rz * std::cos(a)});
    }
    return pts;
}

// A thin triangular fin through a, c and tip, `thick` across.
void Fin(MeshBuilder& b, Vector3 a, Vector3 c, Vector3 tip, float thick) {
    // Half the thickness along the triangle's normal, so a fin 0.008 thick has its faces 0.004 to
    // each side of the given corners. The three corners must not lie on one line, or the cross
    // product is zero and there is no direction to thicken in.
    Vector3 n = Vector3::Cross(c - a, tip - a).normalized() * (thick * 0.5f);
    const Vector3 pa = a + n, pc = c + n, pt = tip + n, ma = a - n, mc = c - n, mt = tip - n;
    Tri(b, pa, pc, pt, n);
    Tri(b, ma, mc, mt, n * -1.0f);
    const Vector3 centre = (a + c + tip) * (1.0f / 3.0f);
    // Closes the rim between the two faces along one edge, as two triangles sharing the diagonal
    // p0 to m1. Outward is from the fin's centre to the middle of that edge.
    auto side = [&](Vector3 p0, Vector3 p1, Vector3 m0, Vector3 m1, Vector3 mid) {
        const Vector3 out = mid - centre;
        Tri(b, p0, p1, m1, out);
        Tri(b, p0, m1, m0, out);
    };
    side(pa, pc, ma, mc, (a + c) * 0.5f);
    side(pc, pt, mc, mt, (c + tip) * 0.5f);
    side(pt, pa, mt, ma, (tip + a) * 0.5f);
}

// A tube along z from z0 to z1 at (x, y), closed at both ends.
void TubeZ(MeshBuilder& b, float x, float y, float z0, float z1, float radius, int segments) {
    // The builder's cylinder rises along y from its base; a turn of 90 degrees about x lays it
    // along +z, with the base at z0. The length is z1 - z0, so z1 has to be the larger.
    b.SetTransform(Place({x, y, z0}, {90, 0, 0})).Cylinder({}, radius, radius, z1 - z0, segments);
    // The transform stays on the builder until it is reset, so without this the caller's next
    // shape would be turned and moved along with the tube.
    b.ResetTransform();
}

// A cone along z from its base at z0 to its point at z1.
void ConeZ(MeshBuilder& b, float x, float y, float z0, float z1, float radius, int segments) {
    // The same quarter turn as in TubeZ, with a far radius of zero for the point. Starting the
    // cone at the z1 and radius of a tube gives it a nose, as on the SideBoost boosters and the
    // engine pods.
    b.SetTransform(Place({x, y, z0}, {90, 0, 0})).Cylinder({}, radius, 0.0f, z1 - z0, segments, false);
    b.ResetTransform();
}

// ---- the hero ---------------------------------------------------------------------------------------

MeshHandle HeroBodyMesh(const HeroStyle& s) {
    // Suit, boots, belt, jacket and gloves go into one mesh with their colours in the vertices, so
    // the whole body is a single part with a single material. The hero faces +z.
    MeshBuilder b;
    const Color suit = H(s.suit), trim = H(s.trim), boots = H(s.boots), belt = H(s.belt);
    for (float x : {-0.038f, 0.038f}) {
        // The soles end at 0.088 - 0.015 = 0.073, just above the 0.072 at which the rides have
        // their standing surface. Moving either height leaves him floating or sunk in.
        b.SetColor(boots).Box({x, 0.088f, 0.008f}, {0.046f, 0.03f, 0.075f});
        b.SetColor(suit).SetTransform(Place({x, 0.135f, 0}, {-8, 0, x > 0 ? -6.0f : 6.0f}));
        b.Capsule({}, 0.022f, 0.09f, 6, 1);
        b.ResetTransform();
    }
    b.SetColor(belt).Box({0, 0.183f, 0}, {0.1f, 0.016f, 0.06f});
    b.SetColor(suit).SetTransform(Place({0, 0.225f, 0.004f}, {8, 0, 0})).Capsule({}, 0.046f, 0.1f, 7, 2);
    // The torso beneath is still built, and the jacket is laid over it.
    if (s.jacket) {
        // A short jacket over the chest with a tail down the back.
        b.SetColor(H(s.jacket)).SetTransform(Place({0, 0.232f, 0.002f}, {8, 0, 0}));
        // The box is 0.1 deep about z = 0.002, so before its tilt the front is at 0.052. That
        // would bury the zip at its usual 0.042, hence the zip's move to 0.054 when there is a
        // jacket.
        b.Box({}, {0.104f, 0.072f, 0.1f});
        b.SetTransform(Place({0, 0.19f, -0.05f}, {-12, 0, 0})).Box({}, {0.098f, 0.05f, 0.014f});
    }
    // The zip down the front, on the jacket when he wears one.
    b.ResetTransform().SetColor(trim).Box({0, 0.235f, s.jacket ? 0.054f : 0.042f}, {0.03f, 0.06f, 0.012f});
    // Arms out for balance; the gloves in the trim colour.
    for (float side : {-1.0f, 1.0f}) {
        // Multiplying by `side` mirrors the arm. At 62 degrees its lower end points outward and
        // down, and the glove lies on that line: 0.048 from the arm's middle is 0.042 outward and
        // 0.023 down, giving 0.112 and 0.212.
        b.SetColor(s.jacket ? H(s.jacket) : suit)
            .SetTransform(Place({side * 0.07f, 0.235f, 0}, {0, 0, side * 62.0f}));
        b.Capsule({}, 0.017f, 0.085f, 6, 1);
        b.SetColor(trim).SetTransform(Place({side * 0.112f, 0.212f, 0}, {0, 0, 0})).Sphere({}, 0.019f, 3, 6);
        b.ResetTransform();
    }
    return b.Build("OutfitBody");
}

// Whatever belongs to the headgear goes into this one mesh, since BuildModel hands the single part
// made from it to AccessoryControl as the hat.
MeshHandle HelmetMesh(const HeroStyle& s) {
    MeshBuilder b;
    const Color shell = H(s.helmet), visor = H(s.visor), crest = H(s.crest);
    switch (s.head) {
        case Headgear::Crest:
            // The shell's front is at z = -0.012 + 0.046 = 0.034, and the visor box reaches from
            // 0.028 to 0.048, so it is rooted in the shell and stands out from it.
            b.SetColor(shell).Sphere({0, 0.318f, -0.012f}, 0.046f, 5, 8);
            b.SetColor(visor).Box({0, 0.305f, 0.038f}, {0.07f, 0.022f, 0.02f});
            b.SetColor(crest).Box({0, 0.362f, -0.012f}, {0.012f, 0.012f, 0.08f});
            break;
        case Headgear::Goggles:
            // A leather flying cap with ear flaps and round goggles pushed up on the forehead.
            b.SetColor(shell).Sphere({0, 0.318f, -0.01f}, 0.047f, 5, 8);
            for (float x : {-0.046f, 0.046f})
                b.Box({x, 0.292f, -0.004f}, {0.012f, 0.036f, 0.03f});
            // The strap's radius of 0.049 is a little more than the cap's 0.047, which keeps it
            // outside the cap's surface.
            b.SetColor(crest).Cylinder({0, 0.322f, -0.01f}, 0.049f, 0.049f, 0.012f, 10, false, false);
            for (float x : {-0.02f, 0.02f}) {
                b.SetColor(H(0x30343c)).SetTransform(Place({x, 0.336f, 0.036f}, {70, 0, 0}));
                b.Cylinder({}, 0.016f, 0.016f, 0.012f, 8);
                // The lens sits at the far end of its rim. Tilted by 70 degrees, the rim's axis is
                // (0, 0.34, 0.94), and the lens is moved by 0.0035 up and 0.0112 forward, about
                // 0.0117 along it. With its own 0.002 it ends at 0.0137, past the rim's 0.012, so
                // the lens colour shows. A change to the tilt or the rim's height needs a new
                // offset.
                b.SetColor(visor).SetTransform(Place({x, 0.3395f, 0.0472f}, {70, 0, 0}));
                b.Cylinder({}, 0.012f, 0.012f, 0.002f, 8);
                b.ResetTransform();
            }
            break;
        case Headgear::Antenna:
            // A round space helmet with a wide dark visor and an aerial with a bright tip.
            b.SetColor(shell).Sphere({0, 0.312f, -0.006f}, 0.054f, 5, 10);
            b.SetColor(visor).Box({0, 0.308f, 0.04f}, {0.082f, 0.04f, 0.026f});
            b.SetColor(H(0x5a606a)).Box({0.03f, 0.39f, -0.02f}, {0.006f, 0.07f, 0.006f});
            // The aerial spans 0.355 to 0.425, from about the shell's surface upwards, and this
            // ball at 0.428 covers its upper end.
            b.SetColor(crest).Sphere({0.03f, 0.428f, -0.02f}, 0.011f, 3, 6);
            break;
        case Headgear::Horns:
            b.SetColor(shell).Sphere({0, 0.318f, -0.012f}, 0.048f, 5, 8);
            b.SetColor(visor).Box({0, 0.304f, 0.039f}, {0.074f, 0.02f, 0.02f});
            for (float side : {-1.0f, 1.0f}) {
                // The sign of the turn follows the side, so both horns lean outward; the cone
                // narrows from 0.014 to a point.
                b.SetColor(crest).SetTransform(Place({side * 0.038f, 0.34f, -0.01f}, {0, 0, side * -40.0f}));
                b.Cylinder({}, 0.014f, 0.0f, 0.06f, 6, false);
                b.ResetTransform();
            }
            break;
        case Headgear::Cap:
            // A cap worn back to front: the peak is what the camera behind him sees.
            b.SetColor(shell).SetTransform(Place({0, 0.322f, -0.006f}, {}, {1, 0.75f, 1}));
            // The transform's y scale of 0.75 squashes the sphere, so the cap rises about 0.035
            // above its centre instead of 0.047.
            b.Sphere({}, 0.047f, 4, 8);
            b.ResetTransform().SetColor(crest).SetTransform(Place({0, 0.324f, -0.06f}, {-8, 0, 0}));
            b.Box({}, {0.07f, 0.008f, 0.05f});
            b.ResetTransform().SetColor(visor).Box({0, 0.292f, 0.042f}, {0.06f, 0.014f, 0.012f});
            break;
    }
    return b.Build("OutfitHelmet");
}

// The colour is set once and holds for every shape below. Tails run towards -z, behind the hero.
MeshHandle NeckMesh(const HeroStyle& s) {
    MeshBuilder b;
    b.SetColor(H(s.scarf));
    switch (s.neck) {
        case Neck::Scarf:
            b.Box({0, 0.265f, 0}, {0.07f, 0.016f, 0.07f});
            b.SetTransform(Place({0.012f, 0.255f, -0.07f}, {-20, 8, 0})).Box({}, {0.03f, 0.008f, 0.09f});
            b.SetTransform(Place({-0.01f, 0.245f, -0.06f}, {-28, -10, 0})).Box({}, {0.026f, 0.008f, 0.07f});
            break;
        case Neck::LongScarf:
            // Two long tails streaming back in the wind, the longer one fluttering in three pieces.
            b.Box({0, 0.265f, 0}, {0.074f, 0.018f, 0.074f});
            // The pieces are centred at z = -0.075, -0.145 and -0.215, a step of 0.07 against a
            // length of 0.075, so neighbours overlap slightly. Their tilts are -6, 4 and -6
            // degrees, which makes the wave, and the widths shrink from 0.032 to 0.024.
            for (int i = 0; i < 3; ++i) {
                const float k = static_cast<float>(i);
                b.SetTransform(Place({0.012f + 0.006f * k, 0.258f - 0.004f * k, -0.075f - 0.07f * k},
                                     {-6.0f + 10.0f * static_cast<float>(i % 2), 6, 0}));
                b.Box({}, {0.032f - 0.004f * k, 0.008f, 0.075f});
            }
            b.SetTransform(Place({-0.014f, 0.25f, -0.08f}, {-14, -10, 0})).Box({}, {0.026f, 0.008f, 0.1f});
            break;
        case Neck::Collar:
            b.Cylinder({0, 0.252f, 0.002f}, 0.04f, 0.036f, 0.028f, 8, false, true);
            break;
    }
    return b.Build("OutfitNeck");
}

// ---- the boards and craft ---------------------------------------------------------------------------

struct Flame {
    // Position in the same space as the meshes, since BuildModel hangs the thrusters on the object
    // that carries them. Behind the ride is -z.
    Vector3 at;
    float size;
};

// Body and glow stay apart because BuildModel draws them with different materials, heroBaked and
// heroGlow.
struct RideMeshes {
    MeshHandle body, glow;
    std::vector<Flame> flames;
};

// The hero's board in other colours: deck with kicked ends, a dark underside and a stripe.
void SkateDeck(MeshBuilder& b, const RideStyle& s) {
    // The deck's top is 0.062 + 0.01 = 0.072, the height the boots are placed for. Five rides
    // share this deck: Skate, FlameSkate, Wheels, Spoiler and SideBoost, so a change here shows on
    // them all.
    b.SetColor(H(s.deck)).Box({0, 0.062f, 0}, {0.13f, 0.02f, 0.24f});
    // The opposite tilts lift the outer end at the front and at the back, and each piece overlaps
    // the flat deck, which ends at 0.12.
    b.SetTransform(Place({0, 0.068f, 0.14f}, {-20, 0, 0})).Box({}, {0.13f, 0.018f, 0.06f});
    b.SetTransform(Place({0, 0.068f, -0.14f}, {20, 0, 0})).Box({}, {0.13f, 0.018f, 0.06f});
    b.ResetTransform().SetColor(H(s.under)).Box({0, 0.048f, 0}, {0.1f, 0.01f, 0.2f});
    // From 0.0715 to 0.0755, so the stripe is sunk slightly into the deck's top and shares no
    // plane with it. The deck markings of other rides use the same height.
    b.SetColor(H(s.accent)).Box({0, 0.0735f, 0.09f}, {0.11f, 0.004f, 0.03f});
}

// The pads reach up to 0.043, exactly where the dark underside begins, so they hang directly below
// the board.
void SkateGlow(MeshBuilder& g, const RideStyle& s) {
    g.SetColor(H(s.glow)).Box({0, 0.038f, 0.06f}, {0.08f, 0.01f, 0.05f});
    g.Box({0, 0.038f, -0.06f}, {0.08f, 0.01f, 0.05f});
}

// Fills two builders side by side, b for the painted body and g for the glowing parts, and lists
// the flames. Each case keeps its standing surface at y = 0.072, because the hero's body is built
// without knowing his ride; a new case has to do the same and add something to both builders.
RideMeshes RideMesh(const RideStyle& s) {
    MeshBuilder b, g;
    RideMeshes out;
    const Color deck = H(s.deck), under = H(s.under), accent = H(s.accent), glow = H(s.glow);
    switch (s.ride) {
        case Ride::Skate:
        case Ride::FlameSkate:
            SkateDeck(b, s);
            if (s.ride == Ride::FlameSkate) {
                b.SetColor(accent);
                // The flames lie 0.0006 above the deck's top so that they don't flicker against
                // it, and the smaller yellow ones 0.0003 higher again. The middle one reaches z =
                // 0.07 and its neighbours 0.03; comparing x with 0.0f is exact, as the list holds
                // that very value.
                for (float x : {-0.04f, 0.0f, 0.04f})
                    Tri(b, {x - 0.018f, 0.0726f, -0.1f}, {x + 0.018f, 0.0726f, -0.1f},
                        {x, 0.0726f, 0.03f + (x == 0.0f ? 0.04f : 0.0f)}, Vector3::up());
                b.SetColor(H(0xffe060));
                for (float x : {-0.04f, 0.0f, 0.04f})
                    Tri(b, {x - 0.008f, 0.0729f, -0.09f}, {x + 0.008f, 0.0729f, -0.09f}, {x, 0.0729f, -0.01f},
                        Vector3::up());
            }
            SkateGlow(g, s);
            out.flames = {{{-0.035f, 0.06f, -0.115f}, 1.0f}, {{0.035f, 0.06f, -0.115f}, 1.0f}};
            break;
        case Ride::Arrow: {
            const std::vector<Vector2> top = {{0.0f, 0.19f},    {0.065f, 0.1f},    {0.072f, -0.06f},
                                              {0.05f, -0.135f}, {-0.05f, -0.135f}, {-0.072f, -0.06f},
                                              {-0.065f, 0.1f}};
            b.SetColor(deck);
            // The deck's lower face at 0.054 is the upper face of the slab beneath it, so the two
            // meet without a gap.
            Slab(b, top, 0.054f, 0.072f);
            b.SetColor(under);
            Slab(b, {{0.0f, 0.15f}, {0.05f, 0.08f}, {0.05f, -0.12f}, {-0.05f, -0.12f}, {-0.05f, 0.08f}},
                 0.042f, 0.054f);
            b.SetColor(accent).Box({0, 0.0735f, -0.01f}, {0.022f, 0.004f, 0.2f});
            for (float side : {-1.0f, 1.0f}) {
                // The front ends turn inward on both sides, so the two bars form an arrowhead
                // towards the nose.
                b.SetTransform(Place({side * 0.034f, 0.0735f, 0.12f}, {0, side * -36.0f, 0}));
                b.Box({}, {0.014f, 0.004f, 0.07f});
                b.ResetTransform();
                Fin(b, {side * 0.06f, 0.054f, -0.02f}, {side * 0.05f, 0.054f, -0.13f},
                    {side * 0.12f, 0.03f, -0.16f}, 0.008f);
            }
            g.SetColor(glow).Box({0, 0.036f, 0.0f}, {0.05f, 0.01f, 0.22f});
            out.flames = {{{-0.03f, 0.06f, -0.14f}, 1.1f}, {{0.03f, 0.06f, -0.14f}, 1.1f}};
            break;
        }
        case Ride::Disc:
            b.SetColor(deck);
            Slab(b, Ellipse(0, 0, 0.088f, 0.145f, 16), 0.056f, 0.072f);
            b.SetColor(accent);
            // Wider than the deck by 0.008 but thinner, 0.058 to 0.067 inside 0.056 to 0.072, so
            // it shows as a band round the rim.
            Slab(b, Ellipse(0, 0, 0.096f, 0.153f, 16), 0.058f, 0.067f);
            // The scale turns a ball of radius 0.072 into a shallow bowl: about 0.022 deep and
            // 0.112 long to either end. Its lowest point is near 0.030, and the glow disc starting
            // at 0.028 shows below it.
            b.SetColor(under).SetTransform(Place({0, 0.052f, 0}, {}, {1, 0.3f, 1.55f}));
            b.Sphere({}, 0.072f, 3, 12);
            b.ResetTransform().SetColor(accent);
            Fin(b, {0, 0.072f, -0.06f}, {0, 0.072f, -0.14f}, {0, 0.15f, -0.17f}, 0.01f);
            b.Box({0, 0.0735f, 0.07f}, {0.09f, 0.004f, 0.022f});
            g.SetColor(glow).Cylinder({0, 0.028f, 0}, 0.06f, 0.06f, 0.008f, 12);
            out.flames = {{{0.0f, 0.062f, -0.16f}, 1.7f}};
            break;
        case Ride::Longboard:
            b.SetColor(deck);
            Slab(b,
                 {{0.0f, 0.2f},
                  {0.05f, 0.17f},
                  {0.058f, -0.17f},
                  {0.0f, -0.205f},
                  {-0.058f, -0.17f},
                  {-0.05f, 0.17f}},
                 0.054f, 0.072f);
            b.SetColor(under).Box({0, 0.047f, 0}, {0.08f, 0.014f, 0.32f});
            b.SetColor(accent);
            for (float z : {-0.12f, 0.0f, 0.12f})
                b.Box({0, 0.0735f, z}, {0.085f, 0.004f, 0.02f});
            for (float z : {-0.12f, 0.0f, 0.12f})
                g.SetColor(glow).Box({0, 0.036f, z}, {0.07f, 0.01f, 0.06f});
            out.flames = {{{-0.03f, 0.06f, -0.19f}, 1.0f}, {{0.03f, 0.06f, -0.19f}, 1.0f}};
            break;
        case Ride::Wheels:
            SkateDeck(b, s);
            for (float z : {-0.08f, 0.08f}) {
                b.SetColor(H(0xb8bcc4)).Box({0, 0.036f, z}, {0.07f, 0.014f, 0.02f});
                for (float x : {-0.05f, 0.05f}) {
                    // Turned by -90 degrees about z, the cylinder runs towards +x from its base.
                    // Starting 0.012 short of x centres the 0.024 wide wheel on it. The wheel's
                    // bottom is at 0.024 - 0.022 = 0.002.
                    b.SetColor(accent).SetTransform(Place({x - 0.012f, 0.024f, z}, {0, 0, -90}));
                    b.Cylinder({}, 0.022f, 0.022f, 0.024f, 10);
                    b.ResetTransform();
                }
            }
            // This ride's glow is a strip on top of the deck, not pads below it.
            g.SetColor(glow).Box({0, 0.0735f, -0.02f}, {0.02f, 0.004f, 0.1f});
            out.flames = {{{0.0f, 0.06f, -0.13f}, 1.2f}};
            break;
        case Ride::Spoiler:
            SkateDeck(b, s);
            b.SetColor(accent);
            // The posts span 0.07 to 0.13, from the raised tail up to the wing at 0.132.
            for (float x : {-0.045f, 0.045f})
                b.Box({x, 0.1f, -0.15f}, {0.008f, 0.06f, 0.012f});
            b.SetTransform(Place({0, 0.132f, -0.16f}, {-12, 0, 0})).Box({}, {0.16f, 0.01f, 0.045f});
            b.ResetTransform().SetColor(deck);
            for (float x : {-0.08f, 0.08f})
                b.Box({x, 0.12f, -0.16f}, {0.006f, 0.04f, 0.05f});
            SkateGlow(g, s);
            out.flames = {{{-0.035f, 0.06f, -0.125f}, 1.2f}, {{0.035f, 0.06f, -0.125f}, 1.2f}};
            break;
        case Ride::SideBoost:
            SkateDeck(b, s);
            // The tubes' inner sides are at 0.085 - 0.02 = 0.065, the deck's edge. The struts,
            // centred at 0.78 of x, span 0.056 to 0.076 and so overlap both; x carries the sign,
            // which mirrors everything in the loop.
            for (float x : {-0.085f, 0.085f}) {
                b.SetColor(accent);
                TubeZ(b, x, 0.058f, -0.11f, 0.07f, 0.02f, 8);
                b.SetColor(deck);
                ConeZ(b, x, 0.058f, 0.07f, 0.11f, 0.02f, 8);
                b.SetColor(under).Box({x * 0.78f, 0.058f, -0.02f}, {0.02f, 0.012f, 0.08f});
            }
            SkateGlow(g, s);
            out.flames = {{{-0.085f, 0.058f, -0.12f}, 1.3f},
                          {{0.085f, 0.058f, -0.12f}, 1.3f},
                          {{-0.03f, 0.06f, -0.115f}, 0.8f},
                          {{0.03f, 0.06f, -0.115f}, 0.8f}};
            break;
        case Ride::Pods:
            b.SetColor(deck);
            Slab(b,
                 {{0.0f, 0.22f},
                  {0.08f, 0.14f},
                  {0.1f, -0.12f},
                  {0.07f, -0.18f},
                  {-0.07f, -0.18f},
                  {-0.1f, -0.12f},
                  {-0.08f, 0.14f}},
                 0.03f, 0.072f);
            b.SetColor(accent).Box({0, 0.0735f, 0.15f}, {0.03f, 0.004f, 0.09f});
            b.Box({0, 0.0735f, -0.14f}, {0.14f, 0.004f, 0.02f});
            // The windscreen leans back in front of the hero's knees.
            b.SetColor(H(0x9fd8f0)).SetTransform(Place({0, 0.096f, 0.14f}, {-40, 0, 0}));
            b.Box({}, {0.12f, 0.05f, 0.006f});
            b.ResetTransform();
            for (float x : {-0.125f, 0.125f}) {
                b.SetColor(under);
                TubeZ(b, x, 0.048f, -0.15f, 0.08f, 0.032f, 8);
                b.SetColor(accent);
                ConeZ(b, x, 0.048f, 0.08f, 0.14f, 0.032f, 8);
                b.SetColor(deck).Box({x * 0.8f, 0.05f, -0.03f}, {0.03f, 0.02f, 0.12f});
                // The fin's foot at 0.075 is below the pod's top of 0.08, so no gap shows on the
                // curved surface.
                Fin(b, {x, 0.075f, -0.06f}, {x, 0.075f, -0.15f}, {x, 0.125f, -0.17f}, 0.008f);
                g.SetColor(glow).Box({x, 0.014f, -0.03f}, {0.03f, 0.008f, 0.16f});
            }
            out.flames = {{{-0.125f, 0.048f, -0.16f}, 1.7f}, {{0.125f, 0.048f, -0.16f}, 1.7f}};
            break;
        case Ride::Catamaran:
            for (float x : {-0.09f, 0.09f}) {
                b.SetColor(under).Box({x, 0.042f, -0.02f}, {0.05f, 0.04f, 0.32f});
                b.SetColor(deck).SetTransform(Place({x, 0.042f, 0.14f}, {}, {1, 1, 1}));
                b.Wedge({0, 0, 0.04f}, {0.05f, 0.04f, 0.08f});
                b.ResetTransform();
                b.SetColor(deck).Box({x, 0.0645f, -0.02f}, {0.052f, 0.005f, 0.32f});
                b.SetColor(accent);
                // The tip's x is scaled by 1.25, from 0.09 to 0.1125, so each fin leans away from
                // the middle whatever the sign of x.
                Fin(b, {x, 0.062f, -0.1f}, {x, 0.062f, -0.18f}, {x * 1.25f, 0.19f, -0.2f}, 0.008f);
                g.SetColor(glow).Box({x, 0.018f, -0.02f}, {0.03f, 0.008f, 0.28f});
            }
            // Half the width is 0.065, which meets the pontoons' inner sides, and the top is again
            // 0.072 for the boots.
            b.SetColor(deck).Box({0, 0.062f, -0.02f}, {0.13f, 0.02f, 0.24f});
            b.SetColor(accent).Box({0, 0.0735f, 0.07f}, {0.1f, 0.004f, 0.02f});
            b.SetColor(under).Box({0, 0.09f, 0.16f}, {0.2f, 0.01f, 0.02f});
            for (float x : {-0.06f, 0.06f})
                b.Box({x, 0.078f, 0.16f}, {0.008f, 0.02f, 0.008f});
            out.flames = {{{-0.09f, 0.042f, -0.19f}, 1.5f}, {{0.09f, 0.042f, -0.19f}, 1.5f}};
            break;
        case Ride::Delta:
            b.SetColor(deck);
            Slab(b, {{0.0f, 0.24f}, {0.18f, -0.13f}, {0.13f, -0.175f}, {-0.13f, -0.175f}, {-0.18f, -0.13f}},
                 0.04f, 0.056f);
            b.SetColor(under);
            // This narrow centre piece is thicker than the wing, 0.03 to 0.072 against 0.04 to
            // 0.056. It is what the hero stands on.
            Slab(b, {{0.0f, 0.2f}, {0.06f, 0.06f}, {0.06f, -0.17f}, {-0.06f, -0.17f}, {-0.06f, 0.06f}}, 0.03f,
                 0.072f);
            b.SetColor(accent);
            for (float side : {-1.0f, 1.0f}) {
                Fin(b, {side * 0.16f, 0.056f, -0.08f}, {side * 0.15f, 0.056f, -0.165f},
                    {side * 0.17f, 0.13f, -0.18f}, 0.008f);
                // The wing's front edge runs from (0, 0.24) to (0.18, -0.13), about 26 degrees
                // from the z axis, so the stripe lies parallel to it. A new wing shape needs a new
                // angle.
                b.SetTransform(Place({side * 0.1f, 0.0575f, 0.0f}, {0, side * -26.0f, 0}));
                b.Box({}, {0.016f, 0.004f, 0.2f});
                b.ResetTransform();
            }
            for (float x : {-0.09f, 0.09f})
                g.SetColor(glow).Box({x, 0.036f, -0.1f}, {0.06f, 0.008f, 0.1f});
            g.SetColor(glow).Box({0, 0.026f, 0.0f}, {0.06f, 0.008f, 0.2f});
            out.flames = {{{0.0f, 0.052f, -0.18f}, 1.7f},
                          {{-0.075f, 0.048f, -0.18f}, 1.2f},
                          {{0.075f, 0.048f, -0.18f}, 1.2f}};
            break;
        case Ride::Jet:
            b.SetColor(deck);
            Slab(b, {{0.0f, 0.28f}, {0.06f, 0.13f}, {0.072f, -0.17f}, {-0.072f, -0.17f}, {-0.06f, 0.13f}},
                 0.03f, 0.072f);
            b.SetColor(under);
            for (float side : {-1.0f, 1.0f}) {
                // For side = -1 the corners run the other way round. Slab accepts both directions,
                // so one list serves both wings.
                Slab(b,
                     {{side * 0.06f, 0.06f},
                      {side * 0.21f, -0.13f},
                      {side * 0.21f, -0.175f},
                      {side * 0.06f, -0.13f}},
                     0.042f, 0.054f);
                Slab(b,
                     {{side * 0.05f, 0.22f},
                      {side * 0.11f, 0.17f},
                      {side * 0.11f, 0.15f},
                      {side * 0.05f, 0.16f}},
                     0.05f, 0.058f);
                b.SetColor(accent).Box({side * 0.2f, 0.048f, -0.15f}, {0.02f, 0.016f, 0.05f});
                // The colour must go back to `under`, because the next pass starts with the other
                // wing.
                b.SetColor(under);
            }
            b.SetColor(accent);
            Fin(b, {0, 0.072f, -0.08f}, {0, 0.072f, -0.17f}, {0, 0.2f, -0.2f}, 0.01f);
            b.Box({0, 0.0735f, 0.17f}, {0.03f, 0.004f, 0.16f});
            b.SetColor(H(0x9fd8f0)).SetTransform(Place({0, 0.094f, 0.15f}, {-40, 0, 0}));
            b.Box({}, {0.1f, 0.045f, 0.006f});
            b.ResetTransform();
            for (float side : {-1.0f, 1.0f})
                g.SetColor(glow)
                    .SetTransform(Place({side * 0.13f, 0.0545f, -0.09f}, {0, side * -50.0f, 0}))
                    .Box({}, {0.012f, 0.004f, 0.2f});
            // The last stripe's transform is still set on g after the loop; without the reset this
            // long strip would be turned and shifted with it.
            g.ResetTransform().SetColor(glow).Box({0, 0.02f, 0.0f}, {0.05f, 0.008f, 0.3f});
            out.flames = {{{-0.035f, 0.05f, -0.18f}, 1.5f},
                          {{0.035f, 0.05f, -0.18f}, 1.5f},
                          {{-0.17f, 0.048f, -0.18f}, 1.0f},
                          {{0.17f, 0.048f, -0.18f}, 1.0f}};
            break;
    }
    out.body = b.Build("OutfitRide");
    out.glow = g.Build("OutfitRideGlow");
    return out;
}

// ---- the models -------------------------------------------------------------------------------------

struct DesignMeshes {
    // Handles that every model of one design shares. The library keeps them, so building the same
    // design again makes no new meshes.
    MeshHandle board, glow, body, skin, helmet, neck;
    std::vector<Flame> flames;
};

// The default design (the first of each list) wears the hero's own meshes, so the free outfit and the
// default skin are the hero as he always looked.
DesignMeshes MakeMeshes(const Design& d, bool isDefault) {
    // Returns the hero's shared handles for the default design and builds the rest from their
    // styles. The face comes from the shared assets in both cases, so no design has its own.
    const detail::Assets& a = detail::GetAssets();
    DesignMeshes m;
    m.skin = a.heroSkin;
    if (isDefault) {
        m.board = a.heroBoard;
        m.glow = a.heroBoardGlow;
        m.body = a.heroBody;
        m.helmet = a.heroHelmet;
        m.neck = a.heroScarf;
        // The same positions and sizes as RideMesh gives for Skate, written out here because the
        // default design doesn't go through RideMesh. Keep the two in step.
        m.flames = {{{-0.035f, 0.06f, -0.115f}, 1.0f}, {{0.035f, 0.06f, -0.115f}, 1.0f}};
        return m;
    }
    RideMeshes r = RideMesh(d.ride);
    m.board = r.body;
    m.glow = r.glow;
    m.flames = std::move(r.flames);
    m.body = HeroBodyMesh(d.hero);
    m.helmet = HelmetMesh(d.hero);
    m.neck = NeckMesh(d.hero);
    return m;
}

// One catalogue with its cache; an index means the same design in all three arrays. The designs
// are held by reference, so they have to outlive the library, as the constant tables do. An empty
// pointer or thumbnail means not made yet.
template <size_t N>
struct Library {
    const std::array<Design, N>& designs;
    std::array<std::unique_ptr<DesignMeshes>, N> meshes{};
    std::array<TextureHandle, N> thumbnails{};
};

// The static is created on the first call and then kept, so the meshes are made once per program
// and not once per model.
Library<kOutfitDesigns.size()>& Outfits() {
    static Library<kOutfitDesigns.size()> lib{kOutfitDesigns};
    return lib;
}

Library<kSkinDesigns.size()>& Skins() {
    static Library<kSkinDesigns.size()> lib{kSkinDesigns};
    return lib;
}

// Builds root, then "Body", then "HeroLook" with the mesh parts and thrusters below it. The parts
// sit at zero because each mesh is already modelled at its final place.
GameObject* BuildModel(Transform* parent, std::string_view name, const DesignMeshes& m) {
    const detail::Assets& a = detail::GetAssets();
    // Without a parent the model goes into the current world, so there has to be one at that
    // point.
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* root = w->CreateObject(std::string(name), parent);
    GameObject* body = w->CreateObject("Body", root->transform());
    GameObject* hero = w->CreateObject("HeroLook", body->transform());
    Transform* t = hero->transform();
    AddPart(t, "Board", m.board, a.heroBaked, Vector3::zero());
    AddPart(t, "BoardGlow", m.glow, a.heroGlow, Vector3::zero());
    AddPart(t, "Body", m.body, a.heroBaked, Vector3::zero());
    AddPart(t, "Head", m.skin, a.heroBaked, Vector3::zero());
    GameObject* helmet = AddPart(t, "Helmet", m.helmet, a.heroBaked, Vector3::zero());
    AddPart(t, "Scarf", m.neck, a.heroBaked, Vector3::zero());
    for (const Flame& f : m.flames)
        AddThruster(t, f.at, f.size);
    // A child of "Body" beside "HeroLook", not inside it, so whatever hangs here is not part of
    // the hero's own look.
    GameObject* pivot = w->CreateObject("VehiclePivot", body->transform());

    root->AddComponent<Animator>()->controller = content::HeroAnimator();
    root->AddComponent<VehicleParent>()->vehiclePivot = pivot->transform();
    auto* parts = root->AddComponent<AccessoryControl>();
    parts->hat = helmet;
    parts->helmetMount = body->transform();
    // The model is handed over switched off, after its parts and components are in place; the
    // caller activates it when it should show.
    root->SetActive(false);
    return root;
}

// The thumbnail looks at the model from in front, to its right and above, with the sun high on the
// picture's right, so the shape of the board or craft and the hero's headgear both read.
PictureView ThumbnailView() {
    // Both directions point away from the model and are close to length one. The viewer is about
    // 25 degrees above the horizon on the +x, +z side; the sun is about 58 degrees up on the -x
    // side.
    PictureView v;
    v.size = kThumbnailSize;
    v.toViewer = {0.62f, 0.42f, 0.66f};
    v.toSun = {-0.35f, 0.85f, 0.4f};
    return v;
}

template <size_t N>
OutfitModel Build(Library<N>& lib, Transform* parent, std::string_view name) {
    // A plain search in table order; it ends with i == N when no name matches.
    size_t i = 0;
    while (i < N && lib.designs[i].name != name)
        ++i;
    if (i == N) i = 0;  // an unknown name wears the first design
    // Index 0 is passed as the default. Reordering a table therefore also changes which entry
    // wears the hero's own meshes.
    if (!lib.meshes[i]) {
        lib.meshes[i] = std::make_unique<DesignMeshes>(MakeMeshes(lib.designs[i], i == 0));
    }
    // Uses the design's name and not the one asked for, so after the fallback the object is called
    // after the first design.
    GameObject* model = BuildModel(parent, lib.designs[i].name, *lib.meshes[i]);
    // Drawn when the store first shows it.
    if (!lib.thumbnails[i]) lib.thumbnails[i] = DrawPictureWhenRead(model, ThumbnailView());
    // Each call makes a new model, while the thumbnail is shared by all models of the design.
    return {model, lib.thumbnails[i]};
}

}  // namespace

// The array is filled on the first call and is static, so the returned span stays valid. The order
// is that of kOutfitDesigns, with the default first.
std::span<const std::string_view> OutfitNames() {
    static const auto names = [] {
        std::array<std::string_view, kOutfitDesigns.size()> n{};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = kOutfitDesigns[i].name;
        return n;
    }();
    return names;
}

// Never fails on a name: one that isn't in the catalogue gives the default outfit. The model comes
// back inactive.
OutfitModel BuildOutfit(Transform* parent, std::string_view objectName) {
    return Build(Outfits(), parent, objectName);
}

// Works like OutfitNames, over the skins.
std::span<const std::string_view> SkinIds() {
    static const auto ids = [] {
        std::array<std::string_view, kSkinDesigns.size()> n{};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = kSkinDesigns[i].name;
        return n;
    }();
    return ids;
}

// Skins have their own library, so an outfit's name is not found here and gives "Skate01".
OutfitModel BuildSkin(Transform* parent, std::string_view itemId) {
    return Build(Skins(), parent, itemId);
}

}  // namespace bexo::look
