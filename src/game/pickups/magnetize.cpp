/*
 * Applies the magnet pickup: it pays the bonus, shows the countdown and has MagnetControl call the
 * companion out. Completion is reported to PowerupManager boostTime seconds later, and the end of
 * a run cancels that report and hides the countdown.
 */
#include "game/pickups/magnetize.h"

#include "game/core/game_manager.h"
#include "game/pickups/magnet_control.h"
#include "game/pickups/powerup_manager.h"
#include "game/pickups/vorkan_control.h"

namespace bexo {

void Magnetize::OnEnable() {
    GameManager::OnGameOut += {this, &Magnetize::Cancel};
}

void Magnetize::OnDisable() {
    GameManager::OnGameOut -= {this, &Magnetize::Cancel};
}

void Magnetize::ApplyPowerup() {
    GameManager* gm = GameManager::instance;
    // Every refusal comes before the counter and the credits, so a pickup turned away here pays
    // nothing.
    if (!gm || VorkanControl::instance || gm->state == GameState::Boss || gm->isPowersActive) return;
    MagnetControl* mc = MagnetControl::instance;
    if (!mc) return;
    gm->collectedTiko += 1;
    gm->ShowCountdown(infoText, boostTime, fadeInTime);
    GameManager::AwardCredits(creditBonus);
    // The companion sets isPowersActive himself for this time, and clears it when it ends.
    mc->EnableTikoMagnet(boostTime);
    if (gameObject()->activeInHierarchy()) {
        // Applying again restarts the wait, so two applications close together give one report.
        CancelInvoke(&Magnetize::ReportCompleted);
        Invoke(&Magnetize::ReportCompleted, boostTime);
    }
}

void Magnetize::ReportCompleted() {
    PowerupManager::OnPowerupCompleted(this);
}

void Magnetize::Cancel() {
    CancelInvoke(&Magnetize::ReportCompleted);
    GameManager::HideCountDown();
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = false;
}

}  // namespace bexo
