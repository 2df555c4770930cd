// The companion's side that pickups read: where he is while he rides beside the hero, so pickups fly
// to him instead. Nothing in the game sends a companion out yet, so outside tests both stay empty and
// pickups fly to the hero.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class MagnetControl : public Component, public SceneSingleton<MagnetControl> {
public:
    Ref<GameObject> tikoInstance;
    Ref<Transform> tikoFollow;

    void OnEnable() override { Claim(this); }
    void OnDestroy() override { Release(this); }

    /// The companion out on the road, or null.
    static GameObject* TikoInstance() { return instance ? instance->tikoInstance.get() : nullptr; }
    /// The point pickups fly to while he is out, or null.
    static Transform* TikoFollow() { return instance ? instance->tikoFollow.get() : nullptr; }
};

}  // namespace bexo
