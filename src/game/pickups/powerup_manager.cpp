#include "game/pickups/powerup_manager.h"

#include <cstring>

#include "game/audio/sound_manager.h"
#include "game/pickups/powerup.h"

namespace bexo {

const AudioClipRef& Powerup::CollectedSfx() {
    if (!collectedSfx && !collectedSfxName.empty())
        if (SoundManager* sm = SoundManager::instance)
            for (const AudioClipRef& clip : sm->sounds)
                if (clip && clip->name() == collectedSfxName) {
                    collectedSfx = clip;
                    break;
                }
    return collectedSfx;
}

const std::array<const char*, 12> PowerupManager::kKnownKinds = {
    "SpeedBoost",       "SlowMotion",      "Magnetize",      "BagOfCredits",
    "BonusCredits",     "TrafficClear",    "MissilePowerup", "GorillaMissilePowerup",
    "CheekyRobotPower", "GiantRobotSmash", "FreeAFriend",    "Fuel"};
std::array<PowerupManager::KindCount, PowerupManager::kMaxKinds> PowerupManager::collectedByKind = [] {
    std::array<KindCount, kMaxKinds> a{};
    for (size_t i = 0; i < kKnownKinds.size(); ++i)
        a[i].kind = kKnownKinds[i];
    return a;
}();
int PowerupManager::kindCount = static_cast<int>(PowerupManager::kKnownKinds.size());

void PowerupManager::Awake() {
    Claim(this);
}

void PowerupManager::OnDestroy() {
    Release(this);
}

void PowerupManager::Count(Powerup* p) {
    if (p->kindSlot < 0) {
        const char* kind = p->Kind();
        for (int i = 0; i < kindCount; ++i)
            if (std::strcmp(collectedByKind[static_cast<size_t>(i)].kind, kind) == 0) {
                p->kindSlot = i;
                break;
            }
        // A kind nobody listed takes a free slot; Kind() returns a literal, so keeping the pointer is safe.
        if (p->kindSlot < 0 && kindCount < kMaxKinds) {
            collectedByKind[static_cast<size_t>(kindCount)].kind = kind;
            p->kindSlot = kindCount++;
        }
        if (p->kindSlot < 0) return;
    }
    collectedByKind[static_cast<size_t>(p->kindSlot)].count += 1;
}

int PowerupManager::Collected(std::string_view kind) {
    for (int i = 0; i < kindCount; ++i)
        if (kind == collectedByKind[static_cast<size_t>(i)].kind)
            return collectedByKind[static_cast<size_t>(i)].count;
    return 0;
}

int PowerupManager::CollectedTotal() {
    int n = 0;
    for (int i = 0; i < kindCount; ++i)
        n += collectedByKind[static_cast<size_t>(i)].count;
    return n;
}

void PowerupManager::ResetCounters() {
    for (KindCount& k : collectedByKind)
        k.count = 0;
}

void PowerupManager::OnPowerupCollected(Powerup* powerup, bool isPowerUp) {
    if (!powerup) return;
    Count(powerup);
    PowerupManager* pm = instance;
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
        pm->activePowerup = nullptr;
        p->Cancel();
    }
}

Powerup* PowerupManager::ActivePowerup() {
    return instance ? instance->activePowerup.get() : nullptr;
}

}  // namespace bexo
