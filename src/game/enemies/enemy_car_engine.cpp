#include "game/enemies/enemy_car_engine.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/track/disable_behind.h"
#include "game/track/triggered_obstacles.h"

namespace bexo {

namespace {
std::vector<EnemyCarEngine*>& LiveList() {
    static std::vector<EnemyCarEngine*> list;
    return list;
}
}  // namespace

std::span<EnemyCarEngine* const> EnemyCarEngine::Live() {
    const auto& list = LiveList();
    return {list.data(), list.size()};
}

void EnemyCarEngine::ReserveLive(size_t cars) {
    LiveList().reserve(cars);
}

std::vector<EnemyCarEngine::PoolUsage>& EnemyCarEngine::Usage() {
    static std::vector<PoolUsage> usage;
    return usage;
}

void EnemyCarEngine::Awake() {
    link_ = GetComponent<ActivatorLink>();
    behind_ = GetComponent<DisableBehind>();
}

void EnemyCarEngine::OnEnable() {
    myTransform = transform();
    initRotation = transform()->localRotation();
    // A car that drives on its own is sent home once it is left behind; a parked one rides with its block.
    if (!isStatic)
        if (DisableBehind* b = behind_.get()) b->SetEnabled(true);
    // A pooled car starts every life standing, whatever its last life did.
    willMove = false;
    moreSpeed = GameManager::instance && GameManager::instance->difficultyRating > 9;

    auto& list = LiveList();
    if (list.capacity() == 0) list.reserve(256);
    live_.index = static_cast<uint32_t>(list.size());
    list.push_back(this);

    auto& usage = Usage();
    if (poolSlot >= 0 && static_cast<size_t>(poolSlot) < usage.size()) {
        PoolUsage& u = usage[static_cast<size_t>(poolSlot)];
        u.out += 1;
        if (u.out > u.peak) u.peak = u.out;
    }
}

void EnemyCarEngine::OnDisable() {
    auto& list = LiveList();
    if (live_.index < list.size() && list[live_.index] == this) {
        list[live_.index] = list.back();
        list[live_.index]->live_.index = live_.index;
        list.pop_back();
    }
    live_.index = UINT32_MAX;
    auto& usage = Usage();
    if (poolSlot >= 0 && static_cast<size_t>(poolSlot) < usage.size())
        usage[static_cast<size_t>(poolSlot)].out -= 1;
}

void EnemyCarEngine::Update() {
    GameState s = GameManager::State();
    if (s == GameState::Paused || s == GameState::AboutToPlay) return;
    if (s != GameState::Playing && s != GameState::Boss) {
        FakeDestroy();
        return;
    }
    if (isStatic) return;
    float heroSpeed = PlayerControl::instance ? PlayerControl::instance->Speed() : 0.0f;
    if (!willMove)
        finalSpeed = -heroSpeed;
    else if (isFlipped)
        finalSpeed = -heroSpeed - speed;
    else
        finalSpeed = (moreSpeed ? 3.0f : 1.0f) - heroSpeed;
    Transform* t = transform();
    Vector3 p = t->position();
    p.z += finalSpeed * Time::deltaTime();
    t->SetPosition(p);
}

void EnemyCarEngine::FakeDestroy() {
    if (ActivatorLink* link = link_.get()) link->Reset();
    if (Rigidbody* rb = body.get()) {
        rb->isKinematic = true;
        rb->useGravity = false;
        rb->velocity = Vector3{};
        rb->angularVelocity = Vector3{};
    }
    willMove = false;
    placedBy = nullptr;
    Transform* t = transform();
    t->SetLocalPosition(Vector3{});
    t->SetLocalRotation(initRotation);
    GameManager::ResetObject(gameObject(), ObjectType::OBSTACLE);
}

EnemyCarEngine::Footprint EnemyCarEngine::GetFootprint(float heroSpeed) const {
    Footprint f;
    if (isStatic)
        f.vz = -heroSpeed;
    else if (isFlipped)
        f.vz = -heroSpeed - speed;
    else
        f.vz = (moreSpeed ? 3.0f : 1.0f) - heroSpeed;
    if (const ActivatorLink* link = link_.get())
        if (const ObstacleActivator* a = link->activator.get())
            if (const ObstacleAnimator* mover = a->obstacleAnimator.get()) {
                const Transform* m = mover->transform();
                float left = mover->destinationPosition - m->localPosition().z;
                if (const Transform* pivot = m->parent())
                    f.pullX = pivot->TransformDirection({0.0f, 0.0f, left}).x;
            }
    if (const BoxCollider* box = hitBox.get()) {
        Bounds b = box->bounds();
        Vector3 c = b.center(), e = b.extents();
        f.x = c.x;
        f.z = c.z;
        f.halfWidth = e.x;
        f.halfLength = e.z;
        f.height = c.y + e.y;
        return f;
    }
    Vector3 p = transform()->position();
    f.x = p.x;
    f.z = p.z;
    f.halfWidth = f.halfLength = myWidth * 0.5f;
    return f;
}

}  // namespace bexo
