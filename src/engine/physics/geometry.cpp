/*
 * Overlap and ray tests for spheres and oriented boxes, plus the nearest point of a shape, on
 * which the sphere-box test is built. Overlap picks a routine by the two kinds, and shapes that
 * just touch count as overlapping. Box axes must be perpendicular and of unit length, since
 * distances along them are plain dot products. Nothing is kept between calls.
 */
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bexo {

namespace {

bool SphereSphere(const Shape& a, const Shape& b) {
    float r = a.radius + b.radius;
    return (a.center - b.center).sqrMagnitude() <= r * r;
}

// A centre inside the box is its own closest point, so the distance is 0 and the test passes.
bool SphereBox(const Shape& s, const Shape& box) {
    return (box.ClosestPoint(s.center) - s.center).sqrMagnitude() <= s.radius * s.radius;
}

bool BoxBox(const Shape& a, const Shape& b) {
    // Separating axes: three faces of each box and the nine cross products of their edges.
    float R[3][3], absR[3][3];
    // Near-parallel edges give near-zero cross products; the slack keeps those axes from rejecting
    // overlapping boxes on rounding noise.
    constexpr float kSlack = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R[i][j] is the component of b's axis j along a's axis i, so b can be handled in a's
            // frame.
            R[i][j] = Vector3::Dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(R[i][j]) + kSlack;
        }
    Vector3 d = b.center - a.center;
    const float t[3] = {Vector3::Dot(d, a.axis[0]), Vector3::Dot(d, a.axis[1]), Vector3::Dot(d, a.axis[2])};
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};

    // On a's axes, the centre distance is compared with a's half size plus b's reach. Aligned
    // cubes of half size 0.5 with centres 1.2 apart in x are separate, as 1.2 exceeds 0.5 + 0.5.
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
    }
    // The cross products are not normalised: distance and reaches scale by the same length, so the
    // comparison holds.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Axis a.axis[i] x b.axis[j], expressed in a's frame.
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

Vector3 Shape::ClosestPoint(Vector3 p) const {
    Vector3 d = p - center;
    if (kind == Kind::Sphere) {
        float m = d.magnitude();
        // Returning early for inner points also avoids dividing by zero at the centre.
        return m <= radius ? p : center + d * (radius / m);
    }
    Vector3 q = center;
    const float h[3] = {half.x, half.y, half.z};
    // Clamps the offset along each axis: with half sizes of 1, a local offset of (3, 0.5, 0)
    // becomes (1, 0.5, 0). A point inside comes back as itself, apart from rounding.
    for (int k = 0; k < 3; ++k)
        q += axis[k] * Mathf::Clamp(Vector3::Dot(d, axis[k]), -h[k], h[k]);
    return q;
}

bool Overlap(const Shape& a, const Shape& b) {
    if (a.kind == Shape::Kind::Sphere)
        return b.kind == Shape::Kind::Sphere ? SphereSphere(a, b) : SphereBox(a, b);
    return b.kind == Shape::Kind::Sphere ? SphereBox(b, a) : BoxBox(a, b);
}

// Needs a unit-length dir, as the sphere's quadratic assumes it. distance and normal are written
// only on a hit.
bool Raycast(const Shape& s, Vector3 origin, Vector3 dir, float maxDistance, float& distance,
             Vector3& normal) {
    if (s.kind == Shape::Kind::Sphere) {
        Vector3 m = origin - s.center;
        float c = m.sqrMagnitude() - s.radius * s.radius;
        if (c <= 0) return false;  // starts inside
        float b = Vector3::Dot(m, dir);
        if (b > 0) return false;  // outside and pointing away
        float disc = b * b - c;
        if (disc < 0) return false;
        // The smaller root is the entry point. From 5 units away, aimed at the centre of a sphere
        // of radius 1, b = -5, c = 24 and disc = 1, so t = 4.
        float t = -b - std::sqrt(disc);
        if (t > maxDistance) return false;
        distance = t;
        normal = (origin + dir * t - s.center).normalized();
        return true;
    }
    // Slabs in the box's own frame.
    Vector3 m = origin - s.center;
    const float h[3] = {s.half.x, s.half.y, s.half.z};
    float tEnter = -INFINITY, tExit = INFINITY;
    int enterAxis = -1;
    float enterSign = 0;
    for (int k = 0; k < 3; ++k) {
        float o = Vector3::Dot(m, s.axis[k]);
        float dk = Vector3::Dot(dir, s.axis[k]);
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, else the other axes decide.
        if (std::fabs(dk) < 1e-12f) {
            if (o < -h[k] || o > h[k]) return false;
            continue;
        }
        float t1 = (-h[k] - o) / dk, t2 = (h[k] - o) / dk;
        float sign = -1.0f;  // entering through the -h face
        // Going against the axis, the ray enters through the +h face. With h = 1, o = 3 and dk =
        // -1, t1 = 4 and t2 = 2 are swapped, giving entry at 2.
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = k;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    // A negative tEnter means the ray starts inside the box or the box lies behind it. A start
    // exactly on the entry face hits at distance 0.
    if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return false;
    distance = tEnter;
    normal = s.axis[enterAxis] * enterSign;
    return true;
}

}  // namespace bexo
