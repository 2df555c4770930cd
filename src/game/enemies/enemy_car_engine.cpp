#include "game/enemies/enemy_car_engine.h"

#include "engine/anim/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_manager.h"
#include "game/enemies/side_step.h"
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
    // Also for a car sent home before its engine was first switched on.
    initRotation = transform()->localRotation();
    // A copy made of a car in mid-wreck (a road block copied with its pattern) starts as a whole car: its
    // wreck's flight and blast belong to the original.
    if (wrecked_) Mend();
}

void EnemyCarEngine::Start() {
    // The scene lists the renderers when it builds the templates; a car made elsewhere lists its own.
    if (rens.empty()) CollectRenderers();
    // Switched on while the game is in the menus or over: it has no business on the road.
    GameState s = GameManager::State();
    if (s == GameState::InMenus || s == GameState::Dead) FakeDestroy();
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
    // Put to sleep in mid-wreck by something other than its trip home (the block it rides retired with
    // it): the wreck's routine ends here, so the car is whole again rather than a wreck for ever.
    if (wrecked_) Mend();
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
    if (wrecked_)
        finalSpeed = -heroSpeed;  // the wreck lies on the road, which carries it on
    else if (!willMove)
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

void EnemyCarEngine::LateUpdate() {
    if (!wrecked_) return;
    // The wreck is harmless: it hits nothing more, and nothing hits it. Its box goes once the contacts of
    // the step that wrecked it have all been told, so that a car it ran into is wrecked too.
    if (BoxCollider* box = hitBox.get(); box && box->enabled()) box->SetEnabled(false);
    Rigidbody* rb = body.get();
    Transform* t = transform();
    Vector3 p = t->position();
    if (!rb || rb->isKinematic || p.y >= 0.0f) return;
    // The road is solid: a falling wreck bounces off it, losing most of its speed and spin.
    p.y = 0.0f;
    t->SetPosition(p);
    if (rb->velocity.y < 0.0f) rb->velocity.y *= -0.3f;
    rb->velocity.x *= 0.5f;
    rb->velocity.z *= 0.5f;
    rb->angularVelocity *= 0.5f;
}

void EnemyCarEngine::OnTriggerEnter(Collider* other) {
    if (!other || wrecked_) return;
    GameState s = GameManager::State();
    if (s != GameState::Playing && s != GameState::Boss) return;
    GameObject* go = other->gameObject();
    GameObject* root = other->transform()->root()->gameObject();
    bool hit = false;
    if (root->CompareTag("Player")) {
        // Only a protected hero smashes a car; an unprotected one crashes into it and the car stands.
        const PlayerControl* hero = root->GetComponent<PlayerControl>();
        hit = hero && hero->isInvincible;
    } else {
        // Another car's body (a car on a road block has the block for its root), a roaming villain, the
        // boss's vehicle, or a missile.
        hit = go->CompareTag("Obstacle") || root->CompareTag("Obstacle") || root->CompareTag("Enemy") ||
              root->CompareTag("Bullet");
        // The marker slab a side-street car carries across the road is no obstacle.
        if (go->CompareTag("Activator")) hit = false;
    }
    if (hit) DestroyMe();
}

void EnemyCarEngine::DestroyMe() {
    if (wrecked_ || !gameObject()->activeInHierarchy()) return;
    wrecked_ = true;
    if (SessionStats* stats = GameManager::Stats()) ++stats->traffic.carsWrecked;
    if (crashMaterial) WearWreckLook(true);
    StopCoroutine(step_);
    displacementX = 0.0f;
    if (Rigidbody* rb = body.get()) {
        rb->isKinematic = false;
        rb->useGravity = true;
        rb->WakeUp();
        // The push is drawn as a force acting over one 50 Hz physics step and given at once, so that the
        // throw is the same whatever the frame rate.
        const float fx = Random::Range(0.0f, 2.0f), fy = Random::Range(200.0f, 500.0f),
                    fz = Random::Range(10.0f, 20.0f);
        const float tx = Random::Range(100.0f, 200.0f), ty = Random::Range(100.0f, 200.0f),
                    tz = Random::Range(100.0f, 200.0f);
        rb->AddForce(Vector3{fx, fy, fz} * kPushStep, ForceMode::Impulse);
        rb->AddTorque(Vector3{tx, ty, tz} * kPushStep, ForceMode::Impulse);
    }
    StopCoroutine(wreck_);
    wreck_ = StartCoroutine(Wreck());
}

Routine EnemyCarEngine::Wreck() {
    co_await WaitForSeconds(kWreckFlight);
    BlowUp();
    co_await WaitForSeconds(kAfterBlast);
    // Going home deactivates the car, which ends this routine: nothing may follow the call.
    FakeDestroy();
}

void EnemyCarEngine::BlowUp() {
    GameObject* fx = GameManager::GetObject(crashParticles.get(), ObjectType::POWERUP);
    if (!fx) return;  // every explosion is out: this wreck goes quietly
    Transform* ft = fx->transform();
    ft->SetParent(nullptr, true);
    ft->SetPosition(transform()->position());
    ft->SetRotation(Quaternion::identity());
    if (auto* ps = fx->GetComponent<ParticleSystem>()) ps->Play(true);
}

void EnemyCarEngine::StepAside() {
    if (wrecked_ || !gameObject()->activeInHierarchy()) return;
    StopCoroutine(step_);
    displacementX = 0.0f;
    step_ = StartCoroutine(SideStep(transform(), displacementX, myWidth, kStepEdge));
}

void EnemyCarEngine::Mend() {
    wrecked_ = false;
    WearWreckLook(false);
    if (BoxCollider* box = hitBox.get()) box->SetEnabled(true);
    if (Rigidbody* rb = body.get()) {
        rb->isKinematic = true;
        rb->useGravity = false;
        rb->velocity = Vector3{};
        rb->angularVelocity = Vector3{};
    }
}

Vector3 EnemyCarEngine::SizeOfMesh() const {
    if (const BoxCollider* box = hitBox.get()) return box->bounds().size();
    return Vector3{myWidth, 0.0f, myWidth};
}

void EnemyCarEngine::FakeDestroy() {
    StopCoroutine(wreck_);
    StopCoroutine(step_);
    displacementX = 0.0f;
    if (wrecked_) Mend();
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
