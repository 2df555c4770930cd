/*
 * Pays for the traffic-clear pickup, brings the ally out of the pool and raises the shared power
 * flag. A delayed call then tells the manager that the power is over. The flag itself falls in
 * VorkanControl::GoVorkanGo, reached from the ally's own routine or through Cancel.
 */
#include "game/pickups/traffic_clear.h"

#include <string>

#include "game/core/game_manager.h"
#include "game/pickups/powerup_collectable.h"
#include "game/pickups/powerup_manager.h"
#include "game/pickups/vorkan_control.h"

namespace bexo {

void TrafficClear::OnEnable() {
    GameManager::OnBossCome += {this, &TrafficClear::Cancel};
}

void TrafficClear::OnDisable() {
    GameManager::OnBossCome -= {this, &TrafficClear::Cancel};
}

void TrafficClear::Update() {
    GameManager* gm = GameManager::instance;
    // isApplied keeps the pickup that raised the flag from removing itself.
    if (!gm || !gm->isPowersActive || isApplied) return;
    // Another power is running: a lying traffic-clear pickup vanishes from the road.
    if (PowerupCollectable* p = Pickup()) GameManager::ResetObject(p->gameObject(), ObjectType::POWERUP);
}

PowerupCollectable* TrafficClear::Pickup() {
    if (!pickup_) pickup_ = GetComponentInParent<PowerupCollectable>();
    return pickup_.get();
}

void TrafficClear::ApplyPowerup() {
    GameManager* gm = GameManager::instance;
    if (!gm || gm->state == GameState::Boss || gm->isPowersActive) return;
    gm->collectedVorkan += 1;
    PrepareBanner();
    gm->ShowCountdown(banner_, stayTime, fadeInTime);
    GameManager::AwardCredits(creditBonus);
    GameObject* ally = GameManager::GetObject(vorkan.get(), ObjectType::POWERUP);
    // Without an ally the bonus and banner stand, but the flag stays down and no report is
    // scheduled.
    if (!ally) return;
    ally->transform()->SetParent(nullptr, true);
    ally->transform()->SetPosition(kVorkanSpot);
    // This speaks to the instance claimed in the ally's OnEnable, so he has to be out of the pool
    // first.
    VorkanControl::ComeVorkanCome();
    gm->isPowersActive = true;
    isApplied = true;
    CancelInvoke(&TrafficClear::ReportCompleted);
    // Independent of the ally's departure: with his default 10 s stay and a pauseCount of 2 he
    // leaves after 10 + 2 × 4 = 18 s.
    Invoke(&TrafficClear::ReportCompleted, stayTime);
}

void TrafficClear::PrepareBanner() {
    if (bannerBonus_ == creditBonus) return;
    banner_ = infoText + " +" + std::to_string(creditBonus);
    bannerBonus_ = creditBonus;
}

void TrafficClear::ReportCompleted() {
    PowerupManager::OnPowerupCompleted(this);
}

void TrafficClear::Cancel() {
    VorkanControl::GoVorkanGo();
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = false;
}

}  // namespace bexo
