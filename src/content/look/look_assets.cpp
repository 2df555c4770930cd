#include "content/look/look_assets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/scene/world.h"

namespace bexo::look::detail {

namespace {

Color H(uint32_t rgb) {
    return Color::Hex(rgb);
}

Matrix4x4 Place(Vector3 t, Vector3 euler = {}, Vector3 s = Vector3::one()) {
    return Matrix4x4::TRS(t, Quaternion::Euler(euler), s);
}

MaterialHandle Mat(const char* name, Color color, Color emission = Color::black()) {
    auto m = std::make_shared<Material>(name);
    m->SetColor(color);
    if (emission.r + emission.g + emission.b > 0) m->SetColor(ShaderId::EmissionColor, emission);
    return m;
}

constexpr float kSeg = 5.0f;  // length of one cut of the long surfaces, so the bend has vertices to curve
constexpr float kKerbWidth = 0.22f;

// A box from x0..x1, y0..y1, z0..z1 cut every kSeg along z.
void LongBox(MeshBuilder& b, float x0, float x1, float y0, float y1, float z0, float z1) {
    for (float z = z0; z < z1 - 1e-3f; z += kSeg) {
        float ze = std::min(z + kSeg, z1);
        b.Box({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z + ze) * 0.5f}, {x1 - x0, y1 - y0, ze - z});
    }
}

// The span from a to c away from the centre line, on one side.
std::pair<float, float> Span(float side, float a, float c) {
    return side > 0 ? std::pair{a, c} : std::pair{-c, -a};
}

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

float VergeOut(const DeckStyle& s) {
    return kRoadHalfWidth + kKerbWidth + s.vergeWidth;
}

MeshHandle Deck(const char* name, const DeckStyle& s, void (*extra)(MeshBuilder&, const DeckStyle&) = nullptr) {
    MeshBuilder b;
    const float L = kBlockSize, W = kRoadHalfWidth;
    b.SetColor(s.asphalt).Plane({0, 0, L * 0.5f}, 2 * W, L, 1, static_cast<int>(L / kSeg));
    b.SetColor(s.dash);
    const char* skip = getenv("SKIP") ? getenv("SKIP") : "";
    for (int i = 0; i < (strchr(skip, 'd') ? 0 : s.dashLines); ++i)
        for (float z = 0.0f; z < L - 1e-3f; z += kSeg)
            b.Box({s.dashX[i], 0.006f, z + 1.6f}, {0.09f, 0.012f, 1.8f});
    const float kerbOut = W + kKerbWidth, vergeOut = VergeOut(s);
    for (float side : {-1.0f, 1.0f}) {
        if (s.edgeLines && !strchr(skip, 'e')) {
            b.SetColor(s.edge);
            auto [x0, x1] = Span(side, W - 0.26f, W - 0.17f);
            LongBox(b, x0, x1, 0.0f, 0.012f, 0.0f, L);
        }
        int k = 0;
        for (float z = 0.0f; z < (strchr(skip, 'k') ? 0 : L - 1e-3f); z += kSeg * 0.5f, ++k) {
            auto [x0, x1] = Span(side, W, kerbOut);
            b.SetColor(k % 2 ? s.kerbB : s.kerbA);
            b.Box({(x0 + x1) * 0.5f, s.kerbHeight * 0.5f, z + kSeg * 0.25f}, {x1 - x0, s.kerbHeight, kSeg * 0.5f});
        }
        k = 0;
        for (float z = 0.0f; z < (strchr(skip, 'v') ? 0 : L - 1e-3f); z += kSeg, ++k) {
            auto [x0, x1] = Span(side, kerbOut, vergeOut);
            b.SetColor(k % 2 ? s.vergeB : s.vergeA);
            b.Box({(x0 + x1) * 0.5f, s.vergeHeight * 0.5f, z + kSeg * 0.5f}, {x1 - x0, s.vergeHeight, kSeg});
        }
        // The ground runs far out, so that its edge lies deep in the fog.
        const float far = getenv("FAR") ? atof(getenv("FAR")) : 150.0f;
        if (!strchr(skip, 'g')) b.SetColor(s.ground).Plane({side * (vergeOut + far) * 0.5f, 0.0f, L * 0.5f}, far - vergeOut, L, 1,
                                   static_cast<int>(L / kSeg));
    }
    if (extra) extra(b, s);
    return b.Build(name);
}

// A split-rail fence along the forest verge.
void Fence(MeshBuilder& b, const DeckStyle& s) {
    for (float side : {-1.0f, 1.0f}) {
        float x = side * (kRoadHalfWidth + kKerbWidth + 0.9f);
        for (float z = 0.0f; z < kBlockSize - 1e-3f; z += kSeg * 0.5f) {
            b.SetColor(H(0x7a5a3a)).Box({x, s.vergeHeight + 0.3f, z + 0.1f}, {0.1f, 0.6f, 0.1f});
            b.SetColor(H(0x8e6c46));
            b.Box({x, s.vergeHeight + 0.45f, z + kSeg * 0.25f + 0.1f}, {0.05f, 0.06f, kSeg * 0.5f});
            b.Box({x, s.vergeHeight + 0.22f, z + kSeg * 0.25f + 0.1f}, {0.05f, 0.06f, kSeg * 0.5f});
        }
    }
}

MeshHandle NeonStrips() {
    MeshBuilder b;
    b.SetColor(H(0x38e8ff));
    for (float x : {-0.85f, 0.85f})
        for (float z = 0.0f; z < kBlockSize - 1e-3f; z += kSeg)
            b.Box({x, 0.007f, z + 1.6f}, {0.1f, 0.014f, 1.8f});
    b.SetColor(H(0xff3ee0));
    for (float side : {-1.0f, 1.0f}) {
        auto [x0, x1] = Span(side, kRoadHalfWidth - 0.27f, kRoadHalfWidth - 0.16f);
        LongBox(b, x0, x1, 0.0f, 0.014f, 0.0f, kBlockSize);
        auto [k0, k1] = Span(side, kRoadHalfWidth + 0.02f, kRoadHalfWidth + 0.1f);
        LongBox(b, k0, k1, 0.12f, 0.135f, 0.0f, kBlockSize);
    }
    return b.Build("NeonStrips");
}

// ---- buildings (unit footprint, height 1, facade toward -x) ----------------------------------------

const Color kGlass = H(0x3c4a60);

// Storeys stacked from y0 to y1: wall, then a band of glass, in turn; no face lies over another, so
// no pixel is drawn twice.
void Storeys(MeshBuilder& b, float cx, float width, float y0, float y1, int bands, float glass) {
    float storey = (y1 - y0) / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        float base = y0 + storey * static_cast<float>(i), mid = base + storey * (1.0f - glass);
        b.SetColor(Color::white()).Box({cx, (base + mid) * 0.5f, 0}, {width, mid - base, width});
        b.SetColor(kGlass).Box({cx, (mid + base + storey) * 0.5f, 0}, {width, base + storey - mid, width});
    }
}

MeshHandle Tower() {
    MeshBuilder b;
    Storeys(b, 0, 1, 0.0f, 0.9f, 6, 0.4f);
    b.SetColor(Color::white()).Box({0, 0.95f, 0}, {1, 0.1f, 1});
    b.SetColor(H(0x8f949a)).Box({0.15f, 1.025f, 0.1f}, {0.3f, 0.05f, 0.25f});
    return b.Build("Tower");
}

MeshHandle Shop() {
    MeshBuilder b;
    b.SetColor(Color::white()).Box({0, 0.05f, 0}, {1, 0.1f, 1});
    b.SetColor(kGlass).Box({0, 0.25f, 0}, {1, 0.3f, 1});
    b.SetColor(Color::white()).Box({0, 0.45f, 0}, {1, 0.1f, 1});
    b.SetColor(H(0xe8604f)).Box({-0.56f, 0.43f, 0}, {0.12f, 0.04f, 0.9f});
    Storeys(b, 0, 1, 0.5f, 1.0f, 2, 0.45f);
    return b.Build("Shop");
}

MeshHandle Stepped() {
    MeshBuilder b;
    Storeys(b, 0, 1, 0.0f, 0.6f, 3, 0.35f);
    Storeys(b, 0.1f, 0.7f, 0.6f, 1.0f, 2, 0.35f);
    return b.Build("Stepped");
}

MeshHandle Lamp() {
    MeshBuilder b;
    b.SetColor(H(0x596068)).Cylinder({0, 0, 0}, 0.07f, 0.05f, 3.6f, 6);
    b.Box({-0.5f, 3.56f, 0}, {1.0f, 0.06f, 0.06f});
    b.SetColor(H(0x40464d)).Box({-0.95f, 3.5f, 0}, {0.34f, 0.1f, 0.18f});
    b.SetColor(H(0xfff1b8)).Box({-0.95f, 3.44f, 0}, {0.28f, 0.03f, 0.13f});
    return b.Build("Lamp");
}

MeshHandle PlanterTree() {
    MeshBuilder b;
    b.SetColor(H(0xa89d90)).Box({0, 0.2f, 0}, {0.9f, 0.4f, 0.9f});
    b.SetColor(H(0x6b4a2f)).Cylinder({0, 0.4f, 0}, 0.08f, 0.06f, 0.9f, 5);
    b.SetColor(H(0x5fa24a)).Sphere({0, 1.55f, 0}, 0.62f, 4, 7);
    b.SetColor(H(0x4f9140)).Sphere({0.28f, 1.25f, 0.15f}, 0.4f, 3, 6);
    return b.Build("PlanterTree");
}

// ---- canyon and forest ------------------------------------------------------------------------------

MeshHandle Boulder() {
    MeshBuilder b;
    b.SetColor(Color(0.92f, 0.92f, 0.92f)).SetTransform(Place({0, 0.36f, 0}, {0, 10, 5}, {1.0f, 0.72f, 0.9f}));
    b.Box({}, Vector3::one());
    b.SetColor(Color::white()).SetTransform(Place({0.22f, 0.72f, 0.08f}, {12, 32, 10}, {0.6f, 0.45f, 0.62f}));
    b.Box({}, Vector3::one());
    b.SetColor(Color(0.82f, 0.82f, 0.82f)).SetTransform(Place({-0.3f, 0.5f, -0.18f}, {-8, -25, 18}, {0.55f, 0.6f, 0.5f}));
    b.Box({}, Vector3::one());
    return b.Build("Boulder");
}

MeshHandle Mesa() {
    MeshBuilder b;
    const Color strata[5] = {H(0xa9502e), H(0xc86a3c), H(0xdb8e5a), H(0xb95c35), H(0xe3a46c)};
    const float widths[5] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f};
    for (int i = 0; i < 5; ++i) {
        b.SetColor(strata[i]).SetTransform(Place({0, 0.1f + 0.2f * static_cast<float>(i), 0},
                                                 {0, static_cast<float>(i % 2 ? 4 : -3), 0}));
        b.Box({}, {widths[i], 0.2f, widths[i] * 0.92f});
    }
    return b.Build("Mesa");
}

MeshHandle Cactus() {
    MeshBuilder b;
    b.SetColor(H(0x4d8a3a)).Capsule({0, 0.8f, 0}, 0.12f, 1.6f, 6, 2);
    b.SetColor(H(0x569640)).Capsule({0.3f, 1.05f, 0}, 0.08f, 0.55f, 6, 1);
    b.Capsule({-0.26f, 0.85f, 0}, 0.075f, 0.45f, 6, 1);
    b.SetTransform(Place({0.17f, 0.82f, 0}, {0, 0, 90})).Capsule({}, 0.075f, 0.34f, 6, 1);
    b.SetTransform(Place({-0.15f, 0.68f, 0}, {0, 0, 90})).Capsule({}, 0.07f, 0.3f, 6, 1);
    return b.Build("Cactus");
}

MeshHandle Conifer() {
    MeshBuilder b;
    b.SetColor(H(0x6b4a2f)).Cylinder({0, 0, 0}, 0.14f, 0.1f, 0.9f, 6);
    b.SetColor(H(0x2f6e3c)).Cylinder({0, 0.6f, 0}, 1.0f, 0.0f, 1.5f, 7);
    b.SetColor(H(0x367b43)).Cylinder({0, 1.35f, 0}, 0.78f, 0.0f, 1.35f, 7);
    b.SetColor(H(0x40894b)).Cylinder({0, 2.1f, 0}, 0.55f, 0.0f, 1.2f, 7);
    return b.Build("Conifer");
}

MeshHandle Broadleaf() {
    MeshBuilder b;
    b.SetColor(H(0x6b4a2f)).Cylinder({0, 0, 0}, 0.14f, 0.1f, 1.4f, 6);
    b.SetColor(H(0x5fa34a)).Sphere({0, 2.0f, 0}, 1.0f, 4, 7);
    b.SetColor(H(0x559a42)).Sphere({0.5f, 1.7f, 0.3f}, 0.65f, 3, 6);
    b.SetColor(H(0x68ad50)).Sphere({-0.45f, 1.8f, -0.2f}, 0.7f, 3, 6);
    return b.Build("Broadleaf");
}

// ---- night city --------------------------------------------------------------------------------------

// The night tower comes in two meshes that fit together: the dark walls, and the lit windows between
// them, which glow with their own material.
MeshHandle NeonTower() {
    MeshBuilder b;
    const float storey = 0.1f;
    for (int i = 0; i < 10; ++i)
        b.SetColor(Color::white()).Box({0, storey * (static_cast<float>(i) + 0.3f), 0}, {1, storey * 0.6f, 1});
    return b.Build("NeonTower");
}

MeshHandle NeonWindows() {
    MeshBuilder b;
    const float storey = 0.1f;
    for (int i = 0; i < 10; ++i)
        b.SetColor(Color::white()).Box({0, storey * (static_cast<float>(i) + 0.8f), 0}, {1, storey * 0.4f, 1});
    return b.Build("NeonWindows");
}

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
    MeshBuilder b;
    b.SetColor(H(0xff8a1e)).Box({0, 0.062f, 0}, {0.17f, 0.022f, 0.46f});
    b.SetTransform(Place({0, 0.068f, 0.25f}, {-18, 0, 0})).Box({}, {0.17f, 0.02f, 0.08f});
    b.SetTransform(Place({0, 0.068f, -0.25f}, {18, 0, 0})).Box({}, {0.17f, 0.02f, 0.08f});
    b.ResetTransform().SetColor(H(0x30343c)).Box({0, 0.047f, 0}, {0.13f, 0.012f, 0.36f});
    b.SetColor(H(0xffd23c)).Box({0, 0.074f, 0.12f}, {0.14f, 0.004f, 0.04f});
    return b.Build("HeroBoard");
}

MeshHandle HeroBoardGlow() {
    MeshBuilder b;
    b.SetColor(H(0x40e8ff)).Box({0, 0.036f, 0.12f}, {0.1f, 0.01f, 0.07f});
    b.Box({0, 0.036f, -0.12f}, {0.1f, 0.01f, 0.07f});
    return b.Build("HeroBoardGlow");
}

// Suit, boots and gloves: one colour scheme, baked.
MeshHandle HeroBody() {
    MeshBuilder b;
    const Color suit = H(0x2a6fdb), trim = H(0xf5f5f5), boots = H(0x22252b), belt = H(0xffc93c);
    for (float x : {-0.038f, 0.038f}) {
        b.SetColor(boots).Box({x, 0.088f, 0.008f}, {0.046f, 0.03f, 0.075f});
        b.SetColor(suit).SetTransform(Place({x, 0.135f, 0}, {-8, 0, x > 0 ? -6.0f : 6.0f}));
        b.Capsule({}, 0.022f, 0.09f, 6, 1);
        b.ResetTransform();
    }
    b.SetColor(belt).Box({0, 0.183f, 0}, {0.1f, 0.016f, 0.06f});
    b.SetColor(suit).SetTransform(Place({0, 0.225f, 0.004f}, {8, 0, 0})).Capsule({}, 0.046f, 0.1f, 7, 2);
    b.ResetTransform().SetColor(trim).Box({0, 0.235f, 0.04f}, {0.03f, 0.06f, 0.012f});
    // Arms out for balance, gloves white.
    for (float side : {-1.0f, 1.0f}) {
        b.SetColor(suit).SetTransform(Place({side * 0.07f, 0.235f, 0}, {0, 0, side * 62.0f}));
        b.Capsule({}, 0.017f, 0.085f, 6, 1);
        b.SetColor(trim).SetTransform(Place({side * 0.112f, 0.212f, 0}, {0, 0, 0})).Sphere({}, 0.019f, 3, 6);
        b.ResetTransform();
    }
    return b.Build("HeroBody");
}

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
    b.SetColor(H(0xffffff)).Box({0, 0.362f, -0.012f}, {0.012f, 0.012f, 0.08f});
    return b.Build("HeroHelmet");
}

MeshHandle HeroScarf() {
    MeshBuilder b;
    b.SetColor(H(0xffd23c)).Box({0, 0.265f, 0}, {0.07f, 0.016f, 0.07f});
    b.SetTransform(Place({0.012f, 0.255f, -0.07f}, {-20, 8, 0})).Box({}, {0.03f, 0.008f, 0.09f});
    b.SetTransform(Place({-0.01f, 0.245f, -0.06f}, {-28, -10, 0})).Box({}, {0.026f, 0.008f, 0.07f});
    return b.Build("HeroScarf");
}

Assets Make() {
    Assets a;
    a.baked = Mat("Baked", Color::white());
    a.glow = Mat("Glow", Color::black(), Color::white());

    a.deck[static_cast<int>(Theme::City)] =
        Deck("CityDeck", {H(0x4b5058), H(0xf2f2f2), {-0.85f, 0.85f}, 2, true, H(0xe6e6e6), H(0xd4d4d4),
                          H(0xbdbdbd), 0.12f, H(0xc6bfb2), H(0xb8b1a4), 3.3f, 0.12f, H(0x9c9a92)});
    a.deck[static_cast<int>(Theme::Canyon)] =
        Deck("CanyonDeck", {H(0x5e463b), H(0xf0c14b), {0.0f, 0.0f}, 1, true, H(0xe9dcc0), H(0xcf9a62),
                            H(0xc99460), 0.03f, H(0xd8a66c), H(0xd19f65), 4.0f, 0.03f, H(0xc98f58)});
    a.deck[static_cast<int>(Theme::Forest)] =
        Deck("ForestDeck",
             {H(0x3f4443), H(0xf2f2f2), {0.0f, 0.0f}, 1, true, H(0xf0f0f0), H(0x8a8f86), H(0x7f847b), 0.06f,
              H(0x5d9b47), H(0x56923f), 4.0f, 0.04f, H(0x4c8a3c)},
             Fence);
    a.deck[static_cast<int>(Theme::NeonNight)] =
        Deck("NeonDeck", {H(0x17161f), H(0x000000), {0.0f, 0.0f}, 0, false, H(0x000000), H(0x2c2742),
                          H(0x262138), 0.12f, H(0x221d36), H(0x28223f), 3.3f, 0.12f, H(0x15121f)});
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
    for (uint32_t c : {0xffffffu, 0xdcefd0u, 0xc8dcbcu, 0xe8f4c8u})
        a.leafTints.push_back(Mat("Leaves", H(c)));
    for (uint32_t c : {0x2a2645u, 0x1f2a40u, 0x312243u, 0x24213au})
        a.neonBodies.push_back(Mat("NeonBody", H(c)));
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
    return a;
}

}  // namespace

const Assets& GetAssets() {
    static const Assets assets = Make();
    return assets;
}

const ThemeColors& ColorsOf(Theme t) {
    static const ThemeColors colors[kThemeCount] = {
        // City: a clear afternoon.
        {H(0x3d8be0), H(0xcfe8f6), H(0xcfe8f6), H(0xcfe8f6), 35.0f, 260.0f, Color(0.58f, 0.6f, 0.66f),
         H(0xfff4e0), 0.62f, {48.0f, -35.0f, 0.0f}},
        // Canyon: blue above, dust at the horizon.
        {H(0x4a86cf), H(0xf6d6a6), H(0xf6d6a6), H(0xf2d1a0), 30.0f, 240.0f, Color(0.62f, 0.55f, 0.5f),
         H(0xfff0d8), 0.66f, {40.0f, 30.0f, 0.0f}},
        // Forest: morning mist.
        {H(0x6aa2c6), H(0xd5e5d6), H(0xcddfcf), H(0xcddfcf), 20.0f, 200.0f, Color(0.55f, 0.62f, 0.58f),
         H(0xfffbe8), 0.55f, {55.0f, -20.0f, 0.0f}},
        // Neon night: violet haze under a black sky.
        {H(0x080620), H(0x40195e), H(0x2c1148), H(0x2c1148), 25.0f, 230.0f, Color(0.25f, 0.22f, 0.36f),
         H(0x8a8cff), 0.45f, {35.0f, 25.0f, 0.0f}},
    };
    return colors[static_cast<int>(t) % kThemeCount];
}

GameObject* AddPart(Transform* parent, const char* name, const MeshHandle& mesh, const MaterialHandle& material,
                    Vector3 position, Vector3 scale, float yawDegrees) {
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* go = w->CreateObject(name, parent);
    Transform* t = go->transform();
    t->SetLocalPosition(position);
    if (yawDegrees != 0.0f) t->SetLocalRotation(Quaternion::Euler(0, yawDegrees, 0));
    t->SetLocalScale(scale);
    go->AddComponent<MeshFilter>(mesh);
    go->AddComponent<MeshRenderer>(material);
    return go;
}

}  // namespace bexo::look::detail
