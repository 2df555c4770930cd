// The hero's side of every contact (obstacles, dodge markers, activators, pickups, theme pieces), the
// crash, the protections that absorb or ignore hits, and the boosts bought for a run.
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/physics/collider.h"
#include "engine/storage/settings_store.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/magnet_control.h"
#include "game/pickups/move_to_player.h"
#include "game/player/invincible_looks.h"
#include "game/player/player_control.h"
#include "game/track/triggered_obstacles.h"

namespace bexo {

using SimpleTween::SimpleTweener;

namespace {

constexpr float kInitialInvincibility = 3.0f;
// Bought boosts wait for the start chain to reach the road, so that they begin with play.
constexpr float kBoostDelay = 4.0f;
constexpr float kHeadStartMultiplier = 4.0f;
constexpr float kHeadStartRamp = 1.0f;
constexpr float kHeadStartHold = 6.0f;
constexpr float kHeadStartEnd = 14.0f;  // from its start: 4 s wait, the ride, and a safe landing

bool RunIsLive() {
    GameState s = GameManager::State();
    return s == GameState::Playing || s == GameState::Boss;
}

void SetPowersActive(bool on) {
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = on;
}

float HeroMultiplier() {
    return PlayerControl::instance ? PlayerControl::instance->speedMultiplier : 1.0f;
}

void SetHeroMultiplier(float m) {
    if (PlayerControl* p = PlayerControl::instance) p->speedMultiplier = m;
}

void CountUse(const char* key) {
    PlayerPrefs::SetInt(key, PlayerPrefs::GetInt(key, 0) + 1);
}

}  // namespace

// ---- contacts -----------------------------------------------------------------------------------

void PlayerControl::OnTriggerEnter(Collider* other) {
    if (!other || !RunIsLive()) return;
    GameObject* go = other->gameObject();
    GameObject* root = other->transform()->root()->gameObject();
    if (go->CompareTag("Dodge")) {
        if (GameManager* gm = GameManager::instance) gm->dodgeCount += 1;
        return;
    }
    if (go->CompareTag("Activator")) {
        if (auto* activator = go->GetComponent<ObstacleActivator>()) activator->Activate();
        return;
    }
    if ((go->CompareTag("Obstacle") || root->CompareTag("Obstacle") || root->CompareTag("EnemyBullet")) &&
        !isCheating) {
        ObstacleHit(other);
        return;
    }
    if (go->layer == powerupLayer) {
        MoveToPlayer* magnet = go->GetComponent<MoveToPlayer>();
        if (!magnet) magnet = go->GetComponentInParent<MoveToPlayer>();
        if (magnet) magnet->ComeToPapa();
        if (GameObject* fx = particleFx.get()) {
            fx->transform()->SetPosition(other->transform()->position());
            if (!coinFxPrt) coinFxPrt = fx->GetComponentInChildren<ParticleSystem>(true);
            if (ParticleSystem* ps = coinFxPrt.get()) ps->Play();
        }
        return;
    }
    if (go->layer == themeLayer) roadWidth = 1.2f;
}

void PlayerControl::ObstacleHit(Collider* other) {
    if (isInvincible) return;
    // An obstacle keeps touching the hero for many frames and may enter again: it hits once.
    if (other->instanceId() == lastHitId) return;
    lastHitId = other->instanceId();
    if (hasGotHelmet) {
        LoseHelmet();
        return;
    }
    // Shots end the run with their own headline, and no way home but through the summary.
    GameObject* root = other->transform()->root()->gameObject();
    const bool shot = root->CompareTag("Bullet") || root->CompareTag("EnemyBullet");
    defeatMessage = shot ? "YOU LOSE!" : "CRASH!";
    if (GameObject* home = homeButton.get()) home->SetActive(!shot);
    Crash();
}

void PlayerControl::LoseHelmet() {
    hasGotHelmet = false;
    ++helmetSaves;
    SetPowersActive(false);
    HideHelmet();
    PlayEffectAt(collisionParticles.get(), transform()->position());
}

void PlayerControl::PlayEffectAt(GameObject* effect, Vector3 position) {
    if (!effect) return;
    effect->transform()->SetPosition(position);
    effect->transform()->SetRotation(Quaternion::identity());
    effect->SetActive(true);
    if (auto* ps = effect->GetComponentInChildren<ParticleSystem>()) ps->Play();
}

void PlayerControl::LateUpdate() {
    // The trigger volume rides up with the jump, so that a jump over a low obstacle clears it.
    Collider* box = hitBox.get();
    if (!box) return;
    GameObject* model = shipModel.get();
    if (model != jumpBodyModel_.get()) {
        jumpBodyModel_ = model;
        jumpBody_ = model ? model->transform()->Find("Body") : nullptr;
    }
    Transform* body = jumpBody_.get();
    Transform* t = box->transform();
    if (!body || t == transform()) return;
    const float lift = transform()->InverseTransformPoint(body->position()).y;
    Vector3 p = t->localPosition();
    if (p.y != lift) t->SetLocalPosition({p.x, lift, p.z});
}

// ---- the crash ----------------------------------------------------------------------------------

void PlayerControl::Crash() {
    // Fuel running out and a hit can land in the same frame; a run ends once.
    if (crashed || GameManager::State() == GameState::Dead) return;
    ++crashes;
    PlayEffectAt(collisionParticles.get(), transform()->position());
    SoundManager::PlaySfx("Explosion");
    crashed = true;
    steer = 0.0f;
    // Counted before the game over, whose handlers (the mission check) read it.
    crashCount = willCountCrash ? crashCount + 1 : 0;
    GameManager::OnGameOver();
    PlayerPrefs::Save();
    if (Animator* a = anim.get()) {
        a->ResetTrigger("Revive");
        a->SetTrigger("Dead");
    }
}

// ---- protection ---------------------------------------------------------------------------------

void PlayerControl::SetInitialInvincibility(bool on) {
    initialInvincibility = on;
    // A countdown that brings a run back (revive, restart, resume) sets the flag after the run's boosts
    // were applied; the protection it promises then starts when play does.
    const GameState s = GameManager::State();
    if (on && (s == GameState::Dead || s == GameState::AboutToPlay || s == GameState::Paused)) {
        StopCoroutine(protectAfterCountdown);
        protectAfterCountdown = StartCoroutine(ProtectAfterCountdown());
    } else if (!on && s == GameState::InMenus) {
        StopCoroutine(protectAfterCountdown);
    }
}

Routine PlayerControl::ProtectAfterCountdown() {
    co_await WaitUntil([] { return RunIsLive(); });
    protectAfterCountdown = {};
    InvincibleForSevenSeconds();
}

void PlayerControl::InvincibleForSevenSeconds() {
    // A power that already made the hero invincible (a speed boost resumed after a pause, the head start)
    // ends that itself; these 3 s must not cut it short. A window that restarts a running one inherits it.
    if (!IsRunning(invincibleEnum)) ownsInvincibility_ = !isInvincible;
    StopCoroutine(invincibleEnum);
    invincibleEnum = StartCoroutine(InvincibleRoutine());
}

Routine PlayerControl::InvincibleRoutine() {
    isInvincible = true;
    InvincibleLooks::SetInvincibleMaterial();
    co_await WaitForSeconds(kInitialInvincibility);
    invincibleEnum = {};
    if (!ownsInvincibility_ || IsRunning(headStartEnum)) co_return;
    isInvincible = false;
    InvincibleLooks::SetNormalMaterial();
}

void PlayerControl::SetNormalMaterialInstantly() {
    isInvincible = false;
    InvincibleLooks::SetNormalMaterial();
}

void PlayerControl::EnableSpeedBoostController() {
    if (GameObject* c = speedBoostollider.get()) c->SetActive(true);
}

void PlayerControl::DisableSpeedBoostCollider() {
    if (GameObject* c = speedBoostollider.get()) c->SetActive(false);
}

void PlayerControl::HideHelmet() {
    if (GameObject* h = helmet.get()) h->SetActive(false);
    if (GameObject* h = hat.get()) h->SetActive(true);
}

// ---- boosts at the start of a run ---------------------------------------------------------------

void PlayerControl::ApplyBoosts() {
    // A new run meets pooled obstacles again, with the colliders of the last run.
    lastHitId = {};
    BoostControl* bc = BoostControl::instance;
    if (bc && bc->Take("HEADSTART"))
        StartHeadStart();
    else if (initialInvincibility)
        InvincibleForSevenSeconds();
    if (bc && bc->Take("TYKO")) StartCompanion();
    if (bc && bc->Take("HELMET")) StartHelmet();
}

void PlayerControl::StartHeadStart() {
    StopCoroutine(headStartEnum);
    headStartEnum = StartCoroutine(HeadStartRoutine());
    CountUse("headStartCount");
}

void PlayerControl::StartCompanion() {
    StopCoroutine(companionEnum);
    companionEnum = StartCoroutine(CompanionRoutine());
    CountUse("tykoCount");
}

Routine PlayerControl::CompanionRoutine() {
    co_await WaitForSeconds(kBoostDelay);
    companionEnum = {};
    if (!RunIsLive()) co_return;  // the run ended before he came
    if (MagnetControl* mc = MagnetControl::instance) mc->PermanentTiko();
}

void PlayerControl::StartHelmet() {
    StopCoroutine(helmetEnum);
    helmetEnum = StartCoroutine(HelmetRoutine());
    CountUse("helmetCount");
}

Routine PlayerControl::HeadStartRoutine() {
    isInvincible = true;
    co_await WaitForSeconds(kBoostDelay);
    InvincibleLooks::SetInvincibleMaterial();
    SetPowersActive(true);
    if (GameManager* gm = GameManager::instance) gm->ShowCountdown("HEADSTART", kHeadStartHold, 1.0f);
    SimpleTweener::RemoveTween(speedTween);
    // Nothing captured: starting these tweens in the middle of a run allocates nothing.
    speedTween =
        SimpleTweener::AddTween(HeroMultiplier, SetHeroMultiplier, kHeadStartMultiplier, kHeadStartRamp)
            .OnCompleted([] {
                if (PlayerControl* p = PlayerControl::instance) p->HeadStartSpeedBack();
            });
    co_await WaitForSeconds(kHeadStartEnd - kBoostDelay);
    headStartEnum = {};
    isInvincible = false;
    InvincibleLooks::SetNormalMaterial();
    SetPowersActive(false);
}

void PlayerControl::HeadStartSpeedBack() {
    speedTween = SimpleTweener::AddTween(HeroMultiplier, SetHeroMultiplier, 1.0f, kHeadStartRamp)
                     .Delay(kHeadStartHold);
}

Routine PlayerControl::HelmetRoutine() {
    co_await WaitForSeconds(kBoostDelay);
    helmetEnum = {};
    hasGotHelmet = true;
    if (GameObject* h = helmet.get()) {
        h->SetActive(true);
        if (GameObject* fx = helmetParticle.get()) {
            PlayEffectAt(fx, h->transform()->position());
            SoundManager::PlaySfx("Helmet");
        }
    }
    if (GameObject* h = hat.get()) h->SetActive(false);
    SetPowersActive(true);
}

}  // namespace bexo
