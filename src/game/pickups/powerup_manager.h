// Tracks the single timed powerup in force, applies every collected pickup, and counts the pickups of
// each kind on the session's stats.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class Powerup;

class PowerupManager : public Component, public SceneSingleton<PowerupManager> {
public:
    /// The timed powerup tracked now, or null.
    Ref<Powerup> activePowerup;

    void Awake() override;
    void OnDestroy() override;

    /// A pickup reached the hero: its sound plays, a timed one becomes the active powerup, and it is applied.
    static void OnPowerupCollected(Powerup* powerup, bool isPowerUp);
    /// A powerup's effect is over: forgotten if it is the active one.
    static void OnPowerupCompleted(Powerup* powerup);
    static void OnPowerupCompleted(Powerup* powerup, bool willDestroy);
    /// Cancels the active powerup and forgets it.
    static void CancelAllPowerups();
    static void CancelAll() { CancelAllPowerups(); }
    static Powerup* ActivePowerup();

private:
    static void Count(Powerup* p);
};

}  // namespace bexo
