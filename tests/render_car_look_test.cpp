// The traffic's looks: every car template wears a body of its own style and paint that fills the box its
// collider covers, and the pool's cars share it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "patterns_fixture.h"

using namespace bexo;
using namespace bexo::testing;

namespace {

// Compares the car templates in the built scene with the car designs loaded from the content
// folder. For a design, the first test finds the template of the same name, measures the vertices
// of its Paint and Lamps meshes against the design's size, then looks for the same paint mesh on
// the pool's cars. Shapes gathered along the way are compared once all designs are done. The
// second test needs no scene: it hands the loader an altered copy of the content and reads the
// error.
class CarLookTest : public PatternsFixture {
protected:
    /// The part of the car's look drawn with `name` ("Paint", "Lamps"), found below the template's Body.
    MeshFilter* Part(GameObject* car, const char* name, Transform** body) {
        *body = car->transform()->Find("Body");
        if (!*body) *body = car->transform()->Find("Pivot/Mover/Body");  // a side-street car
        if (!*body) return nullptr;
        Transform* part = (*body)->Find(std::string("CarLook/") + name);
        return part ? part->gameObject()->GetComponent<MeshFilter>() : nullptr;
    }
};

}  // namespace

TEST_F(CarLookTest, EveryCarFillsItsColliderBoxInItsOwnPaintAndStyle) {
    content::PatternAssets a;
    std::string error;
    ASSERT_TRUE(content::LoadPatternAssets(content::AssetDataDir(), a, &error)) << error;
    std::map<content::CarBody, std::vector<Vector3>> shapes;  // each style's vertices, in its box's units
    for (const content::CarDesign& d : a.cars) {
        GameObject* tpl = Template(d.name);
        ASSERT_TRUE(tpl) << d.name;
        Transform* body = nullptr;
        MeshFilter* paint = Part(tpl, "Paint", &body);
        ASSERT_TRUE(paint && paint->mesh) << d.name;
        Transform* lampsBody = nullptr;
        MeshFilter* lamps = Part(tpl, "Lamps", &lampsBody);
        ASSERT_TRUE(lamps && lamps->mesh) << d.name << " has lights";

        const Vector3 box = d.size;
        // Starting inside out lets the first vertex set both corners. With no vertices the extents
        // stay negative and the size checks below fail.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        bool painted = false;
        std::vector<Vector3> unit;
        for (const MeshFilter* part : {paint, lamps})
            for (const Vertex& v : part->mesh->vertices) {
                // Positions are taken as stored in the mesh, with no transform applied, so the box
                // is centred on x and z and rises from y = 0.
                const Vector3 p = v.position;
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                if (part != paint) continue;
                // One vertex of exactly the packed design colour is enough, which leaves room for
                // glass or trim in other colours.
                painted = painted || v.color == PackColor(d.color);
                // Dividing by the box takes size out of the comparison: in a box 2 wide, x = 1
                // becomes 0.5.
                unit.push_back({p.x / box.x, p.y / box.y, p.z / box.z});
            }
        // For a box 2 wide, the mesh must stay within ±1.02 and still span more than 1.8.
        const float eps = 0.02f;
        EXPECT_GE(lo.x, -box.x / 2 - eps) << d.name;
        EXPECT_LE(hi.x, box.x / 2 + eps) << d.name;
        EXPECT_GE(lo.y, -eps) << d.name << " stands on the road";
        EXPECT_LE(hi.y, box.y + eps) << d.name;
        EXPECT_GE(lo.z, -box.z / 2 - eps) << d.name;
        EXPECT_LE(hi.z, box.z / 2 + eps) << d.name;
        EXPECT_GT(hi.x - lo.x, 0.9f * box.x) << d.name << " is as wide as it hits";
        EXPECT_GT(hi.y - lo.y, 0.9f * box.y) << d.name << " is as tall as it hits";
        EXPECT_GT(hi.z - lo.z, 0.9f * box.z) << d.name << " is as long as it hits";
        EXPECT_TRUE(painted) << d.name << " wears its colour";
        // Designs sharing a style overwrite one another, so the last one listed stands for it.
        shapes[d.body] = unit;

        // The pool's cars wear the template's meshes, not copies of them.
        for (Transform* c : Pool()->children()) {
            if (c->gameObject()->name != d.name) continue;
            Transform* copyBody = nullptr;
            MeshFilter* copy = Part(c->gameObject(), "Paint", &copyBody);
            ASSERT_TRUE(copy) << d.name;
            EXPECT_EQ(copy->mesh, paint->mesh) << d.name;
        }
    }
    EXPECT_EQ(shapes.size(), 7u) << "the cars show every body style";
    for (auto i = shapes.begin(); i != shapes.end(); ++i)
        for (auto j = std::next(i); j != shapes.end(); ++j)
            EXPECT_NE(i->second, j->second) << "two styles of one shape";
}

TEST(CarBodies, AnUnknownBodyStyleIsNamedInTheMessage) {
    const std::filesystem::path shipped = content::AssetDataDir();
    TempDir dir;
    for (const char* f : {"patterns.json", "difficulty.json"})
        std::filesystem::copy_file(shipped / f, dir.path() / f);
    std::ifstream in(shipped / "cars.json");
    std::string cars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "\"body\": \"van\"";
    // Replacing at npos would throw, so a missing van entry has to stop the test here.
    ASSERT_NE(cars.find(from), std::string::npos);
    cars.replace(cars.find(from), from.size(), "\"body\": \"tractor\"");
    dir.Write("cars.json", cars);
    content::PatternAssets a;
    std::string error;
    EXPECT_FALSE(content::LoadPatternAssets(dir.path(), a, &error));
    // The index counts from zero, so this relies on the first van being the second car in the
    // file.
    EXPECT_NE(error.find("cars[1].body must be \"sedan\""), std::string::npos) << error;
}
