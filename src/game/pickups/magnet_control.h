// The companion Tiko and his magnet. The magnet pickup calls him out for a few seconds; the companion run
// boost keeps him out for the whole run. While he rides beside the hero he carries a large magnet volume,
// and every pickup flies to his follow point instead of to the hero.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class Animator;
class Collider;

class MagnetControl : public Component, public SceneSingleton<MagnetControl> {
public:
    /// The companion's template; his pooled instance has the same name and lives in the powerup pool.
    Ref<GameObject> tiko;
    /// The magnet volume: off unless the companion is out.
    Ref<GameObject> tikoCollider;
    Ref<GameObject> tikoInstance;
    Ref<Animator> tikoAnim;
    /// The companion's "TikoAnimGRP": the point pickups fly to while he is out.
    Ref<Transform> tikoFollow;
    /// The magnet is on.
    bool isTikoEnabled = false;
    /// Out for the whole run (the run boost): only DisableTikoMagnet sends him home.
    bool isPermanent = false;
    /// How long he stays in his leaving animation before he goes back to the pool.
    static constexpr float kLeaveSeconds = 2.0f;
    /// How quickly he follows the hero across the lanes (per second).
    static constexpr float kFollowRate = 6.0f;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    /// Out for `boostTime` seconds, from the magnet pickup; nothing while a timed power runs.
    void EnableTikoMagnet(float boostTime);
    /// Out for the rest of the run, from the companion boost.
    void PermanentTiko();
    /// His time is up: he leaves by animation and is pooled kLeaveSeconds later (unless he rides for the
    /// run).
    void DisableTiko();
    /// Sent home at once, whichever way he came.
    void DisableTikoMagnet();
    void ResetPowerup();

    /// The companion out on the road, or null.
    static GameObject* TikoInstance() { return instance ? instance->tikoInstance.get() : nullptr; }
    /// The point pickups fly to while he is out, or null.
    static Transform* TikoFollow() { return instance ? instance->tikoFollow.get() : nullptr; }
    static bool IsTikoEnabled() { return instance && instance->isTikoEnabled; }

private:
    bool CallOut();
    void EndTimedPart();
    /// The magnet pickup's time set isPowersActive; cleared when that time ends, whatever he does next.
    bool holdsPowers_ = false;
    /// The instance came from the pool by CallOut, so he follows the hero.
    bool calledOut_ = false;
    void Forget();
};

/// The magnet volume's side: a pickup it touches flies in, as one the hero touches does.
class TikoMagnetVolume : public Component {
public:
    int pickupLayer = -1;
    void Awake() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace bexo
