// The companion's side that pickups read: where he is while he rides beside the hero, so pickups fly
// to him instead. The companion's coming and going is managed elsewhere and fills these in.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class MagnetControl : public Component {
public:
    static MagnetControl* instance;
    static bool isTikoEnabled;

    Ref<GameObject> tikoInstance;
    Ref<Transform> tikoFollow;

    void OnEnable() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    /// The companion out on the road, or null.
    static GameObject* TikoInstance() { return instance ? instance->tikoInstance.get() : nullptr; }
    /// The point pickups fly to while he is out, or null.
    static Transform* TikoFollow() { return instance ? instance->tikoFollow.get() : nullptr; }
};

}  // namespace bexo
