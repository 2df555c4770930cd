/*
 * Builds the meshes and materials that the road, its scenery and the hero are dressed with, and
 * keeps the sky, fog and light colours of each theme. The first GetAssets call runs Make, which
 * calls the mesh builders one by one and stores their results; later calls return the same set.
 * Decks, ground and neon strips are modelled in road block space, while buildings, plants and
 * rocks stand on their own origin and have to be placed. AddPart turns a mesh and a material from
 * the set into a scene object. Since the handles are shared, recolouring one of these materials
 * changes every object that wears it.
 */
#include "content/look/look_assets.h"

#include <algorithm>
#include <utility>

#include "engine/scene/world.h"

namespace bexo::look::detail {

namespace {

// Makes a new material on each call, so two calls with the same name and colour still give
// separate ones. Emission is set only if some channel is above zero; with the default black the
// property is left untouched.
MaterialHandle Mat(const char* name, Color color, Color emission = Color::black()) {
    auto m = std::make_shared<Material>(name);
    m->SetColor(color);
    if (emission.r + emission.g + emission.b > 0) m->SetColor(ShaderId::EmissionColor, emission);
    return m;
}

constexpr float kSeg = 5.0f;  // length of one cut of the long surfaces, so the bend has vertices to curve
constexpr float kKerbWidth = 0.22f;

// A box from x0..x1, y0..y1, z0..z1 cut every kSeg along z.
[[maybe_unused]] void LongBox(MeshBuilder& b, float x0, float x1, float y0, float y1, float z0, float z1) {
    for (float z = z0; z < z1 - 1e-3f; z += kSeg) {
        float ze = std::min(z + kSeg, z1);
        b.Box({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z + ze) * 0.5f}, {x1 - x0, y1 - y0, ze - z});
    }
}

// The span from a to c away from the centre line, on one side.
std::pair<float, float> Span(float side, float a, float c) {
    // Puts the smaller x first on both sides, so that x1 - x0 stays a positive width for Strip and
    // Box. For the kerb, 2.5 to 2.72 gives (2.5, 2.72) on the right and (-2.72, -2.5) on the left.
    return side > 0 ? std::pair{a, c} : std::pair{-c, -a};
}

// The measures and colours that make one theme's deck. The A and B colours alternate along z. Only
// the first dashLines entries of dashX are read, so dashLines must not exceed 2.
struct DeckStyle {
    Color asphalt;
    Color dash;
    float dashX[2];
    int dashLines;
    bool edgeLines;
    Color edge;
    Color kerbA, kerbB;
    float kerbHeight;
    Color vergeA, vergeB;
    float vergeWidth;
    float vergeHeight;
    Color ground;
};

// The x where the verge ends, 2.5 + 0.22 + 3.3 = 6.02 for the city. Deck ends its verge here and
// Ground begins here, so both must take it from the same style to meet.
float VergeOut(const DeckStyle& s) {
    return kRoadHalfWidth + kKerbWidth + s.vergeWidth;
}

// A flat strip facing up, from x0 to x1 and z0 to z1, cut every kSeg along z.
void Strip(MeshBuilder& b, float x0, float x1, float y, float z0, float z1) {
    // The cut count is rounded to the nearest whole and is at least 1. A full block of 35 gets 7
    // cuts; a lane dash of 1.8 would round to 0 and so gets 1.
    b.Plane({(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, x1 - x0, z1 - z0, 1,
            std::max(1, static_cast<int>((z1 - z0) / kSeg + 0.5f)));
}

// Only the faces a player on the road can see are built: tops, and the sides that face the road.
MeshHandle Deck(const char* name, const DeckStyle& s,
                void (*extra)(MeshBuilder&, const DeckStyle&) = nullptr) {
    // Builds the road, marks, kerbs and verges into one mesh, switching the builder's colour
    // before each group. The marks lie 0.012 above the asphalt so that they do not share its
    // plane.
    MeshBuilder b;
    const float L = kBlockSize, W = kRoadHalfWidth;
    b.SetColor(s.asphalt);
    Strip(b, -W, W, 0.0f, 0.0f, L);
    b.SetColor(s.dash);
    // Each dash runs from 0.7 to 2.5 within its 5 units, leaving a gap of 3.2. The block length is
    // a multiple of 5, so the rhythm carries over the joint: the last dash ends at 32.5 and the
    // next block's first starts at 35.7. The small tolerance in the loop keeps rounding from
    // adding a slice at the far end.
    for (int i = 0; i < s.dashLines; ++i)
        for (float z = 0.0f; z < L - 1e-3f; z += kSeg)
            Strip(b, s.dashX[i] - 0.045f, s.dashX[i] + 0.045f, 0.012f, z + 0.7f, z + 2.5f);
    const float kerbOut = W + kKerbWidth, vergeOut = VergeOut(s);
    for (float side : {-1.0f, 1.0f}) {
        if (s.edgeLines) {
            b.SetColor(s.edge);
            auto [x0, x1] = Span(side, W - 0.26f, W - 0.17f);
            Strip(b, x0, x1, 0.012f, 0.0f, L);
        }
        // The side facing the road is -x for the right kerb and +x for the left one.
        const uint8_t kerbFaces = BoxFaces::PosY | (side > 0 ? BoxFaces::NegX : BoxFaces::PosX);
        int k = 0;
        // Kerb stones are 2.5 long, so a block has 14 of them. The even count ends on kerbB, and
        // the next block, starting on kerbA, continues the alternation.
        for (float z = 0.0f; z < L - 1e-3f; z += kSeg * 0.5f, ++k) {
            auto [x0, x1] = Span(side, W, kerbOut);
            b.SetColor(k % 2 ? s.kerbB : s.kerbA);
            b.Box({(x0 + x1) * 0.5f, s.kerbHeight * 0.5f, z + kSeg * 0.25f},
                  {x1 - x0, s.kerbHeight, kSeg * 0.5f}, kerbFaces);
        }
        k = 0;
        for (float z = 0.0f; z < L - 1e-3f; z += kSeg, ++k) {
            auto [x0, x1] = Span(side, kerbOut, vergeOut);
            b.SetColor(k % 2 ? s.vergeB : s.vergeA);
            Strip(b, x0, x1, s.vergeHeight, z, z + kSeg);
        }
    }
    // The extra shapes go into the same builder before Build, so they become part of the deck mesh
    // and need no object or material of their own.
    if (extra) extra(b, s);
    return b.Build(name);
}

// The land beyond the verges runs far out, so that its edge lies deep in the fog. A mesh of its own:
// drawn after the scenery, most of it is hidden by then and costs little.
MeshHandle Ground(const char* name, const DeckStyle& s) {
    // Lies at y 0 from the verge's outer edge to 150 on either side, and spans exactly one block
    // along z so that neighbouring blocks join up.
    MeshBuilder b;
    const float from = VergeOut(s), far = 150.0f;
    b.SetColor(s.ground);
    for (float side : {-1.0f, 1.0f}) {
        auto [x0, x1] = Span(side, from, far);
        Strip(b, x0, x1, 0.0f, 0.0f, kBlockSize);
    }
    return b.Build(name);
}

// A split-rail fence along the forest verge.
void Fence(MeshBuilder& b, const DeckStyle& s) {
    // Posts stand every 2.5 units at x 3.62 on either side. Each rail runs from the centre of its
    // post to the centre of the next, z + 0.1 to z + 2.6, so its ends are buried and their faces
    // can be left out. The last rail reaches 35.1, the centre of the next block's first post.
    for (float side : {-1.0f, 1.0f}) {
        float x = side * (kRoadHalfWidth + kKerbWidth + 0.9f);
        for (float z = 0.0f; z < kBlockSize - 1e-3f; z += kSeg * 0.5f) {
            const uint8_t rail = BoxFaces::All & ~(BoxFaces::NegZ | BoxFaces::PosZ | BoxFaces::NegY);
            b.SetColor(H(0x7a5a3a))
                .Box({x, s.vergeHeight + 0.3f, z + 0.1f}, {0.1f, 0.6f, 0.1f},
                     BoxFaces::All & ~BoxFaces::NegY);
            b.SetColor(H(0x8e6c46));
            b.Box({x, s.vergeHeight + 0.45f, z + kSeg * 0.25f + 0.1f}, {0.05f, 0.06f, kSeg * 0.5f}, rail);
            b.Box({x, s.vergeHeight + 0.22f, z + kSeg * 0.25f + 0.1f}, {0.05f, 0.06f, kSeg * 0.5f}, rail);
        }
    }
}

// The glowing marks of the night road, in the same 0.7 to 2.5 dash rhythm as Deck. The strips on
// the road lie at 0.014, just over the asphalt. The kerb strip at 0.125 clears the neon style's
// kerbHeight of 0.12, so raising that kerb means raising this strip as well.
MeshHandle NeonStrips() {
    MeshBuilder b;
    b.SetColor(H(0x38e8ff));
    for (float x : {-0.85f, 0.85f})
        for (float z = 0.0f; z < kBlockSize - 1e-3f; z += kSeg)
            Strip(b, x - 0.05f, x + 0.05f, 0.014f, z + 0.7f, z + 2.5f);
    b.SetColor(H(0xff3ee0));
    for (float side : {-1.0f, 1.0f}) {
        auto [x0, x1] = Span(side, kRoadHalfWidth - 0.27f, kRoadHalfWidth - 0.16f);
        Strip(b, x0, x1, 0.014f, 0.0f, kBlockSize);
        auto [k0, k1] = Span(side, kRoadHalfWidth + 0.02f, kRoadHalfWidth + 0.1f);
        Strip(b, k0, k1, 0.125f, 0.0f, kBlockSize);
    }
    return b.Build("NeonStrips");
}

// ---- buildings (unit footprint, height 1, facade toward -x) ----------------------------------------

const Color kGlass = H(0x3c4a60);

// The faces of a building a player can see: the facade on the road, and the ends up and down the road
// (the menu camera looks back).
constexpr uint8_t kSeen = BoxFaces::NegX | BoxFaces::NegZ | BoxFaces::PosZ;

// Roofs are above the camera, but over the crest of the world bend the far buildings are seen from
// above: without a roof one would look into them.
void Roof(MeshBuilder& b, float cx, float width, float y) {
    // The footprint is square, so the one width serves both x and z. The builder's colour is left
    // white afterwards.
    b.SetColor(Color::white()).Plane({cx, y, 0}, width, width, 1, 1);
}

// Storeys stacked from y0 to y1: wall, then a band of glass, in turn; no face lies over another, so
// no pixel is drawn twice.
void Storeys(MeshBuilder& b, float cx, float width, float y0, float y1, int bands, float glass) {
    // Glass is the share of a storey taken by its window band. For the tower, 0 to 0.9 in 6 bands
    // gives storeys of 0.15: with glass 0.4 the first wall runs from 0 to 0.09 and its window from
    // 0.09 to 0.15. The bands value must be above zero, as it divides the height.
    float storey = (y1 - y0) / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        float base = y0 + storey * static_cast<float>(i), mid = base + storey * (1.0f - glass);
        b.SetColor(Color::white()).Box({cx, (base + mid) * 0.5f, 0}, {width, mid - base, width}, kSeen);
        b.SetColor(kGlass).Box({cx, (mid + base + storey) * 0.5f, 0}, {width, base + storey - mid, width},
                               kSeen);
    }
}

// Six storeys fill the height up to 0.9, and a plain band from there to 1.0 closes the top under
// the roof.
MeshHandle Tower() {
    MeshBuilder b;
    Storeys(b, 0, 1, 0.0f, 0.9f, 6, 0.4f);
    b.SetColor(Color::white()).Box({0, 0.95f, 0}, {1, 0.1f, 1}, kSeen);
    Roof(b, 0, 1, 1.0f);
    return b.Build("Tower");
}

// The ground floor is stacked by hand: base to 0.1, shop window to 0.4, lintel to 0.5, where the
// two upper storeys begin.
MeshHandle Shop() {
    MeshBuilder b;
    b.SetColor(Color::white()).Box({0, 0.05f, 0}, {1, 0.1f, 1}, kSeen);
    b.SetColor(kGlass).Box({0, 0.25f, 0}, {1, 0.3f, 1}, kSeen);
    b.SetColor(Color::white()).Box({0, 0.45f, 0}, {1, 0.1f, 1}, kSeen);
    // The awning reaches from x -0.62 to -0.5. Its back lies against the facade, so the +x face is
    // dropped, and its front sticks out of the unit footprint by 0.12.
    b.SetColor(H(0xe8604f)).Box({-0.56f, 0.43f, 0}, {0.12f, 0.04f, 0.9f}, BoxFaces::All & ~BoxFaces::PosX);
    Storeys(b, 0, 1, 0.5f, 1.0f, 2, 0.45f);
    Roof(b, 0, 1, 1.0f);
    return b.Build("Shop");
}

// The upper block is 0.7 wide and centred on x 0.1, so it spans -0.25 to 0.45: set back 0.25 from
// the facade but just 0.05 at the rear. Both parts have storeys of 0.2, and the roof at 0.6 forms
// the ledge between them.
MeshHandle Stepped() {
    MeshBuilder b;
    Storeys(b, 0, 1, 0.0f, 0.6f, 3, 0.35f);
    Storeys(b, 0.1f, 0.7f, 0.6f, 1.0f, 2, 0.35f);
    Roof(b, 0, 1, 0.6f);
    Roof(b, 0.1f, 0.7f, 1.0f);
    return b.Build("Stepped");
}

// Modelled at full size, not to the unit footprint of the buildings. The foot is at the origin and
// the arm reaches one unit toward -x, the way the facades face.
MeshHandle Lamp() {
    MeshBuilder b;
    b.SetColor(H(0x596068)).Cylinder({0, 0, 0}, 0.07f, 0.05f, 3.6f, 6, false, false);
    b.Box({-0.5f, 3.56f, 0}, {1.0f, 0.06f, 0.06f});
    b.SetColor(H(0x40464d)).Box({-0.95f, 3.5f, 0}, {0.34f, 0.1f, 0.18f});
    // The bright panel spans y 3.425 to 3.455 while the housing ends at 3.45, so it shows below
    // the housing.
    b.SetColor(H(0xfff1b8)).Box({-0.95f, 3.44f, 0}, {0.28f, 0.03f, 0.13f});
    return b.Build("Lamp");
}

// The trunk starts on top of the box at 0.4 and ends at 1.3, inside the crown, whose lowest point
// is 0.93. Both its ends are hidden, so it is built without caps.
MeshHandle PlanterTree() {
    MeshBuilder b;
    b.SetColor(H(0xa89d90)).Box({0, 0.2f, 0}, {0.9f, 0.4f, 0.9f}, BoxFaces::All & ~BoxFaces::NegY);
    b.SetColor(H(0x6b4a2f)).Cylinder({0, 0.4f, 0}, 0.08f, 0.06f, 0.9f, 5, false, false);
    b.SetColor(H(0x5fa24a)).Sphere({0, 1.55f, 0}, 0.62f, 4, 7);
    b.SetColor(H(0x4f9140)).Sphere({0.28f, 1.25f, 0.15f}, 0.4f, 3, 6);
    return b.Build("PlanterTree");
}

// ---- canyon and forest ------------------------------------------------------------------------------

MeshHandle Boulder() {
    // Three unit boxes, each scaled, turned and moved by the builder's transform, overlap into one
    // rock. Their near-white shades, 0.92, 1 and 0.82, keep the lumps apart while leaving the hue
    // to the material.
    MeshBuilder b;
    b.SetColor(Color(0.92f, 0.92f, 0.92f))
        .SetTransform(Place({0, 0.36f, 0}, {0, 10, 5}, {1.0f, 0.72f, 0.9f}));
    b.Box({}, Vector3::one(), BoxFaces::All & ~BoxFaces::NegY);
    b.SetColor(Color::white()).SetTransform(Place({0.22f, 0.72f, 0.08f}, {12, 32, 10}, {0.6f, 0.45f, 0.62f}));
    b.Box({}, Vector3::one(), BoxFaces::All & ~BoxFaces::NegY);
    b.SetColor(Color(0.82f, 0.82f, 0.82f))
        .SetTransform(Place({-0.3f, 0.5f, -0.18f}, {-8, -25, 18}, {0.55f, 0.6f, 0.5f}));
    b.Box({}, Vector3::one(), BoxFaces::All & ~BoxFaces::NegY);
    return b.Build("Boulder");
}

// Five layers of 0.2 with centres at 0.1, 0.3 and so on to 0.9 stack to a height of exactly 1.
// They narrow from 1.0 to 0.8 and turn by -3 and 4 degrees in turn, which breaks up the straight
// edges.
MeshHandle Mesa() {
    MeshBuilder b;
    const Color strata[5] = {H(0xa9502e), H(0xc86a3c), H(0xdb8e5a), H(0xb95c35), H(0xe3a46c)};
    const float widths[5] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f};
    for (int i = 0; i < 5; ++i) {
        b.SetColor(strata[i]).SetTransform(
            Place({0, 0.1f + 0.2f * static_cast<float>(i), 0}, {0, static_cast<float>(i % 2 ? 4 : -3), 0}));
        b.Box({}, {widths[i], 0.2f, widths[i] * 0.92f}, BoxFaces::All & ~(BoxFaces::NegY | BoxFaces::PosY));
    }
    return b.Build("Mesa");
}

MeshHandle Cactus() {
    MeshBuilder b;
    b.SetColor(H(0x4d8a3a)).Capsule({0, 0.8f, 0}, 0.12f, 1.6f, 6, 2);
    b.SetColor(H(0x569640)).Capsule({0.3f, 1.05f, 0}, 0.08f, 0.55f, 6, 1);
    b.Capsule({-0.26f, 0.85f, 0}, 0.075f, 0.45f, 6, 1);
    // The capsules lying on their sides bridge the trunk at x 0 and the upright arms at 0.3 and
    // -0.26. They join the arms below their middles, which gives the elbows.
    b.SetTransform(Place({0.17f, 0.82f, 0}, {0, 0, 90})).Capsule({}, 0.075f, 0.34f, 6, 1);
    b.SetTransform(Place({-0.15f, 0.68f, 0}, {0, 0, 90})).Capsule({}, 0.07f, 0.3f, 6, 1);
    return b.Build("Cactus");
}

// The cones run from 0.6 to 2.1, 1.35 to 2.7 and 2.1 to 3.3, so none starts above the tip of the
// one beneath and the crown has no gap. The trunk ends at 0.9, inside the lowest cone.
MeshHandle Conifer() {
    MeshBuilder b;
    b.SetColor(H(0x6b4a2f)).Cylinder({0, 0, 0}, 0.14f, 0.1f, 0.9f, 6, false, false);
    b.SetColor(H(0x2f6e3c)).Cylinder({0, 0.6f, 0}, 1.0f, 0.0f, 1.5f, 7);
    b.SetColor(H(0x367b43)).Cylinder({0, 1.35f, 0}, 0.78f, 0.0f, 1.35f, 7);
    b.SetColor(H(0x40894b)).Cylinder({0, 2.1f, 0}, 0.55f, 0.0f, 1.2f, 7);
    return b.Build("Conifer");
}

// The large ball reaches down to 1.0 and hides the open top of the trunk at 1.4. Two smaller balls
// at different heights and depths make the outline uneven.
MeshHandle Broadleaf() {
    MeshBuilder b;
    b.SetColor(H(0x6b4a2f)).Cylinder({0, 0, 0}, 0.14f, 0.1f, 1.4f, 6, false, false);
    b.SetColor(H(0x5fa34a)).Sphere({0, 2.0f, 0}, 1.0f, 4, 7);
    b.SetColor(H(0x559a42)).Sphere({0.5f, 1.7f, 0.3f}, 0.65f, 3, 6);
    b.SetColor(H(0x68ad50)).Sphere({-0.45f, 1.8f, -0.2f}, 0.7f, 3, 6);
    return b.Build("Broadleaf");
}

// ---- night city --------------------------------------------------------------------------------------

constexpr int kNeonStoreys = 6;
constexpr float kNeonStorey = 1.0f / kNeonStoreys;

// The night tower comes in two meshes that fit together: the dark walls, and the lit windows between
// them, which glow with their own material.
MeshHandle NeonTower() {
    // Each wall fills the lower 0.7 of its storey. NeonWindows fills the remaining 0.3, so the two
    // shares must keep adding up to 1 or the meshes would overlap or leave gaps.
    MeshBuilder b;
    for (int i = 0; i < kNeonStoreys; ++i)
        b.SetColor(Color::white())
            .Box({0, kNeonStorey * (static_cast<float>(i) + 0.35f), 0}, {1, kNeonStorey * 0.7f, 1}, kSeen);
    return b.Build("NeonTower");
}

// Centred at 0.85 of a storey with a height of 0.3, a window runs from 0.7 to 1.0 of it. The
// topmost one therefore ends exactly at height 1.
MeshHandle NeonWindows() {
    MeshBuilder b;
    for (int i = 0; i < kNeonStoreys; ++i)
        b.SetColor(Color::white())
            .Box({0, kNeonStorey * (static_cast<float>(i) + 0.85f), 0}, {1, kNeonStorey * 0.3f, 1}, kSeen);
    return b.Build("NeonWindows");
}

// Modelled across the whole road and centred on x 0, with the posts at 3.1, outside the kerbs that
// end at 2.72. The beam's width of 6.38 is the 6.2 between post centres plus one post thickness,
// so it ends flush with their outer faces.
MeshHandle NeonArch() {
    MeshBuilder b;
    b.SetColor(Color::white());
    for (float x : {-3.1f, 3.1f})
        b.Box({x, 2.3f, 0}, {0.18f, 4.6f, 0.18f});
    b.Box({0, 4.6f, 0}, {6.38f, 0.18f, 0.18f});
    b.SetColor(Color(0.6f, 0.6f, 0.6f)).Box({0, 4.2f, 0}, {6.0f, 0.05f, 0.05f});
    return b.Build("NeonArch");
}

// ---- the hero -------------------------------------------------------------------------------------

MeshHandle HeroBoard() {
    // A positive pitch lowers the +z end, so -20 at the front and 20 at the rear turn both tips of
    // the board upward.
    MeshBuilder b;
    b.SetColor(H(0xff8a1e)).Box({0, 0.062f, 0}, {0.13f, 0.02f, 0.24f});
    b.SetTransform(Place({0, 0.068f, 0.14f}, {-20, 0, 0})).Box({}, {0.13f, 0.018f, 0.06f});
    b.SetTransform(Place({0, 0.068f, -0.14f}, {20, 0, 0})).Box({}, {0.13f, 0.018f, 0.06f});
    // The reset has to come first, or the dark plate would be built in the tilted space of the
    // rear tip.
    b.ResetTransform().SetColor(H(0x30343c)).Box({0, 0.048f, 0}, {0.1f, 0.01f, 0.2f});
    b.SetColor(H(0xffd23c)).Box({0, 0.0735f, 0.09f}, {0.11f, 0.004f, 0.03f});
    return b.Build("HeroBoard");
}

// The pads hang right under the dark plate, whose underside is at 0.043. They are a mesh apart
// from the board because they wear the emissive heroGlow material.
MeshHandle HeroBoardGlow() {
    MeshBuilder b;
    b.SetColor(H(0x40e8ff)).Box({0, 0.038f, 0.06f}, {0.08f, 0.01f, 0.05f});
    b.Box({0, 0.038f, -0.06f}, {0.08f, 0.01f, 0.05f});
    return b.Build("HeroBoardGlow");
}

// Suit, boots and gloves: one colour scheme, baked.
MeshHandle HeroBody() {
    // The figure is built upward from the board: the soles are at 0.073, just above the deck's top
    // at 0.072. Limbs are modelled at the origin and set in place by the transform, which is reset
    // before the next plain box.
    MeshBuilder b;
    const Color suit = H(0x2a6fdb), trim = H(0xf5f5f5), boots = H(0x22252b), belt = H(0xffc93c);
    for (float x : {-0.038f, 0.038f}) {
        b.SetColor(boots).Box({x, 0.088f, 0.008f}, {0.046f, 0.03f, 0.075f});
        // The roll changes sign with x, so the two legs mirror each other.
        b.SetColor(suit).SetTransform(Place({x, 0.135f, 0}, {-8, 0, x > 0 ? -6.0f : 6.0f}));
        b.Capsule({}, 0.022f, 0.09f, 6, 1);
        b.ResetTransform();
    }
    b.SetColor(belt).Box({0, 0.183f, 0}, {0.1f, 0.016f, 0.06f});
    b.SetColor(suit).SetTransform(Place({0, 0.225f, 0.004f}, {8, 0, 0})).Capsule({}, 0.046f, 0.1f, 7, 2);
    b.ResetTransform().SetColor(trim).Box({0, 0.235f, 0.04f}, {0.03f, 0.06f, 0.012f});
    // Arms out for balance, gloves white.
    for (float side : {-1.0f, 1.0f}) {
        // The roll lowers the outer end of the arm. Half of its 0.085 length, turned by 62
        // degrees, ends near x 0.108 and y 0.215, where the glove covers it.
        b.SetColor(suit).SetTransform(Place({side * 0.07f, 0.235f, 0}, {0, 0, side * 62.0f}));
        b.Capsule({}, 0.017f, 0.085f, 6, 1);
        b.SetColor(trim).SetTransform(Place({side * 0.112f, 0.212f, 0}, {0, 0, 0})).Sphere({}, 0.019f, 3, 6);
        b.ResetTransform();
    }
    return b.Build("HeroBody");
}

// The ball spans y 0.256 to 0.344. The helmet's ball is slightly larger and sits 0.018 higher and
// further back, so the lower front of this one stays visible as the face.
MeshHandle HeroSkin() {
    MeshBuilder b;
    b.SetColor(H(0xf2c29b)).Sphere({0, 0.3f, 0.006f}, 0.044f, 5, 8);
    return b.Build("HeroSkin");
}

MeshHandle HeroHelmet() {
    MeshBuilder b;
    // A cap of the ball above the face's equator, a visor strip and a crest: readable from behind.
    b.SetColor(H(0xe8352e)).Sphere({0, 0.318f, -0.012f}, 0.046f, 5, 8);
    b.SetColor(H(0x1c2330)).Box({0, 0.305f, 0.038f}, {0.07f, 0.022f, 0.02f});
    // The helmet's ball tops out at 0.364 and the crest at 0.368, so the crest stands just proud
    // of it.
    b.SetColor(H(0xffffff)).Box({0, 0.362f, -0.012f}, {0.012f, 0.012f, 0.08f});
    return b.Build("HeroHelmet");
}

// A band round the neck and two tails behind it. The negative pitch makes the tails droop toward
// the rear, and their opposite yaws keep them from lying over each other.
MeshHandle HeroScarf() {
    MeshBuilder b;
    b.SetColor(H(0xffd23c)).Box({0, 0.265f, 0}, {0.07f, 0.016f, 0.07f});
    b.SetTransform(Place({0.012f, 0.255f, -0.07f}, {-20, 8, 0})).Box({}, {0.03f, 0.008f, 0.09f});
    b.SetTransform(Place({-0.01f, 0.245f, -0.06f}, {-28, -10, 0})).Box({}, {0.026f, 0.008f, 0.07f});
    return b.Build("HeroScarf");
}

// Fills the whole set in one go. The baked materials are white because the colours are in the
// vertices; tinted materials are made where one mesh is to appear in several colours.
Assets Make() {
    Assets a;
    a.baked = Mat("Baked", Color::white());
    a.glow = Mat("Glow", Color::black(), Color::white());
    a.groundMat = Mat("Ground", Color::white());
    // Higher queues are drawn later, which is what puts the ground behind the scenery in drawing
    // order.
    a.groundMat->renderQueue = 2450;
    a.heroBaked = Mat("Hero", Color::white());
    // The hero is drawn early, so the depth test can reject the road and scenery pixels he covers.
    a.heroBaked->renderQueue = 1900;

    // The dashes at 0.85 on either side split the road of width 5 into three lanes, the middle one
    // 1.7 wide.
    const DeckStyle city{.asphalt = H(0x4b5058),
                         .dash = H(0xf2f2f2),
                         .dashX = {-0.85f, 0.85f},
                         .dashLines = 2,
                         .edgeLines = true,
                         .edge = H(0xe6e6e6),
                         .kerbA = H(0xd4d4d4),
                         .kerbB = H(0xbdbdbd),
                         .kerbHeight = 0.12f,
                         .vergeA = H(0xc6bfb2),
                         .vergeB = H(0xb8b1a4),
                         .vergeWidth = 3.3f,
                         .vergeHeight = 0.12f,
                         .ground = H(0x9c9a92)};
    // With a single dash line only dashX[0] is read, and it runs down the centre.
    const DeckStyle canyon{.asphalt = H(0x5e463b),
                           .dash = H(0xf0c14b),
                           .dashX = {0.0f, 0.0f},
                           .dashLines = 1,
                           .edgeLines = true,
                           .edge = H(0xe9dcc0),
                           .kerbA = H(0xcf9a62),
                           .kerbB = H(0xc99460),
                           .kerbHeight = 0.03f,
                           .vergeA = H(0xd8a66c),
                           .vergeB = H(0xd19f65),
                           .vergeWidth = 4.0f,
                           .vergeHeight = 0.03f,
                           .ground = H(0xc98f58)};
    const DeckStyle forest{.asphalt = H(0x3f4443),
                           .dash = H(0xf2f2f2),
                           .dashX = {0.0f, 0.0f},
                           .dashLines = 1,
                           .edgeLines = true,
                           .edge = H(0xf0f0f0),
                           .kerbA = H(0x8a8f86),
                           .kerbB = H(0x7f847b),
                           .kerbHeight = 0.06f,
                           .vergeA = H(0x5d9b47),
                           .vergeB = H(0x56923f),
                           .vergeWidth = 4.0f,
                           .vergeHeight = 0.04f,
                           .ground = H(0x4c8a3c)};
    // At night the marks glow: they are NeonStrips, drawn with a light of their own.
    const DeckStyle neon{.asphalt = H(0x17161f),
                         .dash = H(0x000000),
                         .dashX = {0.0f, 0.0f},
                         .dashLines = 0,
                         .edgeLines = false,
                         .edge = H(0x000000),
                         .kerbA = H(0x2c2742),
                         .kerbB = H(0x262138),
                         .kerbHeight = 0.12f,
                         .vergeA = H(0x221d36),
                         .vergeB = H(0x28223f),
                         .vergeWidth = 3.3f,
                         .vergeHeight = 0.12f,
                         .ground = H(0x15121f)};
    // Both arrays are indexed by the value of Theme, so their order must follow the enum: City,
    // Canyon, Forest, NeonNight. A new theme needs an entry in each.
    const DeckStyle* styles[kThemeCount] = {&city, &canyon, &forest, &neon};
    const char* names[kThemeCount] = {"CityDeck", "CanyonDeck", "ForestDeck", "NeonDeck"};
    for (int t = 0; t < kThemeCount; ++t) {
        a.deck[static_cast<size_t>(t)] =
            Deck(names[t], *styles[t], t == static_cast<int>(Theme::Forest) ? Fence : nullptr);
        // Takes the same style as the deck above, so its inner edge matches that deck's verge.
        a.ground[static_cast<size_t>(t)] = Ground("Ground", *styles[t]);
    }
    a.neonStrips = NeonStrips();

    a.tower = Tower();
    a.shop = Shop();
    a.stepped = Stepped();
    a.lamp = Lamp();
    a.planterTree = PlanterTree();
    a.boulder = Boulder();
    a.mesa = Mesa();
    a.cactus = Cactus();
    a.conifer = Conifer();
    a.broadleaf = Broadleaf();
    a.neonTower = NeonTower();
    a.neonWindows = NeonWindows();
    a.neonArch = NeonArch();

    for (uint32_t c : {0xe9c27au, 0xe07b6au, 0x86b8d0u, 0xf2e6c8u, 0xa3c88fu, 0xc9a3dcu, 0xf0a868u})
        a.cityWalls.push_back(Mat("CityWall", H(c)));
    for (uint32_t c : {0xc8683eu, 0xb45c36u, 0xd8804cu, 0xa85232u, 0x8e938au, 0x7b8277u})
        a.rockTints.push_back(Mat("Rock", H(c)));
    // The first tint is white, which leaves the greens baked into the tree meshes as they are.
    for (uint32_t c : {0xffffffu, 0xdcefd0u, 0xc8dcbcu, 0xe8f4c8u})
        a.leafTints.push_back(Mat("Leaves", H(c)));
    for (uint32_t c : {0x2a2645u, 0x1f2a40u, 0x312243u, 0x24213au})
        a.neonBodies.push_back(Mat("NeonBody", H(c)));
    // The base colour is black and the hue is in the emission, so the windows keep their colour
    // whatever the scene's light.
    for (uint32_t c : {0xffc040u, 0x40e8ffu, 0xff50d0u, 0xa070ffu})
        a.neonWindowGlows.push_back(Mat("NeonWindow", Color::black(), H(c)));
    for (uint32_t c : {0xff40e0u, 0x40e8ffu})
        a.neonArchGlows.push_back(Mat("NeonArch", Color::black(), H(c)));

    a.heroBoard = HeroBoard();
    a.heroBoardGlow = HeroBoardGlow();
    a.heroBody = HeroBody();
    a.heroSkin = HeroSkin();
    a.heroHelmet = HeroHelmet();
    a.heroScarf = HeroScarf();
    a.heroGlow = Mat("HeroGlow", Color::black(), Color(0.9f, 1.0f, 1.0f));
    // The same queue as heroBaked, so the glowing parts are drawn along with the rest of the hero.
    a.heroGlow->renderQueue = 1900;
    // A disc of radius 1, flattened onto the road and stretched along the board by its transform.
    a.heroShadow = MeshBuilder()
                       .SetColor(Color::black())
                       .Cylinder({}, 1.0f, 1.0f, 0.0f, 12, false, true)
                       .Build("Shadow");
    a.shadow = Mat("Shadow", Color(0, 0, 0, 0.35f));
    // The alpha of 0.35 needs the transparent mode to blend with the road beneath.
    a.shadow->renderMode = RenderMode::Transparent;
    return a;
}

}  // namespace

// The static local is built on the first call, once even if threads race for it, and stays until
// the program ends. The reference can therefore be kept.
const Assets& GetAssets() {
    static const Assets assets = Make();
    return assets;
}

// Fog ends a little past the game's horizon (new rows of road appear 100 ahead), so the end of the
// road is never seen; below the horizon the sky is the fog's colour, so the two meet without a seam.
const ThemeColors& ColorsOf(Theme t) {
    // The table is filled once, on the first call. Fog is linear from start to end: in the city,
    // 30 to 118, a row appearing at 100 is already about 80 percent fog.
    static const auto colors = [] {
        std::array<ThemeColors, kThemeCount> c{};
        auto set = [&](Theme theme, uint32_t top, uint32_t horizon, uint32_t fog, float start, float end,
                       Color ambient, uint32_t sun, float intensity, Vector3 sunEuler) {
            ThemeColors& k = c[static_cast<size_t>(theme)];
            k.skyTop = H(top);
            k.skyHorizon = H(horizon);
            k.skyBottom = k.fog = H(fog);
            k.fogStart = start;
            k.fogEnd = end;
            k.ambient = ambient;
            k.sun = H(sun);
            k.sunIntensity = intensity;
            k.sunEuler = sunEuler;
        };
        // A clear afternoon.
        set(Theme::City, 0x3d8be0, 0xcfe8f6, 0xcfe8f6, 30, 118, {0.58f, 0.6f, 0.66f}, 0xfff4e0, 0.62f,
            {48, -35, 0});
        // Blue above, dust at the horizon.
        set(Theme::Canyon, 0x4a86cf, 0xf6d6a6, 0xf2d1a0, 25, 115, {0.62f, 0.55f, 0.5f}, 0xfff0d8, 0.66f,
            {40, 30, 0});
        // Morning mist.
        set(Theme::Forest, 0x6aa2c6, 0xd5e5d6, 0xcddfcf, 15, 105, {0.55f, 0.62f, 0.58f}, 0xfffbe8, 0.55f,
            {55, -20, 0});
        // Violet haze under a black sky; the moon and the haze light the hero enough to read.
        set(Theme::NeonNight, 0x080620, 0x40195e, 0x2c1148, 20, 115, {0.34f, 0.3f, 0.46f}, 0x9a9cff, 0.55f,
            {35, 25, 0});
        return c;
    }();
    // The modulo keeps an out-of-range value inside the table: 5 would give entry 1, Canyon.
    return colors[static_cast<size_t>(t) % kThemeCount];
}

// Creates the object in its parent's world, or in the current world if the parent is null. The
// mesh and material are passed on as shared handles, so many parts can use the same ones.
GameObject* AddPart(Transform* parent, const char* name, const MeshHandle& mesh,
                    const MaterialHandle& material, Vector3 position, Vector3 scale, float yawDegrees) {
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* go = w->CreateObject(name, parent);
    Transform* t = go->transform();
    t->SetLocalPosition(position);
    // A new object starts unturned, so a yaw of zero needs no rotation set.
    if (yawDegrees != 0.0f) t->SetLocalRotation(Quaternion::Euler(0, yawDegrees, 0));
    t->SetLocalScale(scale);
    go->AddComponent<MeshFilter>(mesh);
    go->AddComponent<MeshRenderer>(material);
    return go;
}

}  // namespace bexo::look::detail
