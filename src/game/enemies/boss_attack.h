// The villain's attack: patterns of obstacles laid on the road ahead, whose obstacles he throws one by one
// from where he hovers into their slots, and the missile powerups he cannot help dropping.
#pragma once

#include <array>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class Collider;
class Obstacle;
class BossObstaclePattern;

/// One kind of attack: one of its patterns is drawn at random each time.
struct AttackType {
    std::vector<Ref<GameObject>> type;
};

/// On the villain's vehicle: the chain of attacks while the fight lasts.
class BossAttack : public Component {
public:
    static inline Ref<BossAttack> instance;
    /// Where the obstacles are thrown from.
    Ref<Transform> spawnPoint;
    std::vector<AttackType> attackType;
    /// Given in turn, one after each pattern thrown.
    std::vector<Ref<GameObject>> powerups;
    /// Where free copies of the patterns wait; a pattern is taken from here by its template's name.
    Ref<Transform> patternPool;
    int powerUpIndex = 0;
    int index = 0;

    void OnEnable() override;
    void OnDisable() override;
    /// Starts one attack cycle: a pattern laid on the newest road block after a short wait.
    void Attack();
    /// Puts the next powerup on the newest road block.
    void GivePowerup();

private:
    Routine Begin();
    Routine SpawnPattern();
};

/// Gives a powerup from `powerups` in turn (one pool copy at most out at a time each) to the newest road
/// block, at (x, 0, block z + 10) with x across the lanes; the block's own pickup slot holds it, so it goes
/// home with the block. Whether one was given.
bool GiveRoadPowerup(GameObject* tpl);

/// A pattern of slots for thrown obstacles, laid on a road block. While it is out it throws into each
/// slot in turn as the slot comes within 25 units of the hero.
class BossObstaclePattern : public Component {
public:
    /// The slots, in throwing order.
    std::vector<Ref<Obstacle>> obstacles;
    Ref<Transform> spawnPoint;
    /// Slots nearer than this are thrown into.
    static constexpr float kThrowZ = 25.0f;
    static constexpr float kThrowGap = 0.25f;

    void OnEnable() override;
    void OnDisable() override;
    void SetSpawnPoint(Transform* t) { spawnPoint = t; }
    /// Back to the holder it was taken from.
    void PutAway();
    /// Puts away every pattern laid on `block` (the road retires it).
    static void PutAwayFrom(const Transform* block);
    /// Patterns out on the road now.
    static int OutCount() { return outCount_; }

    Ref<Transform> home;  // the holder it waits in

private:
    Routine Throw();
    static constexpr int kMaxOut = 8;
    static inline std::array<BossObstaclePattern*, kMaxOut> out_{};
    static inline int outCount_ = 0;
};

/// On a thrown obstacle: flies from the villain to its slot, growing to its full size, then rides in it.
class BossObstacleMover : public Component {
public:
    Ref<Transform> myTransform;
    Vector3 originalScale = Vector3::one();
    RoutineHandle moveEnum;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void MoveToPosition(Transform* target);
    void DestroyMe();

    /// Every thrown obstacle out of the pool now, in no particular order. No allocation.
    static const std::vector<BossObstacleMover*>& Live() { return live_; }
    /// Room in the live list, made while the scene is built.
    static void ReserveLive(size_t n) { live_.reserve(n); }
    /// The slot it flies to, while it has one.
    Transform* Target() const { return target_.get(); }
    /// Half its footprint across and along the road at full size, set by content.
    float halfWidth = 0.3f, halfLength = 0.3f, height = 0.5f;

private:
    Routine Fly(Ref<Transform> target);
    Ref<Transform> target_;
    bool touchedHero_ = false;
    static inline std::vector<BossObstacleMover*> live_;
};

/// Optional, on a pattern: drives the pattern toward the hero along its own forward axis, faster than the
/// road.
class BossObstaclePatternMover : public Component {
public:
    float speed = 3.0f;
    float finalSpeed = 0.0f;
    Ref<Transform> myTransform;

    void Start() override;
    void Update() override;
};

/// On the villain's vehicle: every 5 to 10 s of the fight, the next of `powerups` on the road.
class BrakkoBossMissileGift : public Component {
public:
    std::vector<Ref<GameObject>> powerups;
    int powerUpIndex = 0;

    void OnEnable() override;

private:
    Routine Gifts();
};

}  // namespace bexo
