#include "game/camera/air_streak.h"

#include <cmath>

namespace bexo {

void AirStreak::Awake() {
    Transform* t = transform();
    streaks_.reserve(static_cast<size_t>(t->childCount()));
    for (int i = 0; i < t->childCount(); ++i)
        streaks_.push_back(t->GetChild(i));
}

void AirStreak::OnEnable() {
    // Spread along the whole depth, so the lines come on at once rather than as one wave.
    const size_t n = streaks_.size();
    for (size_t i = 0; i < n; ++i)
        Place(i, nearZ + (farZ - nearZ) * (static_cast<float>(i) + 0.5f) / static_cast<float>(n));
}

float AirStreak::Next01() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0xffffff);
}

void AirStreak::Place(size_t i, float z) {
    Transform* s = streaks_[i].get();
    if (!s) return;
    float angle = (minAngle + (maxAngle - minAngle) * Next01()) * Mathf::Deg2Rad;
    float share = minEdge + (maxEdge - minEdge) * Next01();
    float farDepth = farZ + length;
    Vector3 radial{std::cos(angle), std::sin(angle), 0.0f};
    float hy = farDepth * halfFovTan, hx = hy * aspect;
    s->SetLocalPosition({radial.x * hx * share, radial.y * hy * share, z});
    // The streak lies flat across the radial direction, so the camera sees its face, not its edge.
    s->SetLocalRotation(Quaternion::LookRotation(Vector3::forward(), radial));
}

void AirStreak::Update() {
    const float step = speed * Time::deltaTime();
    for (size_t i = 0; i < streaks_.size(); ++i) {
        Transform* s = streaks_[i].get();
        if (!s) continue;
        Vector3 p = s->localPosition();
        p.z -= step;
        if (p.z + length < nearZ)
            Place(i, p.z + (farZ - nearZ) + length);
        else
            s->SetLocalPosition(p);
    }
}

}  // namespace bexo
