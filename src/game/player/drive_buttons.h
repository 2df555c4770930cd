// The on-screen controls of a run, driven by keys and the gamepad on this build: the side buttons of the
// Drive and Press modes, and the jump button.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class DriveButtons : public Component {
public:
    void Update() override;

private:
    bool leftHeld_ = false, rightHeld_ = false;
};

}  // namespace bexo
