// The dressing of one road block per theme: a shared deck and scenery placed by the block's seed.
#include <algorithm>

#include "content/look/look.h"
#include "content/look/look_assets.h"
#include "engine/scene/world.h"

namespace bexo::look {

using detail::AddPart;
using detail::Assets;
using detail::Dice;

namespace {

// Picks from a slice of the list: it starts at `from` and runs for `count` entries, or to the end
// of the list when `count` is 0. The slice must lie inside the list and must not be empty.
const MaterialHandle& Pick(const std::vector<MaterialHandle>& list, Dice& d, size_t from = 0,
                           size_t count = 0) {
    size_t n = count ? count : list.size() - from;
    return list[from + static_cast<size_t>(d.Below(static_cast<int>(n)))];
}

// Facades face the road: -x on the right-hand side, +x (turned about) on the left.
float FacingYaw(float side) {
    return side > 0 ? 0.0f : 180.0f;
}

// A place along the block for something reaching `radius` around its centre, so that nothing pokes
// into the next block (which may be of another theme, or retired while this one is still in view).
float Along(Dice& d, float radius) {
    // The cap keeps the lower bound of the range from passing the upper one. A radius of half a
    // block or more leaves only the middle of the block as a place.
    radius = std::min(radius, kBlockSize * 0.5f);
    return d.Range(radius, kBlockSize - radius);
}

// Fills a side of the block with a row of footprints along z, each `minLen` to `maxLen` long.
template <class F>
void Row(Dice& d, float minLen, float maxLen, float minGap, float maxGap, F place) {
    float z = d.Range(0.0f, 1.5f);
    while (z < kBlockSize - 2.0f) {
        // The last footprint is cut to end at the block's edge rather than run into the next
        // block.
        float len = std::min(d.Range(minLen, maxLen), kBlockSize - z);
        // Only a cut footprint can be this short, so this ends the row. With a `minLen` of 5, a
        // remainder under 3 stays empty instead of holding a sliver.
        if (len < minLen * 0.6f) break;
        // `place` gets the centre of the footprint, not its near end: one starting at 2 and 6 long
        // is placed at 5.
        place(z + len * 0.5f, len);
        z += len + d.Range(minGap, maxGap);
    }
}

void DressCity(StaticProps& t, Dice& d, const Assets& a) {
    for (float side : {-1.0f, 1.0f}) {
        Row(d, 5.0f, 9.0f, 0.4f, 1.6f, [&](float z, float len) {
            int kind = d.Below(10);
            // Adding half the depth keeps the road-side edge of a centred footprint 6.7 to 7.5
            // from the middle of the road, however deep the building is. A depth of 6 with no
            // setback puts the centre at 9.7.
            float depth = d.Range(5.0f, 9.0f), x = side * (6.7f + depth * 0.5f + d.Range(0.0f, 0.8f));
            const MeshHandle& mesh = kind < 5 ? a.tower : (kind < 8 ? a.stepped : a.shop);
            // The height ranges split `kind` just as the meshes above do, so the two must change
            // together: a roll of 6 gives a stepped building 6 to 12 high.
            float h =
                kind < 5 ? d.Range(9.0f, 22.0f) : (kind < 8 ? d.Range(6.0f, 12.0f) : d.Range(3.2f, 5.0f));
            t.Add("Building", mesh, Pick(a.cityWalls, d), {x, 0, z}, {depth, h, len}, FacingYaw(side));
        });
        // On a block 35 long these are the quarter points, so lamps stay 17.5 apart across the
        // joint between two city blocks, and the tree stands midway between them.
        for (float z : {8.75f, 26.25f})
            t.Add("Lamp", a.lamp, a.baked, {side * 3.3f, 0.12f, z}, Vector3::one(), FacingYaw(side));
        if (d.Chance(0.8f))
            t.Add("Tree", a.planterTree, a.baked, {side * 5.1f, 0.12f, 17.5f}, Vector3::one(),
                  d.Range(0, 360));
    }
}

void DressCanyon(StaticProps& t, Dice& d, const Assets& a) {
    for (float side : {-1.0f, 1.0f}) {
        int rocks = 3 + d.Below(2);
        for (int i = 0; i < rocks; ++i) {
            float s = d.Range(1.6f, 4.2f);
            Vector3 size{s * d.Range(0.8f, 1.3f), s * d.Range(0.6f, 1.2f), s * d.Range(0.8f, 1.3f)};
            // The rock is turned to any angle, so its corners count: half the diagonal of a square
            // is about 0.707 of its side, and 0.72 covers that. A unit-wide mesh scaled to 4 by 3
            // reaches 2.88.
            float reach = 0.72f * std::max(size.x, size.z);
            // The first four rock tints belong to the canyon and the forest takes the two after
            // them, so the order of that list matters.
            t.Add("Rock", a.boulder, Pick(a.rockTints, d, 0, 4),
                  {side * d.Range(8.0f, 12.0f), 0, Along(d, reach)}, size, d.Range(0, 360));
        }
        int mesas = 1 + d.Below(2);
        for (int i = 0; i < mesas; ++i) {
            float w = d.Range(9.0f, 16.0f);
            t.Add("Mesa", a.mesa, a.baked, {side * d.Range(17.0f, 32.0f), 0, Along(d, 0.72f * w)},
                  {w, d.Range(7.0f, 20.0f), w}, d.Range(0, 360));
        }
        int cacti = 1 + d.Below(3);
        for (int i = 0; i < cacti; ++i) {
            float s = d.Range(0.8f, 1.35f);
            t.Add("Cactus", a.cactus, a.baked, {side * d.Range(3.6f, 6.4f), 0.03f, Along(d, 0.5f * s)},
                  {s, s, s}, d.Range(0, 360));
        }
        for (int i = 0; i < 2; ++i) {
            float s = d.Range(0.3f, 0.7f);
            t.Add("Stone", a.boulder, Pick(a.rockTints, d, 0, 4),
                  {side * d.Range(3.2f, 6.5f), 0.03f, Along(d, s)}, {s, s * 0.7f, s}, d.Range(0, 360));
        }
    }
}

void DressForest(StaticProps& t, Dice& d, const Assets& a) {
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < 7; ++i) {
            float s = d.Range(0.9f, 1.7f);
            bool broad = d.Chance(0.2f);
            float reach = (broad ? 1.2f : 1.0f) * s;
            // Each tree has its own stretch of 5 with a roll of up to 4 inside it, which spreads
            // the seven along the block. The clamp then pulls in those at the ends: on a block 35
            // long, a pine of scale 1.7 rolled at 34 moves to 33.3.
            float z =
                std::clamp(static_cast<float>(i) * 5.0f + d.Range(0.0f, 4.0f), reach, kBlockSize - reach);
            t.Add(broad ? "Oak" : "Pine", broad ? a.broadleaf : a.conifer, Pick(a.leafTints, d),
                  {side * d.Range(5.0f, 13.0f), 0.0f, z}, {s, s * d.Range(0.9f, 1.25f), s}, d.Range(0, 360));
        }
        for (int i = 0; i < 5; ++i) {
            float s = d.Range(2.0f, 3.2f);
            // The same spreading for the larger back row, in stretches of 7.
            float z = std::clamp(static_cast<float>(i) * 7.0f + d.Range(0.0f, 6.0f), s, kBlockSize - s);
            t.Add("Pine", a.conifer, Pick(a.leafTints, d), {side * d.Range(15.0f, 30.0f), 0.0f, z}, {s, s, s},
                  d.Range(0, 360));
        }
        if (d.Chance(0.6f)) {
            float s = d.Range(0.5f, 1.1f);
            t.Add("Rock", a.boulder, Pick(a.rockTints, d, 4, 2),
                  {side * d.Range(4.4f, 6.5f), 0.04f, Along(d, 1.2f * s)}, {s * 1.2f, s * 0.7f, s},
                  d.Range(0, 360));
        }
    }
}

void DressNeon(StaticProps& t, Dice& d, const Assets& a) {
    t.Add("Glow", a.neonStrips, a.glow, Vector3::zero());
    for (float side : {-1.0f, 1.0f}) {
        Row(d, 4.0f, 7.0f, 0.8f, 2.5f, [&](float z, float len) {
            float depth = d.Range(4.0f, 7.0f), x = side * (6.6f + depth * 0.5f + d.Range(0.0f, 1.5f));
            // Rolled once and used for both the tower and its windows, so that the two meshes
            // coincide. Their materials are picked separately.
            Vector3 size{depth, d.Range(12.0f, 30.0f), len};
            t.Add("Tower", a.neonTower, Pick(a.neonBodies, d), {x, 0, z}, size, FacingYaw(side));
            t.Add("Windows", a.neonWindows, Pick(a.neonWindowGlows, d), {x, 0, z}, size, FacingYaw(side));
        });
    }
    if (d.Chance(0.75f)) t.Add("Arch", a.neonArch, Pick(a.neonArchGlows, d), {0, 0, 17.5f});
}

}  // namespace

const char* ThemeName(Theme t) {
    switch (t) {
        case Theme::City:
            return "City";
        case Theme::Canyon:
            return "Canyon";
        case Theme::Forest:
            return "Forest";
        case Theme::NeonNight:
            return "NeonNight";
    }
    // Reached only by a value outside the enumerators above.
    return "City";
}

GameObject* BuildRoadBlock(Transform* parent, Theme theme, uint32_t variantSeed) {
    const Assets& a = detail::GetAssets();
    // Wraps a theme number past the end back into range before it indexes the deck and ground
    // arrays: `kThemeCount` itself becomes 0.
    int index = static_cast<int>(theme) % kThemeCount;
    theme = static_cast<Theme>(index);
    // Without a parent the look is created in the current world, so one must be set by then.
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* look = w->CreateObject("Look", parent);
    Transform* t = look->transform();
    AddPart(t, "Road", a.deck[static_cast<size_t>(index)], a.baked, Vector3::zero());
    AddPart(t, "Ground", a.ground[static_cast<size_t>(index)], a.groundMat, Vector3::zero());
    // The scenery is about a hundred bytes a piece as props, against most of a kilobyte as objects, over
    // thousands of pieces in every theme's blocks.
    StaticProps& props = *look->AddComponent<StaticProps>();
    // Room for a whole block without regrowing: the forest, for one, adds at most 13 pieces a
    // side, 26 in all.
    props.props.reserve(32);
    // Mixing in the theme index gives the four themes different dice for the same variant: variant
    // 50 with index 2 seeds 202.
    Dice d(variantSeed * 4u + static_cast<uint32_t>(index));
    switch (theme) {
        case Theme::City:
            DressCity(props, d, a);
            break;
        case Theme::Canyon:
            DressCanyon(props, d, a);
            break;
        case Theme::Forest:
            DressForest(props, d, a);
            break;
        case Theme::NeonNight:
            DressNeon(props, d, a);
            break;
    }
    // Nothing is added after dressing, so the unused part of the reservation can be given back.
    props.props.shrink_to_fit();
    return look;
}

}  // namespace bexo::look
