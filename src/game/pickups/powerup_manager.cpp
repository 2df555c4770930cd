/*
 * Takes each collected pickup through counting, sound and ApplyPowerup, and remembers a timed one
 * until it completes or is cancelled. The static calls reach the tracked powerup through the
 * instance claimed in Awake. With no manager in the scene, pickups are still counted, heard and
 * applied, but not tracked.
 */
#include "game/pickups/powerup_manager.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/pickups/powerup.h"

namespace bexo {

const AudioClipRef& Powerup::CollectedSfx() {
    // A clip found once is kept. A failed search leaves it null, so the next call searches again.
    if (!collectedSfx && !collectedSfxName.empty())
        if (SoundManager* sm = SoundManager::instance)
            for (const AudioClipRef& clip : sm->sounds)
                if (clip && clip->name() == collectedSfxName) {
                    collectedSfx = clip;
                    break;
                }
    return collectedSfx;
}

void PowerupManager::Awake() {
    Claim(this);
}

void PowerupManager::OnDestroy() {
    Release(this);
}

void PowerupManager::Count(Powerup* p) {
    if (SessionStats* stats = GameManager::Stats()) stats->CountPickup(p->Kind(), p->kindSlot);
}

void PowerupManager::OnPowerupCollected(Powerup* powerup, bool isPowerUp) {
    if (!powerup) return;
    Count(powerup);
    PowerupManager* pm = instance;
    // A second report of the powerup already active is counted, but neither sounds nor applies
    // again.
    if (pm && pm->activePowerup.get() == powerup) return;
    if (isPowerUp) {
        SoundManager::PlayPowerUpFx(powerup->CollectedSfx());
        // The earlier one is replaced, not cancelled: it runs out on its own timer.
        if (pm) pm->activePowerup = powerup;
    } else {
        SoundManager::PlaySfx(powerup->CollectedSfx());
    }
    powerup->ApplyPowerup();
}

void PowerupManager::OnPowerupCompleted(Powerup* powerup) {
    // A replaced powerup still reports when its own timer ends, and that must not clear its
    // successor.
    if (PowerupManager* pm = instance; pm && powerup && pm->activePowerup.get() == powerup)
        pm->activePowerup = nullptr;
}

void PowerupManager::OnPowerupCompleted(Powerup* powerup, bool /*willDestroy*/) {
    OnPowerupCompleted(powerup);
}

void PowerupManager::CancelAllPowerups() {
    PowerupManager* pm = instance;
    if (!pm) return;
    if (Powerup* p = pm->activePowerup.get()) {
        // Cleared before Cancel runs, so a completion reported from inside it finds nothing to
        // forget.
        pm->activePowerup = nullptr;
        p->Cancel();
    }
}

Powerup* PowerupManager::ActivePowerup() {
    return instance ? instance->activePowerup.get() : nullptr;
}

}  // namespace bexo
