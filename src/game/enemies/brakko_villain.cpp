/*
 * Carries a roaming villain from the pool, along the road and back. A repeating timer takes a copy
 * and poses it; on waking, the vehicle notes its width and heading and joins a shared live list.
 * Each frame then moves it along world z, until a blast, a menu or death state, or falling behind
 * the hero sends it home through one common exit. Joining and leaving the list happen only in the
 * enable and disable hooks.
 */
#include "game/enemies/brakko_villain.h"

#include "engine/anim/particles.h"
#include "engine/physics/collider.h"
#include "game/core/game_manager.h"
#include "game/enemies/side_step.h"
#include "game/player/player_control.h"
#include "game/track/disable_behind.h"

namespace bexo {

namespace {
std::vector<BrakkoVillainEninge*>& LiveList() {
    static std::vector<BrakkoVillainEninge*> list;
    return list;
}

bool Gone(GameState s) {
    return s == GameState::InMenus || s == GameState::Dead;
}
}  // namespace

// The span views the list itself. A villain that goes home during a walk over it changes the order
// and the length, so a loop that explodes villains must allow for that.
std::span<BrakkoVillainEninge* const> BrakkoVillainEninge::Live() {
    const auto& list = LiveList();
    return {list.data(), list.size()};
}

void BrakkoVillainEninge::ReserveLive(size_t villains) {
    LiveList().reserve(villains);
}

void BrakkoVillainEninge::OnEnable() {
    myTransform = transform();
    // Sent home before joining the list; its index stays UINT32_MAX, so OnDisable finds nothing to
    // remove.
    if (Gone(GameManager::State())) {
        GoHome();
        return;
    }
    if (BoxCollider* box = hitBox.get()) myWidth = box->bounds().size().x;
    const float yaw = transform()->rotation().eulerAngles().y;
    isFlipped = yaw > 179.99f && yaw < 180.01f;
    if (transform()->parent()) transform()->SetParent(nullptr, true);
    displacementX = 0.0f;

    auto& list = LiveList();
    if (list.capacity() == 0) list.reserve(16);
    live_.index = static_cast<uint32_t>(list.size());
    list.push_back(this);
}

void BrakkoVillainEninge::OnDisable() {
    auto& list = LiveList();
    // Removal without a search: the last entry takes the freed slot and learns its new index. With
    // A, B, C listed, removing A leaves C, B, and C's index goes from 2 to 0.
    if (live_.index < list.size() && list[live_.index] == this) {
        list[live_.index] = list.back();
        list[live_.index]->live_.index = live_.index;
        list.pop_back();
    }
    live_.index = UINT32_MAX;
}

void BrakkoVillainEninge::Update() {
    if (Gone(GameManager::State())) {
        GoHome();
        return;
    }
    const float heroSpeed = PlayerControl::instance ? PlayerControl::instance->Speed() : 0.0f;
    Transform* t = transform();
    Vector3 p = t->position();
    // With the hero at speed 10, a villain riding his way drifts at 2 - 10 = -8 and a flipped one
    // at -5 - 10 = -15.
    p.z += VelocityZ(heroSpeed) * Time::deltaTime();
    t->SetPosition(p);
    // Once the hero has left it well behind, nobody will see it again: the pool takes it back.
    if (behind::IsLeftBehind(p)) GoHome();
}

void BrakkoVillainEninge::OnTriggerEnter(Collider* other) {
    if (!other || !gameObject()->activeInHierarchy()) return;
    GameObject* root = other->transform()->root()->gameObject();
    bool blast = false;
    if (root->CompareTag("Player")) {
        const PlayerControl* hero = root->GetComponent<PlayerControl>();
        blast = hero && !hero->isInvincible;  // a protected hero is driven through
    } else {
        blast = root->CompareTag("Enemy") || root->CompareTag("Bullet");
    }
    if (blast) Explode();
}

void BrakkoVillainEninge::Explode() {
    // A second contact after the trip home stops here, so one villain is counted and blown up
    // once. With no effect copy free, it still counts and goes home.
    if (!gameObject()->activeInHierarchy()) return;
    if (SessionStats* stats = GameManager::Stats()) ++stats->traffic.villainsExploded;
    if (GameObject* fx = GameManager::GetObject(crashParticles.get(), ObjectType::POWERUP)) {
        Transform* ft = fx->transform();
        ft->SetParent(nullptr, true);
        ft->SetPosition(transform()->position());
        ft->SetRotation(Quaternion::identity());
        if (auto* ps = fx->GetComponent<ParticleSystem>()) ps->Play(true);
    }
    GoHome();
}

void BrakkoVillainEninge::GoHome() {
    StopCoroutine(step_);
    displacementX = 0.0f;
    GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

void BrakkoVillainEninge::StepAside() {
    if (!gameObject()->activeInHierarchy()) return;
    // A new step replaces one still running, so two routines do not push the vehicle at once.
    StopCoroutine(step_);
    displacementX = 0.0f;
    step_ = StartCoroutine(SideStep(transform(), displacementX, myWidth, kStepEdge));
}

// ---- BrakkoVillainSpawn ---------------------------------------------------------------------------------

void BrakkoVillainSpawn::Start() {
    Claim(this);
    InvokeRepeating(&BrakkoVillainSpawn::SpawnBrakkoVillain, kSpawnPeriod, kSpawnPeriod);
}

void BrakkoVillainSpawn::SpawnBrakkoVillain() {
    // A tick outside normal play, the boss fight included, is dropped rather than postponed; the
    // next comes 20 seconds later.
    if (GameManager::State() != GameState::Playing || brakkoVillains.empty()) return;
    const int pick = Random::Range(0, static_cast<int>(brakkoVillains.size()));
    GameObject* tpl = brakkoVillains[static_cast<size_t>(pick)].get();
    GameObject* v = GameManager::GetObject(tpl, ObjectType::POWERUP);
    if (!v) return;  // every copy of that one is out on the road
    // Placed first and then let out, so that it wakes where it rides.
    Transform* t = v->transform();
    t->SetLocalPosition(kSpawnPoint);
    t->SetLocalRotation(Quaternion::identity());
    // Keeping the local values turns the pose set above into the world pose once the parent is
    // gone.
    t->SetParent(nullptr, false);
    if (SessionStats* stats = GameManager::Stats()) ++stats->traffic.villainsSpawned;
}

}  // namespace bexo
