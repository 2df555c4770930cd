// Keeps the camera in its play pose behind the hero: 0.7 up, 0.9 behind, looking down 15 degrees.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class CamFollow : public Component {
public:
    Ref<Transform> target;
    Vector3 offset{0.0f, 0.7f, -0.9f};
    float pitch = 15.0f;
    float followX = 0.6f;  // share of the hero's sideways move the camera takes

    void LateUpdate() override;
};

}  // namespace bexo
