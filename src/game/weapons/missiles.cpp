/*
 * Launches pooled missiles, steers them and returns them to the pool. Launch takes one out and
 * sets it at a spawn point; a timeout, a contact or a lost target sends it back through ToPool.
 * The hero's missile steers itself, while launchers keep a handle on the one they spawned last and
 * can move it from their own Update. The powerup passes its missile type to PlayerWeaponType and
 * goes home once the boss fight is over. Objects are reused, so enabling and disabling must clear
 * what the last flight left.
 */
#include "game/weapons/missiles.h"

#include <algorithm>

#include "engine/anim/particles.h"
#include "engine/audio/audio_source.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/enemies/enemy_ai.h"
#include "game/weapons/contact.h"
#include "game/weapons/place_at.h"

namespace bexo {

Event<> PlayerWeaponType::OnShoot;

namespace {

void ToPool(GameObject* go) {
    GameManager::ResetObject(go, ObjectType::POWERUP);
}

/// Out of its pool, free in the world, at `at` facing as `at` faces.
GameObject* Launch(GameObject* tpl, const Transform* at) {
    GameObject* m = GameManager::GetObject(tpl, ObjectType::POWERUP);
    // Without a spawn point the object is still handed out, but keeps the parent and place it had.
    if (!m || !at) return m;
    m->transform()->SetParent(nullptr);
    PlaceAt(m->transform(), at->position(), at->rotation());
    return m;
}

bool Live(const Transform* t) {
    return t && t->gameObject()->activeInHierarchy();
}

/// Turns `m` to face `target`; nothing when they stand on one point.
void Face(Transform* m, Vector3 target) {
    // The threshold is a squared length, so targets nearer than 0.0001 units count as the same
    // point, which gives no direction to look in.
    if ((target - m->position()).sqrMagnitude() > 1e-8f) m->LookAt(target);
}

}  // namespace

// ---- lifetime -------------------------------------------------------------------------------------------

void MissileCollision::OnEnable() {
    CancelInvoke();
    Invoke(&MissileCollision::Reset, kLifetime);
}

void MissileCollision::OnDisable() {
    CancelInvoke();
    // A handle left from this flight would make OnTriggerEnter ignore contacts in the next one.
    touch_ = {};
}

void MissileCollision::Reset() {
    CancelInvoke();
    ToPool(gameObject());
}

void MissileCollision::OnTriggerEnter(Collider* other) {
    if (!other || touch_) return;
    GameObject* root = RootOf(other);
    // The missile's side is read from its own tag, the other party's from the root of its
    // hierarchy.
    const bool mine = gameObject()->CompareTag("Bullet");
    // Its own side, the pickups and other missiles are flown through.
    if (mine && (root->CompareTag("Player") || root->CompareTag("Bullet"))) return;
    if (!mine && (root->CompareTag("Enemy") || root->CompareTag("EnemyBullet"))) return;
    if (ObjectOf(other)->GetComponent<MissileCollision>() || root->CompareTag("Untagged")) return;
    // The return next frame replaces the lifetime timer, and touch_ keeps further contacts from
    // starting a second one.
    CancelInvoke(&MissileCollision::Reset);
    touch_ = StartCoroutine(ResetNextFrame());
}

Routine MissileCollision::ResetNextFrame() {
    co_await NextFrame();
    touch_ = {};
    ToPool(gameObject());
}

void PooledEffect::OnEnable() {
    CancelInvoke();
    Invoke(&PooledEffect::Home, lifetime);
}

void PooledEffect::Home() {
    ToPool(gameObject());
}

// ---- the hero's homing missile ----------------------------------------------------------------------------

void BexoHomingMissile::OnEnable() {
    myTransform = transform();
    EnemyAI* villain = EnemyAI::Current();
    targetTransform = villain ? villain->transform() : nullptr;
    if (auto* a = GetComponent<AudioSource>()) a->Play();
    if (auto* fx = GetComponentInChildren<ParticleSystem>()) fx->Play(true);
}

void BexoHomingMissile::Update() {
    Transform* target = targetTransform.get();
    Transform* me = myTransform.get();
    if (!me) return;
    // With no villain at launch the target is null, so the missile goes back on its first update.
    if (!Live(target)) {
        ToPool(gameObject());
        return;
    }
    const Vector3 aim = target->position();
    // Covers a share of the remaining gap, not a fixed distance: at speed 5 and a 0.02 s frame, a
    // tenth of it, so the missile slows as it closes in.
    me->SetPosition(Vector3::Lerp(me->position(), aim, speed * Time::deltaTime()));
    Face(me, aim);
}

void PlayerWeaponType::ShootMissile(int index) {
    if (index < 0 || index >= static_cast<int>(missiles.size())) return;
    GameObject* m = Launch(missiles[static_cast<size_t>(index)].get(), spawnPoint.get());
    if (!m) return;
    SoundManager::PlaySfx("MissileLaunch");
    if (SessionStats* s = GameManager::Stats()) ++s->missilesFired;
}

// ---- launchers ------------------------------------------------------------------------------------------

void MissileBase::SpawnMissile() {
    // Replaces the handle, so from here on MoveMissile moves the new missile.
    thisMissile = Launch(missile.get(), spawnTransform.get());
}

// False when there is no missile in flight, which tells the callers to skip steering.
bool MissileBase::MoveMissile() {
    GameObject* m = thisMissile.get();
    if (!m || !m->activeInHierarchy()) return false;
    Transform* t = m->transform();
    t->SetPosition(t->position() + t->forward() * (speed * Time::deltaTime()));
    return true;
}

GameObject* MissileBase::FindTarget() const {
    return gameObject()->world()->FindWithTag(targetTag);
}

void BexoMissile::OnEnable() {
    MissileBase::OnEnable();
    PlayerWeaponType::OnShoot += {this, &BexoMissile::Shoot};
}

void BexoMissile::OnDisable() {
    PlayerWeaponType::OnShoot -= {this, &BexoMissile::Shoot};
}

void BexoMissile::Shoot() {
    const float now = Time::time();
    // hasShot lets the first shot through at any time. With an interval of 2 and a shot at 10 s,
    // 11.9 s is refused and 12 s fires.
    if (hasShot && now - shootTime < interval) return;
    // The launcher turns on the shot that finds the target; while that target stays set, later
    // shots keep the heading.
    if (!target)
        if (GameObject* found = FindTarget()) {
            target = found->transform();
            if (willTarget) Face(transform(), found->transform()->position());
        }
    hasShot = true;
    shootTime = now;
    SpawnMissile();
}

void FullHoming::OnEnable() {
    MissileBase::OnEnable();
    StartCoroutine(Fire());
}

Routine FullHoming::Fire() {
    for (;;) {
        co_await WaitUntil([] { return GameManager::instance && GameManager::State() == GameState::Boss; });
        // Looked up again for each shot, since the wait before it may have spanned two boss
        // fights.
        target = FindTarget();
        SpawnMissile();
        co_await WaitForSeconds(interval);
        co_await NextFrame();
    }
}

void FullHoming::Update() {
    if (!MoveMissile()) return;
    // Turning after the move means the new heading takes effect with the next frame's step.
    if (GameObject* t = target.get()) Face(thisMissile->transform(), t->transform()->position());
}

void SlightlyHoming::OnEnable() {
    MissileBase::OnEnable();
    target = FindTarget();
    StartCoroutine(Fire());
}

Routine SlightlyHoming::Fire() {
    for (;;) {
        SpawnMissile();
        co_await WaitForSeconds(interval);
    }
}

void SlightlyHoming::Update() {
    if (!MoveMissile()) return;
    Transform* m = thisMissile->transform();
    // Rolled anew each frame: about half the time the missile snaps to a fixed half turn about y,
    // otherwise it faces the target, so it drifts toward it loosely.
    if (Random::Range(0, 100) >= 50) {
        m->SetRotation(Quaternion::Euler(0, 180, 0));
    } else if (GameObject* t = target.get()) {
        Face(m, t->transform()->position());
    }
}

void FastStraight::OnEnable() {
    MissileBase::OnEnable();
    GameObject* t = FindTarget();
    target = t ? t->transform() : nullptr;
    StartCoroutine(Fire());
}

Routine FastStraight::Fire() {
    co_await WaitForSeconds(7.0f);
    for (;;) {
        // Outside the boss fight the shot is skipped but the rhythm goes on: with an interval of
        // 3, it tries at about 7, 10 and 13 s.
        if (GameManager::State() == GameState::Boss) {
            if (Transform* t = target.get(); t && willTarget) Face(transform(), t->position());
            SpawnMissile();
        }
        co_await WaitForSeconds(interval);
    }
}

// ---- the powerup ----------------------------------------------------------------------------------------

void MissilePowerup::OnEnable() {
    isDestroyed = false;
    live_.push_back(this);
    GameManager::OnBossDie += {this, &MissilePowerup::DestroyMe};
}

void MissilePowerup::OnDisable() {
    GameManager::OnBossDie -= {this, &MissilePowerup::DestroyMe};
    auto it = std::find(live_.begin(), live_.end(), this);
    // The last entry fills the gap, which avoids shifting the rest but does not keep live_ in
    // order.
    if (it != live_.end()) {
        *it = live_.back();
        live_.pop_back();
    }
}

void MissilePowerup::Update() {
    if (GameManager::State() != GameState::Boss && !isDestroyed) DestroyMe();
}

void MissilePowerup::ApplyPowerup() {
    // Without a villain the homing missile would have nothing to chase, so none is launched or
    // counted.
    if (!EnemyAI::Current()) return;
    if (PlayerWeaponType* w = PlayerWeaponType::instance) w->ShootMissile(missileType);
}

void MissilePowerup::DestroyMe() {
    // Stops Update from asking again on later frames; OnEnable clears it for the next use.
    isDestroyed = true;
    // The parent is what goes back to the pool, taking this component's object with it.
    if (Transform* parent = transform()->parent()) ToPool(parent->gameObject());
}

}  // namespace bexo
