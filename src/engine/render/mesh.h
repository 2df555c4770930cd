// Triangle meshes with flat-shaded vertex colours, and the builder of the procedural low-poly shapes
// the scenery is made of (box, cylinder and cone, sphere, capsule, plane, wedge, and merges of them).
//
// Winding: seen from outside, cross(b - a, c - a) of every triangle points out of the shape, the same
// way as the stored normals (in the game's left-handed coordinates: x right, y up, z forward).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bexo {

/// One corner of a triangle. Colour is RGBA, 8 bits each, red in the lowest byte.
struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    uint32_t color = 0xffffffffu;
};

uint32_t PackColor(Color c);
Color UnpackColor(uint32_t rgba);

/// Axis-aligned box given by its centre and half-size.
struct Bounds {
    Vector3 center;
    Vector3 extents;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
};

/// What a backend keeps about the GPU copy of a mesh or texture; the backend alone reads and writes it.
struct GpuCache {
    uint32_t owner = 0;
    uint32_t slot = 0;
    uint32_t version = 0;
};

class Mesh;

/// A backend that keeps a mesh's only copy of its vertices and indices once it has them on the GPU,
/// and gives them back when the mesh is read again.
class MeshKeeper {
public:
    /// Fills `vertices` and `indices` with the mesh as it was handed over; they come empty.
    virtual void GiveBack(const Mesh& mesh, std::vector<Vertex>& vertices,
                          std::vector<uint32_t>& indices) = 0;
    /// The mesh is going: nothing is to be given back to it.
    virtual void Forget(const Mesh& mesh) = 0;

protected:
    ~MeshKeeper() = default;
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    Mesh(const Mesh& o);  // a copy is a new mesh: own serial, no GPU copy yet
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    std::string name;
    /// Empty while a keeper holds them (`handedOver()`): call `EnsureReadable` before reading them in a
    /// mesh that may have been drawn.
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    size_t indexCount() const { return keeper_ ? keptIndexCount_ : indices.size(); }
    size_t triangleCount() const { return indexCount() / 3; }
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    /// Call after changing vertices or indices of a mesh already drawn, so the backend uploads it again
    /// (read it with `EnsureReadable` first: a drawn mesh may have handed them over).
    void MarkChanged() { ++version_; }
    uint32_t version() const { return version_; }
    /// Unique per mesh for the life of the program: batches are keyed by it.
    uint32_t serial() const { return serial_; }

    /// Frees `vertices` and `indices`, which `keeper` has a copy of and gives back on `EnsureReadable`.
    /// A backend calls this once it has uploaded the mesh; the bounds and counts stay.
    void HandOver(MeshKeeper* keeper) const;
    bool handedOver() const { return keeper_ != nullptr; }
    /// Makes `vertices` and `indices` hold the mesh again when a keeper has them.
    void EnsureReadable() const;

    mutable GpuCache gpu;

private:
    mutable MeshKeeper* keeper_ = nullptr;
    mutable size_t keptIndexCount_ = 0;
    Bounds bounds_;
    uint32_t serial_;
    uint32_t version_ = 1;
};

using MeshHandle = std::shared_ptr<Mesh>;

/// Faces of a box, so that the ones nobody can see need not be drawn.
struct BoxFaces {
    static constexpr uint8_t NegX = 1, PosX = 2, NegY = 4, PosY = 8, NegZ = 16, PosZ = 32, All = 63;
};

/// Accumulates shapes into one mesh. Each shape takes the current colour and is placed by the current
/// transform; every face gets its own vertices, so lighting reads flat.
class MeshBuilder {
public:
    MeshBuilder& SetColor(Color c);
    /// Placement of the shapes added from now on (identity to begin with).
    MeshBuilder& SetTransform(const Matrix4x4& m);
    MeshBuilder& ResetTransform() { return SetTransform(Matrix4x4{}); }

    /// A box of full size `size` centred on `center`: 4 vertices and 2 triangles for each face asked for
    /// (BoxFaces bits; all six by default).
    MeshBuilder& Box(Vector3 center, Vector3 size, uint8_t faces = BoxFaces::All);
    /// An upright frustum standing on `baseCenter`: radii at the bottom and top (0 at the top: a cone)
    /// and `segments` sides, with its end caps unless left out. Height 0 with only the top cap is a
    /// disc facing up.
    MeshBuilder& Cylinder(Vector3 baseCenter, float radiusBottom, float radiusTop, float height, int segments,
                          bool bottomCap = true, bool topCap = true);
    /// A faceted ball of `rings` bands from pole to pole and `segments` around.
    MeshBuilder& Sphere(Vector3 center, float radius, int rings, int segments);
    /// An upright pill of total height `height` (at least 2 * radius): a tube with half-ball ends.
    MeshBuilder& Capsule(Vector3 center, float radius, float height, int segments, int ringsPerCap);
    /// A flat rectangle facing up (+y), `width` along x and `length` along z, split into divX * divZ
    /// quads so that fog and the world bend have vertices to act on.
    MeshBuilder& Plane(Vector3 center, float width, float length, int divX, int divZ);
    /// A ramp on the box `size` centred at `center`: zero height at the near end (-z), full height at
    /// the far end (+z).
    MeshBuilder& Wedge(Vector3 center, Vector3 size);
    /// Copies a whole mesh in, placed by `m` on top of the current transform; vertex colours are
    /// multiplied by the current colour.
    MeshBuilder& Merge(const Mesh& mesh, const Matrix4x4& m = Matrix4x4{});

    /// One triangle / quad in the order given; cross(b - a, c - a) is its outside.
    MeshBuilder& Triangle(Vector3 a, Vector3 b, Vector3 c);
    MeshBuilder& Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);

    size_t vertexCount() const { return vertices_.size(); }
    /// The finished mesh with its bounds; the builder is left empty.
    MeshHandle Build(std::string name);

private:
    void Face(const Vector3* p, const Vector2* uv, int n, Vector3 outsideHint);
    void Emit(const Vector3* p, const Vector2* uv, int n);

    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    Matrix4x4 xf_;
    uint32_t color_ = 0xffffffffu;
    Color tint_ = Color::white();
};

}  // namespace bexo
