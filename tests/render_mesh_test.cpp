// The procedural shapes: how many vertices and triangles each makes, that every face looks outward the
// way the renderer culls, that closed shapes have no holes, and the bounds they report.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/mesh.h"

using namespace bexo;

namespace {

// One row of the table below: how to build a shape and what the finished mesh must report.
struct ShapeCase {
    std::string name;
    std::function<void(MeshBuilder&)> build;
    // Faces don't share corners, so each can carry its own flat normal: a box has 6 faces of 4
    // corners, 24 vertices, and 12 triangles.
    size_t vertices, triangles;
    Vector3 min, max;
    // Seen from such a point each face of a convex shape looks away, which is what ExpectOutward
    // tests. For the flat plane a point below it does the job.
    Vector3 inside;  // a point inside the (convex) shape
    bool closed;
};

void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The cross product is left unnormalised: its direction gives the winding and its length is twice
// the triangle's area. Corners (0,0,0), (0,0,1), (1,0,0) give (0,1,0), a face looking up with area
// 0.5.
Vector3 FaceNormal(const Mesh& m, size_t t, Vector3* centroid = nullptr) {
    const Vector3& a = m.vertices[m.indices[t * 3]].position;
    const Vector3& b = m.vertices[m.indices[t * 3 + 1]].position;
    const Vector3& c = m.vertices[m.indices[t * 3 + 2]].position;
    if (centroid) *centroid = (a + b + c) / 3.0f;
    return Vector3::Cross(b - a, c - a);
}

// Every triangle's winding points away from the inside, and the stored normals agree with it.
void ExpectOutward(const Mesh& m, Vector3 inside, const std::string& what) {
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        Vector3 centroid;
        Vector3 n = FaceNormal(m, t, &centroid);
        // The strict comparison also rejects a triangle of no area, whose normal is zero. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GT(Vector3::Dot(n, centroid - inside), 0.0f) << what << " triangle " << t << " faces inward";
        for (int k = 0; k < 3; ++k) {
            Vector3 stored = m.vertices[m.indices[t * 3 + static_cast<size_t>(k)]].normal;
            // For unit normals 0.999 allows about 2.6 degrees, so shading must be flat. Normals
            // smoothed round an 8-sided cylinder would be 22.5 degrees off, a dot product of 0.92.
            ASSERT_GT(Vector3::Dot(stored, n.normalized()), 0.999f) << what << " triangle " << t;
        }
    }
}

// A closed surface's area vectors cancel; a missing or flipped face leaves a remainder.
Vector3 AreaSum(const Mesh& m) {
    // In a unit cube the top's (0,1,0) cancels the bottom's (0,-1,0). Without the top the sum is
    // (0,-1,0); with the top flipped it is (0,-2,0).
    Vector3 sum;
    for (size_t t = 0; t < m.triangleCount(); ++t)
        sum += FaceNormal(m, t) * 0.5f;
    return sum;
}

}  // namespace

TEST(RenderMesh, ShapesHaveTheirCountsBoundsAndOutwardFaces) {
    const std::vector<ShapeCase> cases = {
        {"box",
         [](MeshBuilder& b) {
             // Centre and full size: 1 - 2/2 = 0 and 1 + 2/2 = 2 along x.
             b.Box({1, 2, 3}, {2, 4, 6});
         },
         24,
         12,
         {0, 0, 0},
         {2, 4, 6},
         {1, 2, 3},
         true},
        {"box top and one side",
         [](MeshBuilder& b) {
             // Two faces are enough to reach the full bounds: the top spans x and z at y = 1, the
             // side spans y and z at x = -1.
             b.Box({0, 0, 0}, {2, 2, 2}, BoxFaces::PosY | BoxFaces::NegX);
         },
         8,
         4,
         {-1, -1, -1},
         {1, 1, 1},
         {0, 0, 0},
         false},
        {"cylinder",
         [](MeshBuilder& b) {
             // The position is the centre of the base, so y runs from 0 to 2. Eight wall quads
             // give 32 vertices and 16 triangles; each cap adds 8 triangles with 24 corners of
             // their own.
             b.Cylinder({0, 0, 0}, 1, 1, 2, 8);
         },
         80,
         32,
         {-1, 0, -1},
         {1, 2, 1},
         {0, 1, 0},
         true},
        {"open tube",
         [](MeshBuilder& b) {
             b.Cylinder({0, 0, 0}, 1, 1, 2, 8, false, false);
         },
         32,
         16,
         {-1, 0, -1},
         {1, 2, 1},
         {0, 1, 0},
         false},
        {"cone",
         [](MeshBuilder& b) {
             // A top radius of 0 turns the wall quads into single triangles and leaves out the top
             // cap: 8 + 8 triangles, 48 corners. Collapsed quads would leave triangles of no area,
             // which ExpectOutward rejects.
             b.Cylinder({0, 1, 0}, 1, 0, 3, 8);
         },
         48,
         16,
         {-1, 1, -1},
         {1, 4, 1},
         {0, 1.5f, 0},
         true},
        // Rings of six corners reach sin 60 degrees across z.
        {"sphere",
         [](MeshBuilder& b) {
             // Of the four bands, the two at the poles are 6 triangles each and the two between
             // are 6 quads each: 36 + 48 vertices, 12 + 24 triangles.
             b.Sphere({0, 0, 0}, 2, 4, 6);
         },
         84,
         36,
         {-2, -2, -2 * 0.8660254f},
         {2, 2, 2 * 0.8660254f},
         {0, 0, 0},
         true},
        {"capsule",
         [](MeshBuilder& b) {
             // The height of 2 includes both round ends, so with radius 0.5 the straight wall is 1
             // long. Each end has a band of triangles and a band of quads.
             b.Capsule({0, 1, 0}, 0.5f, 2, 6, 2);
         },
         108,
         48,
         {-0.5f, 0, -0.4330127f},
         {0.5f, 2, 0.4330127f},
         {0, 1, 0},
         true},
        {"plane",
         [](MeshBuilder& b) {
             // Two by three cells, each with its own 4 corners and 2 triangles.
             b.Plane({0, 0, 0}, 2, 4, 2, 3);
         },
         24,
         12,
         {-1, 0, -2},
         {1, 0, 2},
         {0, -1, 0},
         false},
        {"wedge",
         [](MeshBuilder& b) {
             // The inside point is off centre because the box's centre lies on the sloping face,
             // where the outward test would give exactly 0 and fail.
             b.Wedge({0, 0.5f, 0}, {1, 1, 2});
         },
         18,
         8,
         {-0.5f, 0, -1},
         {0.5f, 1, 1},
         {0, 0.25f, 0.5f},
         true},
    };
    for (const ShapeCase& c : cases) {
        MeshBuilder b;
        c.build(b);
        MeshHandle m = b.Build(c.name);
        EXPECT_EQ(m->vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(m->triangleCount(), c.triangles) << c.name;
        ExpectNear(m->bounds().min(), c.min, c.name + " min");
        ExpectNear(m->bounds().max(), c.max, c.name + " max");
        ExpectOutward(*m, c.inside, c.name);
        if (c.closed) ExpectNear(AreaSum(*m), {}, c.name + " is closed");
        for (uint32_t i : m->indices)
            ASSERT_LT(i, m->vertices.size()) << c.name;
    }
}

// The scales multiply to 1, -1 and -6: the first keeps the winding and the other two reverse it.
TEST(RenderMesh, PlacedAndMirroredShapesStillFaceOutward) {
    // A transform with a mirror in it turns the winding round; the builder must turn it back.
    const Matrix4x4 transforms[] = {
        Matrix4x4::TRS({3, 1, -2}, Quaternion::Euler(30, 45, 10), {1, 2, 0.5f}),
        Matrix4x4::TRS({0, 0, 0}, Quaternion::identity(), {-1, 1, 1}),
        Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), {2, -3, 1}),
    };
    for (const Matrix4x4& m : transforms) {
        // The box's centre goes through the same matrix, so it is still inside wherever the box
        // lands.
        Vector3 inside = m.MultiplyPoint({0, 0.5f, 0});
        MeshBuilder b;
        b.SetTransform(m).Box({0, 0.5f, 0}, {1, 1, 1});
        MeshHandle box = b.Build("placed box");
        ExpectOutward(*box, inside, "placed box");
        ExpectNear(AreaSum(*box), {}, "placed box is closed");

        // Merging takes the same care with a mesh that is already built.
        MeshBuilder unit;
        MeshHandle cube = unit.Box({0, 0.5f, 0}, {1, 1, 1}).Build("cube");
        MeshBuilder merged;
        merged.Merge(*cube, m);
        MeshHandle copy = merged.Build("merged");
        ExpectOutward(*copy, inside, "merged box");
    }
}

TEST(RenderMesh, MergeKeepsEveryPartAndTintsItsColours) {
    MeshBuilder parts;
    MeshHandle cube = parts.SetColor(Color(1, 0.5f, 1)).Box({0, 0, 0}, {1, 1, 1}).Build("cube");
    MeshBuilder b;
    b.SetColor(Color(0.5f, 1, 1));
    b.Merge(*cube, Matrix4x4::TRS({-2, 0, 0}, {}, Vector3::one()));
    b.Merge(*cube, Matrix4x4::TRS({2, 0, 0}, {}, Vector3::one()));
    MeshHandle m = b.Build("pair");
    EXPECT_EQ(m->vertices.size(), 48u);
    EXPECT_EQ(m->triangleCount(), 24u);
    ExpectNear(m->bounds().min(), {-2.5f, -0.5f, -0.5f}, "pair min");
    ExpectNear(m->bounds().max(), {2.5f, 0.5f, 0.5f}, "pair max");
    // Vertex 30 belongs to the second copy, which holds 24 to 47, so the tint is shown to last
    // beyond the first merge. Colours multiply: (1, 0.5, 1) by (0.5, 1, 1) is (0.5, 0.5, 1).
    Color c = UnpackColor(m->vertices[30].color);
    EXPECT_NEAR(c.r, 0.5f, 0.01f);
    EXPECT_NEAR(c.g, 0.5f, 0.01f);
    EXPECT_NEAR(c.b, 1.0f, 0.01f);
}

TEST(RenderMesh, BuildEmptiesTheBuilderAndEveryMeshHasItsOwnSerial) {
    MeshBuilder b;
    for (int i = 0; i < 5; ++i)  // 120 corners: the builder's storage has grown past them
        b.Box({static_cast<float>(i), 0, 0}, Vector3::one());
    MeshHandle first = b.Build("first");
    EXPECT_EQ(b.vertexCount(), 0u);
    EXPECT_EQ(first->vertices.capacity(), first->vertices.size()) << "a mesh keeps no spare room";
    EXPECT_EQ(first->indices.capacity(), first->indices.size());
    // A builder with nothing in it still yields a mesh, and its bounds have zero size rather than
    // being left inside out.
    MeshHandle empty = b.Build("empty");
    EXPECT_TRUE(empty->vertices.empty());
    EXPECT_EQ(empty->bounds().extents, Vector3());
    // Copying takes over the vertices but not the serial, so two meshes with equal content can
    // still be told apart.
    Mesh copy(*first);
    EXPECT_NE(copy.serial(), first->serial());
    EXPECT_NE(empty->serial(), first->serial());
    EXPECT_EQ(copy.vertices.size(), first->vertices.size());
}

TEST(RenderMesh, ColoursPackIntoBytesRedFirst) {
    EXPECT_EQ(PackColor(Color(1, 0, 0, 1)), 0xff0000ffu);
    EXPECT_EQ(PackColor(Color(0, 0, 1, 0)), 0x00ff0000u);
    // 2 clamps to ff and -1 to 00; 0.5 * 255 = 127.5 rounds up to 80.
    EXPECT_EQ(PackColor(Color(2, -1, 0.5f, 1)), 0xff8000ffu);  // out of range is clamped
    Color c = UnpackColor(PackColor(Color(0.2f, 0.4f, 0.6f, 0.8f)));
    // Rounding to a byte loses at most half a step, 1/510 or about 0.002.
    EXPECT_NEAR(c.r, 0.2f, 0.003f);
    EXPECT_NEAR(c.a, 0.8f, 0.003f);
}
