// Small value types for positions, rotations and colours, in the conventions the game is written in:
// y up, z forward, rotations as unit quaternions, Euler angles in degrees applied Z, then X, then Y.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bexo {

// Scalar helpers without state. The interpolating ones clamp t to [0, 1] unless their name says
// Unclamped, and angles are in degrees.
struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest normal float, far too small to serve as a tolerance between ordinary values;
    // Approximately() is for that.
    static constexpr float Epsilon = 1.17549435e-38f;
    // A NaN fails both comparisons and comes back unchanged.
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // The inverse of Lerp: 15 between 10 and 20 gives 0.5, and so does 15 between 20 and 10. An
    // empty range gives 0 instead of a division by zero.
    static float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
    static float MoveTowards(float cur, float target, float maxDelta) {
        // Landing exactly on the target once it is within reach prevents overshoot and jitter:
        // from 3 towards 10 by 2 gives 5, from 9 gives 10.
        if (std::fabs(target - cur) <= maxDelta) return target;
        return cur + (target > cur ? maxDelta : -maxDelta);
    }
    // Zero counts as positive, so the result is 1 or -1 and not 0.
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Abs(float v) { return std::fabs(v); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    // Wraps t into the range from 0 to length. floor rounds down, so negatives wrap too: -30 with
    // length 360 gives 330. The clamp catches rounding at the ends. length must not be 0, since it
    // divides.
    static float Repeat(float t, float length) {
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // Runs up to length and back down, with a period of twice the length: for length 3, t = 4
    // gives 2 and t = 6 gives 0.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // The signed shortest turn, in (-180, 180]: from 350 to 10 is 20, from 10 to 350 is -20, and
    // an exact half turn stays 180.
    static float DeltaAngle(float current, float target) {
        float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    // Takes the short way round, but the result is not wrapped: halfway from 350 to 10 is 360, not
    // 0.
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        // The curve 3t^2 - 2t^3 is flat at both ends, which eases the motion in and out; t = 0.25
        // becomes 0.15625.
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // The tolerance grows with the values but does not drop below 1e-6: near 1000 it is about
    // 0.001, near 0 it is 1e-6, so comparing with zero still works.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
    }
    // lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. In all three conversions
    // the result must fit an int.
    static int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
};

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    // Exact comparison of each component, with no tolerance, so values that were computed
    // differently may not match.
    bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    float sqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    // z may be left out, which places a two-dimensional point on the plane z = 0.
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vector3&) const = default;
    // There is no range check: an index other than 0 or 1 gives z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    // A vector of length 1e-5 or less becomes zero instead of being blown up into an arbitrary
    // direction. Quaternion::LookRotation tests for that zero to detect unusable input.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order matters, as swapping the arguments negates the result. Cross(right, up) is forward
    // and Cross(up, forward) is right.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        // The zero test keeps the division below from running on a zero length when maxDelta is
        // negative.
        if (m <= maxDelta || m == 0.0f) return target;
        return cur + d / m * maxDelta;
    }
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
};
inline Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

// A rotation, identity by default. Rotating vectors, inverse() and Angle() rely on unit length,
// which the constructor does not enforce. q and -q stand for the same rotation, yet == tells them
// apart.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }
    bool operator==(const Quaternion&) const = default;

    // The product applies q first, then this rotation, so the order cannot be swapped.
    Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q{x, y, z};
        // Two cross products rotate v without building a matrix; the shortcut holds only for a
        // unit quaternion.
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        // A quaternion holds half the angle: 90 degrees about Y gives y = w = 0.7071. The axis is
        // normalised first, so its length does not matter unless it is near zero.
        float h = degrees * Mathf::Deg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    /// Rotation by z degrees about Z, then x about X, then y about Y.
    static Quaternion Euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, which gives the order Z, X, Y that eulerAngles()
        // undoes.
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) *
               AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    /// Angles in [0, 360) that give this rotation through Euler().
    Vector3 eulerAngles() const;
    // Negating the vector part inverts a unit quaternion only; there is no division by the squared
    // length.
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        // An all-zero quaternion has no direction and becomes the identity.
        return m > 0 ? Quaternion{x / m, y / m, z / m, w / m} : Quaternion{};
    }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b) {
        // The absolute value makes q and -q count as equal, keeping the angle within 0 to 180; the
        // cap keeps rounding from pushing acos out of its domain.
        float d = std::min(std::fabs(Dot(a, b)), 1.0f);
        // acos is imprecise close to 1, so differences below about 0.16 degrees read as 0.
        // RotateTowards() then returns its target directly.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
};

// Colour channels as floats, nominally 0 to 1, opaque by default. Arithmetic does not clamp, so
// sums may go above 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    // Alpha is scaled along with the colour, so halving a colour also halves its opacity.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    static Color Lerp(Color x, Color y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    /// 0xRRGGBB
    static constexpr Color Hex(uint32_t rgb, float a = 1.0f) {
        // Each byte is shifted down, masked and divided by 255: 0xFF8000 gives r = 1, g = 128/255
        // = 0.502 and b = 0.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
    }
};

/// Column-major 4x4 matrix: m[col*4+row].
struct Matrix4x4 {
    // Starts as the identity, with the ones at indices 0, 5, 10 and 15.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    // Adds the translation held in m[12] to m[14]. The bottom row is ignored and nothing is
    // divided by w, so this suits transforms such as those from TRS(), not perspective
    // projections.
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Leaves the translation out, as a direction has no position. Scale still applies, so a unit
    // vector may not stay unit length.
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
};

}  // namespace bexo
