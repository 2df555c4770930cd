// The look of the road and the hero as the track code builds it: blocks that stay within their length
// and leave the road clear, meshes shared between blocks, the same block from the same seed, a hero
// of the right size, the camera where the game looks for it, and a fog that hides the horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/look/look.h"
#include "engine/scene/scene.h"

using namespace bexo;
using look::Theme;

namespace {

// The order counts: the sharing test picks themes with i % 4, so blocks 0 and 4 are both City and
// block 1 is Canyon.
const Theme kThemes[] = {Theme::City, Theme::Canyon, Theme::Forest, Theme::NeonNight};

struct LookTest : ::testing::Test {
    World world;
    // The block is moved before it is built, so the builder works under a parent that already
    // stands at z. Destroying the block is left to the caller; otherwise it stays in the fixture's
    // world.
    GameObject* Block(Theme theme, uint32_t seed, float z = 0.0f) {
        GameObject* block = world.CreateObject("Block");
        block->transform()->SetLocalPosition({0, 0, z});
        look::BuildRoadBlock(block->transform(), theme, seed);
        return block;
    }
    // What a block draws: its renderers' objects and its props alike.
    struct Part {
        std::string name;
        // Borrowed from the filter or prop that holds it, so a Part must not be used after its
        // block is destroyed. Null when a renderer has no filter.
        const Mesh* mesh;
        const Material* material;
        Matrix4x4 world;
    };
    // Renderers come first, then props, each in the order the search finds them. The layout
    // comparison goes element by element, so this order has to be the same for two equal blocks.
    static std::vector<Part> Parts(GameObject* root) {
        std::vector<Part> out;
        std::vector<MeshRenderer*> renderers;
        root->GetComponentsInChildren(renderers);
        for (MeshRenderer* r : renderers)
            out.push_back({std::string(r->name()), r->filter() ? r->filter()->mesh.get() : nullptr,
                           r->material.get(), r->transform()->localToWorldMatrix()});
        std::vector<StaticProps*> sets;
        root->GetComponentsInChildren(sets);
        for (StaticProps* s : sets)
            for (const StaticProps::Prop& p : s->props)
                out.push_back(
                    {p.name, p.mesh.get(), p.material.get(), s->transform()->localToWorldMatrix() * p.place});
        return out;
    }
    // Every vertex of a part in the block's space.
    template <class F>
    static void ForEachVertex(const Part& part, Transform* space, F f) {
        // Goes through world space and back into the given space: in a block at z = 100, a vertex
        // at world z 112 reaches f as z = 12. The mesh is dereferenced unchecked, so a part
        // without one must be ruled out first.
        for (const Vertex& v : part.mesh->vertices)
            f(space->InverseTransformPoint(part.world.MultiplyPoint(v.position)));
    }
};

}  // namespace

TEST_F(LookTest, EveryThemeDressesTheBlockWithinItsLengthAndKeepsTheRoadClear) {
    for (Theme theme : kThemes) {
        for (uint32_t seed : {1u, 7u, 1234u}) {
            // Placed at z = 100 so that the limits below hold only for positions measured in the
            // block's own space.
            GameObject* block = Block(theme, seed, 100.0f);
            Transform* look = block->transform()->Find("Look");
            ASSERT_NE(look, nullptr);
            ASSERT_NE(look->Find("Road"), nullptr);
            std::vector<Part> parts = Parts(block);
            EXPECT_GT(parts.size(), 6u) << look::ThemeName(theme);
            for (const Part& part : parts) {
                // Fatal on purpose, because the walk over the vertices below dereferences the
                // mesh.
                ASSERT_TRUE(part.mesh && part.material) << part.name;
                const std::string& name = part.name;
                ForEachVertex(part, block->transform(), [&](Vector3 p) {
                    // Scenery stands back from the block's ends a little; only the long surfaces reach them.
                    EXPECT_GE(p.z, -0.6f) << look::ThemeName(theme) << " " << name;
                    EXPECT_LE(p.z, look::kBlockSize + 0.6f) << look::ThemeName(theme) << " " << name;
                    // Nothing but the road itself stands where the hero and the traffic drive.
                    if (name != "Road" && name != "Glow" && std::fabs(p.x) < look::kRoadHalfWidth) {
                        // Parts may cross over the road if their vertices there are higher than 2
                        // units. Road and Glow are exempt by name alone, so renaming either would
                        // put it under this check.
                        EXPECT_GT(p.y, 2.0f) << look::ThemeName(theme) << " " << name << " is in the way";
                    }
                });
            }
            // Comes after the last use of the parts, whose mesh and material pointers are borrowed
            // from this block.
            world.DestroyImmediate(block);
        }
    }
}

TEST_F(LookTest, BlocksShareTheirMeshesAndVaryByTheirSeed) {
    std::set<const Mesh*> meshes;
    std::vector<GameObject*> blocks;
    for (int i = 0; i < 10; ++i) {
        blocks.push_back(
            Block(kThemes[i % 4], static_cast<uint32_t>(i), look::kBlockSize * static_cast<float>(i)));
        for (const Part& part : Parts(blocks.back()))
            meshes.insert(part.mesh);
    }
    // The set counts distinct pointers over all ten blocks. With seven parts to a block and a mesh
    // for each part it would reach 70.
    EXPECT_LT(meshes.size(), 30u) << "each shape is made once, not per block";
    // Returns the handle, so the checks below ask whether it is the same mesh, not whether two
    // meshes look alike.
    auto road = [](GameObject* b) {
        return b->transform()->Find("Look/Road")->GetComponent<MeshFilter>()->mesh;
    };
    EXPECT_EQ(road(blocks[0]), road(blocks[4])) << "two city blocks share one road";
    EXPECT_NE(road(blocks[0]), road(blocks[1])) << "a canyon road is not a city road";

    auto layout = [](GameObject* b) {
        std::vector<std::string> out;
        for (const Part& part : Parts(b)) {
            const float* m = part.world.m;  // the placement's x and z, and its height along y
            // Elements 4 to 6 are the matrix's y axis, whose length is the scale along y: a prop
            // scaled to 3 in height and turned about y still gives 3. Printing to six decimals
            // hides smaller differences.
            out.push_back(part.name + " " + std::to_string(m[12]) + " " + std::to_string(m[14]) + " " +
                          std::to_string(std::hypot(m[4], m[5], m[6])));
        }
        return out;
    };
    for (Theme theme : kThemes) {
        // All three stand at z = 0, because the layout holds world positions and an offset alone
        // would make equal blocks differ.
        GameObject* a = Block(theme, 42);
        GameObject* again = Block(theme, 42);
        GameObject* other = Block(theme, 43);
        EXPECT_EQ(layout(a), layout(again)) << look::ThemeName(theme);
        EXPECT_NE(layout(a), layout(other)) << look::ThemeName(theme);
    }
}

TEST_F(LookTest, ThemesLookDifferentAndTheirFogHidesTheHorizon) {
    std::set<uint32_t> asphalt, fog, sky;
    for (Theme theme : kThemes) {
        GameObject* block = Block(theme, 1);
        const Mesh& road = *block->transform()->Find("Look/Road")->GetComponent<MeshFilter>()->mesh;
        // The first vertex speaks for the whole road surface.
        asphalt.insert(road.vertices[0].color);

        GameObject* atmo = look::BuildAtmosphere(theme);
        auto* rs = atmo->GetComponent<RenderSettings>();
        ASSERT_NE(rs, nullptr);
        ASSERT_NE(rs->skybox, nullptr);
        // Packed to bytes, so two themes count as different only if some channel differs by at
        // least one step of 255.
        fog.insert(PackColor(rs->fogColor));
        sky.insert(PackColor(rs->skybox->GetColor("_Color1")));
        // Below the horizon the sky is the fog's colour, so the end of the road melts into it.
        EXPECT_EQ(PackColor(rs->skybox->GetColor("_Color3")), PackColor(rs->fogColor))
            << look::ThemeName(theme);
        EXPECT_TRUE(rs->fog);
        EXPECT_LT(rs->fogEndDistance, 3.5f * look::kBlockSize) << "the road's far end is never seen";
        EXPECT_NE(atmo->GetComponent<WorldBend>(), nullptr);
        EXPECT_NE(atmo->GetComponentInChildren<Light>(), nullptr);
        world.DestroyImmediate(atmo);
    }
    // A set drops duplicates, so two themes with the same colour would leave 3 here.
    EXPECT_EQ(asphalt.size(), 4u);
    EXPECT_EQ(fog.size(), 4u);
    EXPECT_EQ(sky.size(), 4u);

    GameObject* atmo = look::BuildAtmosphere(Theme::City);
    // Copied before the theme changes, since ApplyAtmosphere works on the same object and its
    // settings.
    Color city = atmo->GetComponent<RenderSettings>()->fogColor;
    look::ApplyAtmosphere(atmo, Theme::NeonNight);
    EXPECT_NE(atmo->GetComponent<RenderSettings>()->fogColor, city);
}

TEST_F(LookTest, TheHeroIsABoardRiderAFewTenthsTall) {
    GameObject* player = world.CreateObject("Player");
    // Off the origin, so the sizes below come out right only when measured in the player's space.
    player->transform()->SetLocalPosition({1, 0, 0});
    GameObject* hero = look::BuildHero(player->transform());
    EXPECT_EQ(hero->name, "HeroLook");
    // Starts inside out, so the first vertex replaces both corners. A hero with no parts would
    // keep -1e9 as its top and fail the height check.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Part& part : Parts(hero))
        ForEachVertex(part, player->transform(), [&](Vector3 p) {
            lo = Vector3::Min(lo, p);
            hi = Vector3::Max(hi, p);
        });
    // Measured from the player's origin rather than from the board, so the gap under the board is
    // part of the 0.36.
    EXPECT_NEAR(hi.y, 0.36f, 0.05f) << "height";
    EXPECT_GT(lo.y, 0.0f) << "the board hovers";
    EXPECT_LT(lo.y, 0.06f);
    EXPECT_LT(hi.x - lo.x, 0.3f) << "arms out, still narrower than a third of a lane";
    EXPECT_LT(hi.z - lo.z, 0.35f) << "a board, not a surfboard";
}

TEST_F(LookTest, TheCameraRigIsWhereTheGameLooksForIt) {
    GameObject* cam = look::BuildCameraRig();
    EXPECT_EQ(world.Find("/GvrMainX/Head/Main Camera"), cam);
    EXPECT_TRUE(cam->CompareTag("MainCamera"));
    EXPECT_EQ(Camera::main(), cam->GetComponent<Camera>());
    EXPECT_EQ(cam->transform()->localPosition(), Vector3(0, 0.7f, -0.9f));
    Vector3 f = cam->transform()->forward();
    // A forward vector pitched down by 15 degrees has y = -sin 15, about -0.259. The x check adds
    // that the camera is not turned sideways.
    EXPECT_NEAR(f.y, -std::sin(15.0f * Mathf::Deg2Rad), 1e-5f) << "pitched down 15 degrees";
    EXPECT_NEAR(f.x, 0.0f, 1e-6f);
}
