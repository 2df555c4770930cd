// Tracks the single timed powerup in force, applies every collected pickup, and counts the pickups of
// each kind for the run report.
#pragma once

#include <array>
#include <string_view>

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

    // ---- counters for the run report: pickups collected per kind since start-up ----------------------
    struct KindCount {
        const char* kind = nullptr;
        int count = 0;
    };
    static constexpr int kMaxKinds = 24;
    /// Every kind the game has, listed up front so that counting a pickup never allocates.
    static const std::array<const char*, 12> kKnownKinds;
    static std::array<KindCount, kMaxKinds> collectedByKind;
    static int kindCount;
    /// Pickups of that kind collected so far (0 for a kind never seen).
    static int Collected(std::string_view kind);
    static int CollectedTotal();
    /// Back to the known kinds at 0.
    static void ResetCounters();

private:
    static void Count(Powerup* p);
};

}  // namespace bexo
