// The speed lines: thin streaks (its children, built by content) that rush past the camera near the
// top and side edges of the picture, close enough that the buildings beside the road do not hide them.
// Each streak flies toward the camera along its view axis and, once past it, comes back ahead at another
// place round the edge.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class AirStreak : public Component {
public:
    float speed = 9.0f;         // units a second toward the camera, scaled time
    float nearZ = 0.2f;         // a streak whose far end passes this depth comes back ahead
    float farZ = 2.2f;          // depth where a streak's near end comes back
    float length = 1.2f;        // of every streak's mesh, along its local +z
    float halfFovTan = 0.577f;  // of the camera looked through: where the picture's edge is
    float aspect = 16.0f / 9.0f;
    float minEdge = 0.5f, maxEdge = 0.75f;  // share of the way from the centre to the edge, at the far end
    // Round the edge from the right (0) through the top to the left, in degrees: below the middle the
    // road is a metre from the camera and would hide them.
    float minAngle = -25.0f, maxAngle = 205.0f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    /// Puts streak `i` at depth `z` somewhere new round the edge.
    void Place(size_t i, float z);
    size_t streakCount() const { return streaks_.size(); }

private:
    float Next01();

    std::vector<Ref<Transform>> streaks_;
    uint32_t seed_ = 0x2545F491u;  // its own sequence: the game's random source stays untouched
};

}  // namespace bexo
