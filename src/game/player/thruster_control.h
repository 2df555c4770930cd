// One of the hero's thruster flames: blue in normal flight, red while a speed boost drives him.
#pragma once

#include <memory>

#include "engine/render/components.h"
#include "engine/scene/scene.h"

namespace bexo {

class ThrusterControl : public Component {
public:
    Ref<MeshRenderer> flame;
    std::shared_ptr<Material> blue, red;
    bool isRed = false;

    void ChangeToRed() { Set(true); }
    void ChangeToBlue() { Set(false); }

private:
    void Set(bool on) {
        isRed = on;
        if (MeshRenderer* r = flame.get()) r->material = on ? red : blue;
    }
};

}  // namespace bexo
