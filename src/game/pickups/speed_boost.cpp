/*
 * Runs the timed speed pickups on delayed calls and scales the base speed for a section.
 * ApplyPowerup starts a ramp through DriveSpeedMultiplier, keeps the returned tween and schedules
 * the way back. Later steps compare that tween with the hero's current one before they touch the
 * multiplier. The speed boost also holds the shared isPowersActive flag and the hero's protection,
 * while slow motion uses neither.
 */
#include "game/pickups/speed_boost.h"

#include "game/core/game_manager.h"
#include "game/pickups/powerup_collectable.h"
#include "game/pickups/powerup_manager.h"
#include "game/player/invincible_looks.h"
#include "game/player/player_control.h"
#include "game/player/thruster_control.h"

namespace bexo {

using SimpleTween::SimpleTweener;
using SimpleTween::TweenRef;

// Removes the old driver before adding the new one, so two tweens never write the multiplier
// together. The accessors look the hero up on every call instead of capturing him, so a tween that
// outlives him reads 1 and writes nothing. Without a hero the result is an empty ref, which the
// Cancel methods treat as nothing to undo.
TweenRef DriveSpeedMultiplier(float target, float seconds) {
    PlayerControl* hero = PlayerControl::instance;
    if (!hero) return {};
    SimpleTweener::RemoveTween(hero->speedTween);
    hero->speedTween = SimpleTweener::AddTween(
        [] { return PlayerControl::instance ? PlayerControl::instance->speedMultiplier : 1.0f; },
        [](float m) {
            if (PlayerControl* p = PlayerControl::instance) p->speedMultiplier = m;
        },
        target, seconds);
    return hero->speedTween;
}

bool DrivesSpeedMultiplier(const TweenRef& tween) {
    PlayerControl* hero = PlayerControl::instance;
    // The empty ref is ruled out first, since it could otherwise match a hero who has no tween.
    return hero && tween && hero->speedTween == tween;
}

void SpeedIncreaser::OnSectionStarted() {
    PlayerControl* hero = PlayerControl::instance;
    if (!hero) return;
    // Works on the current speed, so increases compound until something sets the speed again: two
    // sections at 1.1 give 1.21 times.
    hero->speed *= increaseFactor;
    if (GameManager* gm = GameManager::instance) gm->ShowInfo(message);
}

// ---- speed boost --------------------------------------------------------------------------------

void SpeedBoost::OnEnable() {
    GameManager::OnBossCome += {this, &SpeedBoost::Cancel};
}

void SpeedBoost::OnDisable() {
    GameManager::OnBossCome -= {this, &SpeedBoost::Cancel};
}

PowerupCollectable* SpeedBoost::Pickup() {
    if (!pickup_) pickup_ = GetComponentInParent<PowerupCollectable>();
    return pickup_.get();
}

void SpeedBoost::Update() {
    GameManager* gm = GameManager::instance;
    // isApplied spares the boost that raised the flag itself, which would otherwise send its own
    // pickup back on the next frame.
    if (!gm || !gm->isPowersActive || isApplied) return;
    // Another power is running: a lying boost pickup vanishes from the road.
    if (PowerupCollectable* p = Pickup()) GameManager::ResetObject(p->gameObject(), ObjectType::POWERUP);
}

static void SetThrusters(const std::vector<Ref<ThrusterControl>>& flames, bool red) {
    for (const Ref<ThrusterControl>& t : flames)
        if (ThrusterControl* thruster = t.get()) {
            if (red)
                thruster->ChangeToRed();
            else
                thruster->ChangeToBlue();
        }
}

// Switches invincibility, the boost collider, the thruster colour and the shield look as one, so
// every call with true needs a matching call with false.
void SpeedBoost::Protect(bool on) {
    PlayerControl* hero = PlayerControl::instance;
    if (hero) {
        hero->isInvincible = on;
        if (on)
            hero->EnableSpeedBoostController();
        else
            hero->DisableSpeedBoostCollider();
        // The scene's list stands until the hero changes model; then the flames are the ones he keeps
        // for his new model (read in place, so a boost after the change allocates nothing).
        bool stale = thrusters.empty();
        // One dead reference is enough to give up the whole list.
        for (const Ref<ThrusterControl>& t : thrusters)
            stale = stale || !t.get();
        // The search below the hero runs only when he has no model list to fall back on. Its
        // result replaces the stale list, so later calls can reuse it.
        if (stale && hero->modelThrusters.empty()) {
            std::vector<ThrusterControl*> found;
            hero->gameObject()->GetComponentsInChildren<ThrusterControl>(found, true);
            thrusters.assign(found.begin(), found.end());
            stale = false;
        }
        SetThrusters(stale ? hero->modelThrusters : thrusters, on);
    } else {
        SetThrusters(thrusters, on);
    }
    if (on)
        InvincibleLooks::SetInvincibleMaterial();
    else
        InvincibleLooks::SetNormalMaterial();
}

void SpeedBoost::ApplyPowerup() {
    GameManager* gm = GameManager::instance;
    // A refused boost leaves no trace: the count, credits, banner and flags come after this check.
    if (!gm || gm->state == GameState::Boss || gm->isPowersActive) return;
    gm->collectedBoost += 1;
    gm->ShowCountdown(infoText, boostTime, fadeInTime);
    GameManager::AwardCredits(creditBonus);
    Protect(true);
    running_ = true;
    tween = DriveSpeedMultiplier(boostAmount, fadeInTime);
    // The timeline runs on delayed calls, so it freezes with the game and holds whoever drives the speed.
    CancelInvoke(&SpeedBoost::RampDown);
    CancelInvoke(&SpeedBoost::ResetPowerup);
    // With the default times the ramp down starts at 0.5 + 2 = 2.5 s and ends at 3.5 s. The reset
    // follows at 0.5 + 2 + 1 + 1 = 4.5 s, so the hero is back at normal speed for a second before
    // he can be hurt.
    Invoke(&SpeedBoost::RampDown, fadeInTime + boostTime);
    Invoke(&SpeedBoost::ResetPowerup, fadeInTime + boostTime + fadeOutTime + kTail);
    gm->isPowersActive = true;
    isApplied = true;
}

void SpeedBoost::RampDown() {
    // Taken over by a later boost or slow-down: that one brings the speed back.
    if (DrivesSpeedMultiplier(tween)) tween = DriveSpeedMultiplier(1.0f, fadeOutTime);
}

void SpeedBoost::ResetPowerup() {
    // Stands ahead of the running_ check so that the manager forgets this powerup even if the
    // boost was cancelled before.
    PowerupManager::OnPowerupCompleted(this);
    if (!running_) return;  // cancelled already: what it set back is not undone twice
    running_ = false;
    Protect(false);
    // Settles the multiplier at exactly 1 once this boost's last tween has finished. A tween still
    // running, or one owned by another pickup, is left alone.
    if (DrivesSpeedMultiplier(tween) && !tween.running())
        if (PlayerControl* hero = PlayerControl::instance) hero->speedMultiplier = 1.0f;
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = false;
}

void SpeedBoost::Cancel() {
    // The boss event also reaches enabled boosts that were never applied. Their tween is empty, so
    // they leave here without clearing a flag that another power may hold.
    if (!tween) return;
    CancelInvoke(&SpeedBoost::RampDown);
    CancelInvoke(&SpeedBoost::ResetPowerup);
    if (DrivesSpeedMultiplier(tween)) {
        SimpleTweener::RemoveTween(tween);
        if (PlayerControl* hero = PlayerControl::instance) hero->speedMultiplier = 1.0f;
    }
    // After a normal end the protection is already off, and dropping it again could strip
    // invincibility granted since by something else.
    if (running_) Protect(false);
    running_ = false;
    tween = nullptr;
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = false;
}

// ---- slow motion --------------------------------------------------------------------------------

void SlowMotion::PrepareBanner() {
    // The bonus is the only key to the cached text, and the initial -1 makes the first call build
    // it. A bonus of 200 gives infoText followed by " +200".
    if (bannerBonus_ == creditBonus) return;
    banner_ = infoText + " +" + std::to_string(creditBonus);
    bannerBonus_ = creditBonus;
}

void SlowMotion::ApplyPowerup() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    PrepareBanner();
    gm->ShowCountdown(banner_, duration, fadeTime);
    GameManager::AwardCredits(creditBonus);
    tween = DriveSpeedMultiplier(speedFactor, fadeTime);
    running_ = true;
    // Collecting it again restarts the timeline, so calls left from the earlier start must not end
    // the new one early.
    CancelInvoke(&SlowMotion::RampUp);
    CancelInvoke(&SlowMotion::ReportCompleted);
    // With the default times the speed eases to 0.4 by 0.4 s, starts back at 0.4 + 2 = 2.4 s, and
    // completion is reported at 2.8 s.
    Invoke(&SlowMotion::RampUp, fadeTime + duration);
}

void SlowMotion::RampUp() {
    if (DrivesSpeedMultiplier(tween)) tween = DriveSpeedMultiplier(1.0f, fadeTime);
    // Scheduled even when another pickup has taken over the multiplier, so this one still reports
    // its end.
    Invoke(&SlowMotion::ReportCompleted, fadeTime);
}

void SlowMotion::ReportCompleted() {
    running_ = false;
    PowerupManager::OnPowerupCompleted(this);
}

void SlowMotion::Cancel() {
    if (!tween) return;
    CancelInvoke(&SlowMotion::RampUp);
    CancelInvoke(&SlowMotion::ReportCompleted);
    if (DrivesSpeedMultiplier(tween)) {
        SimpleTweener::RemoveTween(tween);
        if (PlayerControl* hero = PlayerControl::instance) hero->speedMultiplier = 1.0f;
    }
    running_ = false;
    tween = nullptr;
}

}  // namespace bexo
