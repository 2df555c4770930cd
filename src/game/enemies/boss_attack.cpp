/*
 * Keeps a boss fight supplied with thrown obstacles and powerups. BossAttack puts a pooled
 * BossObstaclePattern on the newest road block; once enabled, the pattern waits for each of its
 * slots to come near, takes an obstacle from the pool, sets it at the spawn point and lets
 * BossObstacleMover fly it to the slot. A pattern that gets through its whole list asks BossAttack
 * for the next attack and a powerup, which closes the loop. Objects go back to their pools by
 * reparenting.
 */
#include "game/enemies/boss_attack.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"
#include "game/track/obstacle_pattern.h"
#include "game/weapons/contact.h"
#include "game/weapons/place_at.h"

namespace bexo {

namespace {

bool InBoss() {
    return GameManager::State() == GameState::Boss;
}

Transform* NewestBlock() {
    LevelManager* lm = LevelManager::instance;
    GameObject* b = lm ? lm->lastBlock.get() : nullptr;
    return b ? b->transform() : nullptr;
}

}  // namespace

// Puts a pooled copy of the template on the newest block. Returns false, with nothing changed,
// when there is no block or no copy in the pool.
bool GiveRoadPowerup(GameObject* tpl) {
    Transform* block = NewestBlock();
    if (!block) return false;
    GameObject* p = GameManager::FindOrMakeObject(tpl, GameManager::Powerups());
    if (!p) return false;
    Transform* t = p->transform();
    // The z is a world one taken from the block: a block at 120 puts the powerup at 130, with x
    // anywhere across three units.
    PlaceAt(t, {Random::Range(-1.5f, 1.5f), 0.0f, block->position().z + 10.0f}, Quaternion::identity());
    t->SetParent(block);
    t->SetLocalScale(Vector3::one());
    // The block's record is filled only when empty, so a powerup it already carries is not
    // forgotten.
    if (auto* info = block->gameObject()->GetComponent<ThemePieceInfo>(); info && !info->powerup)
        info->powerup = p;
    return true;
}

// ---- BossAttack -----------------------------------------------------------------------------------------

void BossAttack::OnEnable() {
    instance = this;
    index = 0;
    StartCoroutine(Begin());
}

void BossAttack::OnDisable() {
    // Clears the handle only if it is still this one, so a newer BossAttack that has taken over
    // keeps its place.
    if (instance.get() == this) instance = nullptr;
}

Routine BossAttack::Begin() {
    co_await WaitForSeconds(2.0f);
    Attack();
}

void BossAttack::Attack() {
    StartCoroutine(SpawnPattern());
}

Routine BossAttack::SpawnPattern() {
    while (!InBoss())
        co_await NextFrame();
    co_await WaitForSeconds(Random::Range(1.0f, 3.0f));
    if (attackType.empty()) co_return;
    // The remainder keeps the index in range even if the list has become shorter since the last
    // attack.
    const AttackType& a = attackType[static_cast<size_t>(index) % attackType.size()];
    // Moves on before the checks below, so a group that yields no pattern is not tried again next
    // time. Three groups run 0, 1, 2, 0.
    index = index + 1 >= static_cast<int>(attackType.size()) ? 0 : index + 1;
    if (a.type.empty()) co_return;
    const GameObject* tpl =
        a.type[static_cast<size_t>(Random::Range(0, static_cast<int>(a.type.size())))].get();
    Transform* block = NewestBlock();
    GameObject* copy = GameManager::FindOrMakeObject(tpl, patternPool.get());
    if (!copy || !block) co_return;
    auto* pattern = copy->GetComponent<BossObstaclePattern>();
    if (!pattern) co_return;
    // Both are set before the pattern goes onto the road: Throw gives up without a spawn point,
    // and PutAway needs home to know where to return.
    pattern->home = patternPool;
    pattern->SetSpawnPoint(spawnPoint.get());
    Transform* t = copy->transform();
    t->SetParent(block, false);
    t->SetLocalPosition({0.0f, 0.0f, 30.0f});
    t->SetLocalRotation(Quaternion::identity());
}

void BossAttack::GivePowerup() {
    if (powerups.empty()) return;
    const size_t i = static_cast<size_t>(powerUpIndex) % powerups.size();
    // The turn passes only when the powerup was really placed; otherwise the same one is offered
    // next time.
    if (!GiveRoadPowerup(powerups[i].get())) return;
    powerUpIndex = static_cast<int>((i + 1) % powerups.size());
}

// ---- BossObstaclePattern --------------------------------------------------------------------------------

void BossObstaclePattern::OnEnable() {
    if (outCount_ < kMaxOut) out_[static_cast<size_t>(outCount_++)] = this;
    StartCoroutine(Throw());
}

void BossObstaclePattern::OnDisable() {
    for (int i = 0; i < outCount_; ++i)
        if (out_[static_cast<size_t>(i)] == this) {
            // The last entry fills the gap, which keeps the list dense but not in order.
            out_[static_cast<size_t>(i)] = out_[static_cast<size_t>(--outCount_)];
            break;
        }
}

void BossObstaclePattern::PutAway() {
    // Also stops a Throw still under way, which ends at its next check for a spawn point.
    spawnPoint = nullptr;
    if (Transform* h = home.get()) transform()->SetParent(h, false);
}

void BossObstaclePattern::PutAwayFrom(const Transform* block) {
    // Walks backwards because PutAway can disable the pattern, and OnDisable then moves the last
    // entry into its place. That entry has already been visited; going forwards would skip it.
    for (int i = outCount_ - 1; i >= 0; --i) {
        BossObstaclePattern* p = out_[static_cast<size_t>(i)];
        if (p->transform()->parent() == block) p->PutAway();
    }
}

Routine BossObstaclePattern::Throw() {
    for (const Ref<Obstacle>& slotRef : obstacles) {
        Obstacle* slot = slotRef.get();
        if (!slot) continue;
        // Slots are served in list order, so a nearer slot placed later in the list waits for
        // those before it.
        while (slot->transform()->position().z > kThrowZ)
            co_await NextFrame();
        Transform* from = spawnPoint.get();
        // Checked after the wait, during which the pattern may have been put away or the fight may
        // have ended.
        if (!from || !InBoss()) co_return;
        if (GameObject* o = GameManager::GetObject(slot->obstacle.get(), ObjectType::OBSTACLE)) {
            Transform* t = o->transform();
            // Leaving the pool's container marks the obstacle as taken, and without a parent it
            // flies free of the block's motion.
            t->SetParent(nullptr);
            t->SetPosition(from->position());
            if (auto* mover = o->GetComponent<BossObstacleMover>()) mover->MoveToPosition(slot->transform());
        }
        co_await WaitForSeconds(kThrowGap);
    }
    // Only a pattern that served its whole list during the fight brings the next attack, so one
    // cut short does not start another.
    if (spawnPoint && InBoss())
        if (BossAttack* attack = BossAttack::instance.get()) {
            attack->Attack();
            attack->GivePowerup();
        }
}

// ---- BossObstacleMover ----------------------------------------------------------------------------------

void BossObstacleMover::Awake() {
    myTransform = transform();
    // Read before the halving below; the other way round, half size would become the full size for
    // good.
    originalScale = transform()->localScale();
    transform()->SetLocalScale(originalScale * 0.5f);
}

void BossObstacleMover::OnEnable() {
    live_.push_back(this);
    touchedHero_ = false;
    GameManager::OnGameOut += {this, &BossObstacleMover::DestroyMe};
}

void BossObstacleMover::OnDisable() {
    GameManager::OnGameOut -= {this, &BossObstacleMover::DestroyMe};
    auto it = std::find(live_.begin(), live_.end(), this);
    if (it != live_.end()) {
        *it = live_.back();
        live_.pop_back();
    }
    target_ = nullptr;
    moveEnum = {};
}

void BossObstacleMover::MoveToPosition(Transform* target) {
    // Without this, an earlier flight would go on pulling the obstacle towards its old slot.
    StopCoroutine(moveEnum);
    target_ = target;
    // Each throw starts small, whatever size the last flight of this pooled obstacle ended at.
    transform()->SetLocalScale(originalScale * 0.5f);
    moveEnum = StartCoroutine(Fly(target));
}

Routine BossObstacleMover::Fly(Ref<Transform> target) {
    Transform* t = transform();
    for (;;) {
        Transform* slot = target.get();
        const GameState s = GameManager::State();
        // A pause counts as flying, so the obstacle hangs where it is instead of going back to the
        // pool.
        const bool flying = s == GameState::AboutToPlay || s == GameState::Playing || s == GameState::Boss ||
                            s == GameState::Paused;
        if (!slot || !slot->gameObject()->activeInHierarchy() || !flying) break;
        const float dt = Time::deltaTime();
        t->SetLocalScale(Vector3::Lerp(t->localScale(), originalScale, 0.75f * dt));
        // Each frame covers a share of what is left: at dt 0.02 that is 4% of the distance and,
        // above, 1.5% of the missing size. The target is read anew each time, so the obstacle
        // follows a slot that moves with the road. Arriving does not end the loop; losing the slot
        // or leaving the run does.
        t->SetPosition(Vector3::Lerp(t->position(), slot->position(), 2.0f * dt));
        co_await NextFrame();
    }
    DestroyMe();
}

void BossObstacleMover::OnTriggerEnter(Collider* other) {
    // Only noted here; the return to the pool waits for LateUpdate.
    if (other && RootOf(other)->CompareTag("Player")) touchedHero_ = true;
}

void BossObstacleMover::LateUpdate() {
    // After the frame's contacts have all been told, so the hero hears this one too.
    if (touchedHero_) DestroyMe();
}

void BossObstacleMover::DestroyMe() {
    StopCoroutine(moveEnum);
    GameManager::ResetObject(gameObject(), ObjectType::OBSTACLE);
}

// ---- BossObstaclePatternMover ---------------------------------------------------------------------------

void BossObstaclePatternMover::Start() {
    myTransform = transform();
    const float base = PlayerControl::instance ? PlayerControl::instance->speed : 0.0f;
    // Negative, so Update moves the object against its own forward direction: speed 10 with a hero
    // at 20 gives -30. The hero's speed is read once, and later changes to it are not followed.
    finalSpeed = -speed - base;
}

void BossObstaclePatternMover::Update() {
    if (Transform* t = myTransform.get())
        t->SetPosition(t->position() + t->forward() * (finalSpeed * Time::deltaTime()));
}

// ---- BrakkoBossMissileGift ------------------------------------------------------------------------------

void BrakkoBossMissileGift::OnEnable() {
    StartCoroutine(Gifts());
}

Routine BrakkoBossMissileGift::Gifts() {
    for (;;) {
        co_await WaitForSeconds(Random::Range(5.0f, 10.0f));
        // Outside the fight the turn is kept and a new wait of 5 to 10 seconds begins.
        if (!InBoss() || powerups.empty()) continue;
        const size_t i = static_cast<size_t>(powerUpIndex) % powerups.size();
        GiveRoadPowerup(powerups[i].get());
        // Advances whether or not the road took the powerup, unlike BossAttack::GivePowerup.
        powerUpIndex = static_cast<int>((i + 1) % powerups.size());
    }
}

}  // namespace bexo
