// The run boosts offered before and during a run; their buttons show at the start and on pause.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class BoostControl : public Component {
public:
    static BoostControl* instance;
    bool boostsShown = false;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void ShowBoosts() { boostsShown = true; }
    void HideBoosts() { boostsShown = false; }
};

}  // namespace bexo
