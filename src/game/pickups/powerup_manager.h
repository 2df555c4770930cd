// Runs the powerup effects of a run, one at a time.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class PowerupManager : public Component {
public:
    static PowerupManager* instance;
    int cancels = 0;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    /// Ends every running powerup effect.
    static void CancelAll() {
        if (instance) ++instance->cancels;
    }
};

}  // namespace bexo
