// Missiles: the hero's homing missiles, launched by the missile powerups of the boss fight at the villain,
// and the launchers that fire missiles along their facing. Missiles are pooled (kind POWERUP) and go back
// to the pool when they touch something, after five seconds, or when their target is gone.
//
// Template conventions: a hero missile's root object is tagged "Bullet" and carries MissileDamage; a
// missile fired at the hero is tagged "EnemyBullet"; every missile carries MissileCollision.
#pragma once

#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "game/pickups/powerup.h"

namespace bexo {

class Collider;

/// What one hit of this missile costs the villain.
class MissileDamage : public Component {
public:
    float damage = 50.0f;
    float Damage() const { return damage; }
};

/// A missile's life: back to the pool kLifetime scaled seconds after launch, or one frame after it touches
/// something of the other side.
class MissileCollision : public Component {
public:
    static constexpr float kLifetime = 5.0f;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;
    /// Back to the powerup pool.
    void Reset();

private:
    Routine ResetNextFrame();
    RoutineHandle touch_;
};

/// A one-shot effect from the powerup pool (a hit flash, an explosion): back to the pool `lifetime` scaled
/// seconds after it is taken out.
class PooledEffect : public Component {
public:
    float lifetime = 1.5f;

    void OnEnable() override;
    void OnDisable() override { CancelInvoke(); }
    void Home();
};

/// The hero's missile: homes on the villain he had when it was launched, covering `speed` × frame time of
/// the remaining way each frame, and turns to face him. A target gone (back in its pool, or destroyed)
/// sends the missile home.
class BexoHomingMissile : public Component {
public:
    Ref<Transform> targetTransform;
    Ref<Transform> myTransform;
    float speed = 3.0f;

    void OnEnable() override;
    void Update() override;
};

/// On the hero: launches his missiles from `spawnPoint`.
class PlayerWeaponType : public Component, public SceneSingleton<PlayerWeaponType> {
public:
    /// Raised by Shoot(); BexoMissile launchers fire on it.
    static Event<> OnShoot;

    Ref<Transform> spawnPoint;
    std::vector<Ref<GameObject>> missiles;

    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    /// Takes missiles[index] from the pool and launches it from the spawn point; nothing for an index out
    /// of range or a pool with none left.
    void ShootMissile(int index);
    static void Shoot() { OnShoot(); }
};

/// What every launcher shares: the missile it fires, the tag of what it fires at, how often and how fast.
/// A launcher moves only the latest missile it fired, `speed` units per second along that missile's
/// facing.
class MissileBase : public Component {
public:
    Ref<GameObject> missile;
    std::string targetTag = "Player";
    float interval = 1.0f;
    float speed = 30.0f;
    Ref<Transform> spawnTransform;
    Ref<GameObject> thisMissile;

    void Awake() override { spawnTransform = transform(); }
    void OnEnable() override { spawnTransform = transform(); }
    /// Takes `missile` from the pool into thisMissile and puts it at the launcher, facing as it faces.
    void SpawnMissile();

protected:
    /// Moves thisMissile on by one frame; whether there was one to move.
    bool MoveMissile();
    /// The object tagged targetTag in this world, or null.
    GameObject* FindTarget() const;
};

/// Fires on PlayerWeaponType::OnShoot, at most once per `interval` of game time; turns to face its target
/// once when it finds it and `willTarget` is set.
class BexoMissile : public MissileBase {
public:
    bool willTarget = false;
    Ref<Transform> target;
    float shootTime = 0.0f;
    bool hasShot = false;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override { MoveMissile(); }
    void Shoot();
};

/// In the boss fight, fires every `interval` at its target (looked up before each shot); the latest
/// missile turns to face the target every frame.
class FullHoming : public MissileBase {
public:
    Ref<GameObject> target;

    void OnEnable() override;
    void Update() override;

private:
    Routine Fire();
};

/// Fires every `interval` in any state, at a target looked up once; each frame its latest missile either
/// flies straight down the road (half the time) or turns to face the target.
class SlightlyHoming : public MissileBase {
public:
    Ref<GameObject> target;

    void OnEnable() override;
    void Update() override;

private:
    Routine Fire();
};

/// Seven seconds after it is enabled, fires every `interval` in the boss fight, first turning to face the
/// target when `willTarget` is set.
class FastStraight : public MissileBase {
public:
    bool willTarget = false;
    Ref<Transform> target;

    void OnEnable() override;
    void Update() override { MoveMissile(); }

private:
    Routine Fire();
};

/// A missile powerup: collected in the boss fight, it launches missiles[missileType] at the villain. It
/// lives only in the boss fight: its pickup goes back to the pool as soon as the state is another, and
/// when the villain dies.
class MissilePowerup : public Powerup {
public:
    int missileType = 0;
    bool isDestroyed = false;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void ApplyPowerup() override;
    void Cancel() override { DestroyMe(); }
    const char* Kind() const override { return "MissilePowerup"; }
    /// Sends its pickup (the parent object) back to the powerup pool.
    void DestroyMe();

    /// Every missile powerup lying on the road now, in no particular order. No allocation once the
    /// content has made room (ReserveLive).
    static const std::vector<MissilePowerup*>& Live() { return live_; }
    static void ReserveLive(size_t n) { live_.reserve(n); }

private:
    static inline std::vector<MissilePowerup*> live_;
};

}  // namespace bexo
