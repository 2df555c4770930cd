/*
 * Builds triangle meshes out of simple shapes and manages the vertex and index arrays they own.
 * The shape methods of MeshBuilder append to its two arrays under the current transform and
 * colour: most go through Face, which turns each face outward, and on to Emit, while Triangle and
 * Quad call Emit directly and Merge copies another mesh in. Build moves the arrays into a new Mesh
 * and computes its bounds. A Mesh can hand its arrays to a keeper, so code that reads them calls
 * EnsureReadable first.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace bexo {

namespace {
std::atomic<uint32_t> nextMeshSerial{1};

// Clamped first because the cast would wrap an out-of-range value: 1.2 would give 50 instead of
// 255. 0.5 is 127.5, which rounds to 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

// Reads the three axis columns and leaves the translation out. Callers use only the sign: scale
// (-1, 1, 1) gives -1, a mirroring, while (-1, -1, 1) gives 1, a half turn that keeps the winding.
float Determinant3(const Matrix4x4& m) {
    const float* a = m.m;
    return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
           a[8] * (a[1] * a[6] - a[5] * a[2]);
}

// Normals follow a matrix as the inverse transpose would, which for rotation and scale is the matrix
// with each axis divided by its squared length.
Vector3 TransformNormal(const Matrix4x4& m, Vector3 n) {
    // Columns of the matrix, the images of the x, y and z axes; the result is exact while they
    // stay perpendicular. Scale (2, 1, 1) takes the normal (0.71, 0.71, 0) to about (0.45, 0.89,
    // 0), leaning away from the stretched axis.
    Vector3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    auto inv = [](Vector3 c) {
        float s = c.sqrMagnitude();
        return s > 0 ? 1.0f / s : 0.0f;
    };
    return (c0 * (n.x * inv(c0)) + c1 * (n.y * inv(c1)) + c2 * (n.z * inv(c2))).normalized();
}

uint32_t MultiplyPacked(uint32_t rgba, Color tint) {
    Color c = UnpackColor(rgba);
    return PackColor({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
}
}  // namespace

uint32_t PackColor(Color c) {
    // Each byte is widened before its shift: as a plain int, an alpha of 128 or more shifted by 24
    // would run into the sign bit. Opaque red packs to 0xff0000ff.
    return static_cast<uint32_t>(ToByte(c.r)) | static_cast<uint32_t>(ToByte(c.g)) << 8 |
           static_cast<uint32_t>(ToByte(c.b)) << 16 | static_cast<uint32_t>(ToByte(c.a)) << 24;
}

Color UnpackColor(uint32_t v) {
    return {static_cast<float>(v & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
            static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 24) & 0xff) / 255.0f};
}

// ---- Mesh ---------------------------------------------------------------------------------------

Mesh::Mesh(std::string n) : name(std::move(n)), serial_(nextMeshSerial++) {}

// The arrays are copied in the body, not in the initialiser list, because the source may first
// have to get them back from its keeper. The copy itself starts with no keeper.
Mesh::Mesh(const Mesh& o) : name(o.name), bounds_(o.bounds_), serial_(nextMeshSerial++) {
    o.EnsureReadable();
    vertices = o.vertices;
    indices = o.indices;
}

Mesh::~Mesh() {
    // keeper_ is set only while the arrays are handed over, so a mesh that holds its own data
    // tells no one. The pointer is not owned: the keeper has to outlive the meshes it holds.
    if (keeper_) keeper_->Forget(*this);
}

void Mesh::HandOver(MeshKeeper* keeper) const {
    if (!keeper) return;
    // Only ever called on meshes made as non-const objects, through a const reference a backend holds.
    Mesh& self = const_cast<Mesh&>(*this);
    // Recorded before the arrays go, because indexCount() answers from it while keeper_ is set.
    keptIndexCount_ = indices.size();
    std::vector<Vertex>().swap(self.vertices);
    std::vector<uint32_t>().swap(self.indices);
    keeper_ = keeper;
}

void Mesh::EnsureReadable() const {
    if (!keeper_) return;
    Mesh& self = const_cast<Mesh&>(*this);
    MeshKeeper* k = keeper_;
    // Cleared before the call, so that a nested EnsureReadable returns at once. From here the
    // destructor no longer calls Forget, until the next HandOver.
    keeper_ = nullptr;
    k->GiveBack(*this, self.vertices, self.indices);
}

void Mesh::RecalculateBounds() {
    EnsureReadable();
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from the first vertex keeps the origin out of the box unless the mesh reaches it.
    // With x from -1 to 3 the centre is 1 and the half-size 2.
    Vector3 lo = vertices[0].position, hi = lo;
    for (const Vertex& v : vertices) {
        lo = Vector3::Min(lo, v.position);
        hi = Vector3::Max(hi, v.position);
    }
    bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// ---- MeshBuilder --------------------------------------------------------------------------------

MeshBuilder& MeshBuilder::SetColor(Color c) {
    // Kept in two forms: packed for the vertices Emit writes, and as floats for Merge to multiply
    // by.
    color_ = PackColor(c);
    tint_ = c;
    return *this;
}

MeshBuilder& MeshBuilder::SetTransform(const Matrix4x4& m) {
    xf_ = m;
    return *this;
}

// Takes corners already placed and wound, and appends them as new vertices with one normal. That
// normal comes from three corners, so a quad should be flat.
void MeshBuilder::Emit(const Vector3* p, const Vector2* uv, int n) {
    Vector3 normal = Vector3::Cross(p[1] - p[0], p[2] - p[0]).normalized();
    if (n == 4 && normal.sqrMagnitude() == 0.0f)  // first corner repeated: take the other half
        normal = Vector3::Cross(p[2] - p[0], p[3] - p[0]).normalized();
    auto base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < n; ++i)
        vertices_.push_back({p[i], normal, uv[i], color_});
    // A fan around the first corner: n = 4 gives (0, 1, 2) and (0, 2, 3), so the corners must run
    // around the edge of a convex face.
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + static_cast<uint32_t>(i));
        indices_.push_back(base + static_cast<uint32_t>(i) + 1);
    }
}

// Places up to four corners and orders them so that the face looks away from insideLocal, a point
// within the shape. Shape methods can therefore list corners in either direction, and no mirror
// test is needed because the inside point goes through the same transform.
void MeshBuilder::Face(const Vector3* local, const Vector2* uvIn, int n, Vector3 insideLocal) {
    Vector3 p[4];
    Vector2 uv[4];
    Vector3 centroid;
    for (int i = 0; i < n; ++i) {
        p[i] = xf_.MultiplyPoint(local[i]);
        uv[i] = uvIn[i];
        centroid += p[i];
    }
    centroid = centroid / static_cast<float>(n);
    Vector3 inside = xf_.MultiplyPoint(insideLocal);
    Vector3 normal = Vector3::Cross(p[1] - p[0], p[2] - p[0]);
    if (normal.sqrMagnitude() < 1e-12f && n == 4) normal = Vector3::Cross(p[2] - p[0], p[3] - p[0]);
    // For a face at y = 1 wound toward -y, with the inside at y = 0, the product is negative and
    // the order is reversed. The texture coordinates are reversed too, so each corner keeps its
    // own.
    if (Vector3::Dot(normal, centroid - inside) < 0) {
        std::reverse(p, p + n);
        std::reverse(uv, uv + n);
    }
    Emit(p, uv, n);
}

MeshBuilder& MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c) {
    Vector3 p[3] = {xf_.MultiplyPoint(a), xf_.MultiplyPoint(b), xf_.MultiplyPoint(c)};
    Vector2 uv[3] = {{0, 0}, {0, 1}, {1, 1}};
    // With no inside point to test against, the caller's order decides the outside. A mirroring
    // transform reverses that order, so two corners trade places to restore it.
    if (Determinant3(xf_) < 0) std::swap(p[1], p[2]);
    Emit(p, uv, 3);
    return *this;
}

MeshBuilder& MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    Vector3 p[4] = {xf_.MultiplyPoint(a), xf_.MultiplyPoint(b), xf_.MultiplyPoint(c), xf_.MultiplyPoint(d)};
    Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    if (Determinant3(xf_) < 0) {
        std::reverse(p, p + 4);
        std::reverse(uv, uv + 4);
    }
    Emit(p, uv, 4);
    return *this;
}

MeshBuilder& MeshBuilder::Box(Vector3 c, Vector3 size, uint8_t faces) {
    Vector3 h = size * 0.5f;
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Each face: the axis it faces along, and two axes spanning it.
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float side : {-1.0f, 1.0f}) {
            // The bit number is axis * 2, plus 1 for the positive side: +y is bit 3, value 8,
            // which is BoxFaces::PosY.
            if (!(faces & (1u << (axis * 2 + (side > 0 ? 1 : 0))))) continue;
            Vector3 corner[4];
            const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
            for (int k = 0; k < 4; ++k) {
                Vector3 q = c;
                q[axis] += side * h[axis];
                q[u] += su[k] * h[u];
                q[v] += sv[k] * h[v];
                corner[k] = q;
            }
            Face(corner, uv, 4, c);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(Vector3 base, float r0, float r1, float height, int segments,
                                   bool bottomCap, bool topCap) {
    segments = std::max(segments, 3);
    // A point inside; a flat disc (height 0) has none, and faces up.
    Vector3 inside = base + Vector3(0, height > 0 ? height * (r1 > 0 ? 0.5f : 0.25f) : -1.0f, 0);
    auto ring = [&](int i, float r, float y) {
        float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        return base + Vector3(std::cos(a) * r, y, std::sin(a) * r);
    };
    for (int i = 0; i < segments; ++i) {
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        // A top radius of 0 brings the upper edge to a point: the sides become triangles and
        // topCap has nothing to close.
        if (r1 > 0) {
            Vector3 q[4] = {ring(i, r0, 0), ring(i, r1, height), ring(i + 1, r1, height), ring(i + 1, r0, 0)};
            Vector2 uv[4] = {{u0, 0}, {u0, 1}, {u1, 1}, {u1, 0}};
            Face(q, uv, 4, inside);
            if (topCap) {
                Vector3 top[3] = {base + Vector3(0, height, 0), ring(i, r1, height), ring(i + 1, r1, height)};
                Vector2 tuv[3] = {{0.5f, 0.5f}, {u0, 1}, {u1, 1}};
                Face(top, tuv, 3, inside);
            }
        } else {
            Vector3 t[3] = {ring(i, r0, 0), base + Vector3(0, height, 0), ring(i + 1, r0, 0)};
            Vector2 uv[3] = {{u0, 0}, {0.5f, 1}, {u1, 0}};
            Face(t, uv, 3, inside);
        }
        if (bottomCap) {
            Vector3 bottom[3] = {base, ring(i, r0, 0), ring(i + 1, r0, 0)};
            Vector2 buv[3] = {{0.5f, 0.5f}, {u0, 0}, {u1, 0}};
            Face(bottom, buv, 3, inside);
        }
    }
    return *this;
}

namespace {
// A point on a ball split into bands: ring 0 is the bottom pole, ring `rings` the top one.
Vector3 BallPoint(Vector3 c, float r, int ring, int rings, int seg, int segments) {
    float lat = -0.5f * Mathf::PI + Mathf::PI * static_cast<float>(ring) / static_cast<float>(rings);
    float lon = 2.0f * Mathf::PI * static_cast<float>(seg) / static_cast<float>(segments);
    return c +
           Vector3(std::cos(lat) * std::cos(lon) * r, std::sin(lat) * r, std::cos(lat) * std::sin(lon) * r);
}
}  // namespace

MeshBuilder& MeshBuilder::Sphere(Vector3 c, float r, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    for (int ring = 0; ring < rings; ++ring) {
        for (int s = 0; s < segments; ++s) {
            Vector3 a = BallPoint(c, r, ring, rings, s, segments);
            Vector3 b = BallPoint(c, r, ring + 1, rings, s, segments);
            Vector3 d = BallPoint(c, r, ring + 1, rings, s + 1, segments);
            Vector3 e = BallPoint(c, r, ring, rings, s + 1, segments);
            float u0 = static_cast<float>(s) / static_cast<float>(segments);
            float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
            float v0 = static_cast<float>(ring) / static_cast<float>(rings);
            float v1 = static_cast<float>(ring + 1) / static_cast<float>(rings);
            // At the bottom pole a and e coincide, and at the top pole b and d, so those bands
            // take one triangle per segment. 8 rings of 12 segments give 2 * 12 + 6 * 12 * 2 = 168
            // triangles.
            if (ring == 0) {
                Vector3 t[3] = {a, b, d};
                Vector2 uv[3] = {{u0, v0}, {u0, v1}, {u1, v1}};
                Face(t, uv, 3, c);
            } else if (ring == rings - 1) {
                Vector3 t[3] = {a, b, e};
                Vector2 uv[3] = {{u0, v0}, {u0, v1}, {u1, v0}};
                Face(t, uv, 3, c);
            } else {
                Vector3 q[4] = {a, b, d, e};
                Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
                Face(q, uv, 4, c);
            }
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Capsule(Vector3 c, float r, float height, int segments, int ringsPerCap) {
    segments = std::max(segments, 3);
    ringsPerCap = std::max(ringsPerCap, 1);
    // Height 3 with radius 0.5 leaves a tube of 2. A height below the two caps gives 0, and the
    // shape is a plain ball.
    float tube = std::max(height - 2.0f * r, 0.0f);
    const int rings = 2 * ringsPerCap;  // bands of the ball that is split at its equator for the tube
    // The caller names the half, since the equator ring belongs to both: it sits at -tube / 2 for
    // the lower cap and +tube / 2 for the upper.
    auto point = [&](int ring, int s, bool upper) {
        Vector3 p = BallPoint({}, r, ring, rings, s, segments);
        p.y += (upper ? 0.5f : -0.5f) * tube;
        return c + p;
    };
    for (int s = 0; s < segments; ++s) {
        float u0 = static_cast<float>(s) / static_cast<float>(segments);
        float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vector2 uv[4] = {{u0, 0}, {u0, 1}, {u1, 1}, {u1, 0}};
        for (int ring = 0; ring < rings; ++ring) {
            bool upper = ring >= ringsPerCap;
            Vector3 a = point(ring, s, upper), e = point(ring, s + 1, upper);
            Vector3 b = point(ring + 1, s, upper), d = point(ring + 1, s + 1, upper);
            if (ring == 0) {
                Vector3 t[3] = {a, b, d};
                Face(t, uv, 3, c);
            } else if (ring == rings - 1) {
                Vector3 t[3] = {a, b, e};
                Face(t, uv, 3, c);
            } else {
                Vector3 q[4] = {a, b, d, e};
                Face(q, uv, 4, c);
            }
        }
        if (tube > 0) {
            Vector3 q[4] = {point(ringsPerCap, s, false), point(ringsPerCap, s, true),
                            point(ringsPerCap, s + 1, true), point(ringsPerCap, s + 1, false)};
            Face(q, uv, 4, c);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Plane(Vector3 c, float width, float length, int divX, int divZ) {
    divX = std::max(divX, 1);
    divZ = std::max(divZ, 1);
    Vector3 below = c - Vector3(0, 1, 0);
    for (int i = 0; i < divX; ++i) {
        for (int j = 0; j < divZ; ++j) {
            // Edges are computed from the index, so one quad's right edge equals the next one's
            // left edge and no crack opens. Width 10 in 4 parts gives -5, -2.5, 0, 2.5 and 5.
            float x0 = -0.5f * width + width * static_cast<float>(i) / static_cast<float>(divX);
            float x1 = -0.5f * width + width * static_cast<float>(i + 1) / static_cast<float>(divX);
            float z0 = -0.5f * length + length * static_cast<float>(j) / static_cast<float>(divZ);
            float z1 = -0.5f * length + length * static_cast<float>(j + 1) / static_cast<float>(divZ);
            Vector3 q[4] = {c + Vector3(x0, 0, z0), c + Vector3(x0, 0, z1), c + Vector3(x1, 0, z1),
                            c + Vector3(x1, 0, z0)};
            Vector2 uv[4] = {{x0 / width + 0.5f, z0 / length + 0.5f},
                             {x0 / width + 0.5f, z1 / length + 0.5f},
                             {x1 / width + 0.5f, z1 / length + 0.5f},
                             {x1 / width + 0.5f, z0 / length + 0.5f}};
            Face(q, uv, 4, below);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Wedge(Vector3 c, Vector3 size) {
    Vector3 h = size * 0.5f;
    // The box centre lies on the slope itself, where the outward test in Face would come out near
    // 0. This point is below the slope and in front of the back wall: for size 2 it is (0, -0.5,
    // 0.5) from the centre.
    Vector3 inside = c + Vector3(0, -0.25f * size.y, 0.25f * size.z);
    // Near bottom edge (z-), far bottom edge and far top edge (z+).
    Vector3 nl{c.x - h.x, c.y - h.y, c.z - h.z}, nr{c.x + h.x, c.y - h.y, c.z - h.z};
    Vector3 fl{c.x - h.x, c.y - h.y, c.z + h.z}, fr{c.x + h.x, c.y - h.y, c.z + h.z};
    Vector3 tl{c.x - h.x, c.y + h.y, c.z + h.z}, tr{c.x + h.x, c.y + h.y, c.z + h.z};
    const Vector2 uv4[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Vector2 uv3[3] = {{0, 0}, {1, 0}, {1, 1}};
    Vector3 bottom[4] = {nl, fl, fr, nr};
    Vector3 back[4] = {fl, tl, tr, fr};
    Vector3 slope[4] = {nl, tl, tr, nr};
    Vector3 left[3] = {nl, fl, tl};
    Vector3 right[3] = {nr, fr, tr};
    Face(bottom, uv4, 4, inside);
    Face(back, uv4, 4, inside);
    Face(slope, uv4, 4, inside);
    Face(left, uv3, 3, inside);
    Face(right, uv3, 3, inside);
    return *this;
}

MeshBuilder& MeshBuilder::Merge(const Mesh& mesh, const Matrix4x4& m) {
    Matrix4x4 full = xf_ * m;
    bool mirrored = Determinant3(full) < 0;
    mesh.EnsureReadable();
    auto base = static_cast<uint32_t>(vertices_.size());
    for (const Vertex& v : mesh.vertices) {
        vertices_.push_back({full.MultiplyPoint(v.position), TransformNormal(full, v.normal), v.uv,
                             MultiplyPacked(v.color, tint_)});
    }
    // Indices shift by the vertices already here. A mirroring swaps the last two corners to keep
    // the outside out: with base 100, (0, 1, 2) becomes (100, 102, 101). Leftover indices short of
    // a triangle are dropped.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        indices_.push_back(base + mesh.indices[i]);
        indices_.push_back(base + mesh.indices[mirrored ? i + 2 : i + 1]);
        indices_.push_back(base + mesh.indices[mirrored ? i + 1 : i + 2]);
    }
    return *this;
}

MeshHandle MeshBuilder::Build(std::string name) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->vertices = std::move(vertices_);
    mesh->indices = std::move(indices_);
    // The builder's storage grew by doubling; a mesh lives for the whole game, so it keeps only its own.
    mesh->vertices.shrink_to_fit();
    mesh->indices.shrink_to_fit();
    mesh->RecalculateBounds();
    // A moved-from vector is valid but its contents are unspecified, so both are cleared before
    // the next mesh counts its indices from them. The transform and colour stay as set.
    vertices_.clear();
    indices_.clear();
    return mesh;
}

}  // namespace bexo
