#include "game/pickups/vorkan_control.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "game/core/game_manager.h"
#include "game/enemies/enemy_car_engine.h"

namespace bexo {

void VorkanControl::OnEnable() {
    Claim(this);
    leaving_ = false;
    StopCoroutine(goVorkan_);
    goVorkan_ = StartCoroutine(GoVorkan());
    if (GameManager* gm = GameManager::instance) {
        gm->isPowersActive = true;
        gm->PowerUpActive();
    }
    GameManager::OnGameResumed += {this, &VorkanControl::OnGameResumedHandler};
}

void VorkanControl::OnDisable() {
    GameManager::OnGameResumed -= {this, &VorkanControl::OnGameResumedHandler};
}

void VorkanControl::OnDestroy() {
    Release(this);
}

Routine VorkanControl::GoVorkan() {
    co_await WaitForSeconds(stayDuration);
    co_await WaitForSeconds(static_cast<float>(pauseCount) * 4.0f);
    GoVorkanGo();
}

void VorkanControl::OnTriggerEnter(Collider* other) {
    if (!other || leaving_) return;
    GameObject* root = other->transform()->root()->gameObject();
    EnemyCarEngine* car = nullptr;
    if (root->CompareTag("Obstacle")) car = root->GetComponent<EnemyCarEngine>();
    // A parked car rides its road block, so its root is the block: the car is found from the body that
    // touched him, whose engine sits on the car above it.
    if (!car && other->gameObject()->CompareTag("Obstacle"))
        car = other->gameObject()->GetComponentInParent<EnemyCarEngine>();
    if (car) car->DestroyMe();
}

void VorkanControl::OnGameResumedHandler() {
    didResume = true;
    pauseCount += 1;
}

void VorkanControl::ComeVorkanCome() {
    if (instance)
        if (Animator* a = instance->anim.get()) a->SetBool("COME", true);
}

void VorkanControl::GoVorkanGo() {
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = false;
    VorkanControl* v = instance;
    if (!v) return;
    if (Animator* a = v->anim.get()) a->SetBool("COME", false);
    v->leaving_ = true;
    // Sent away twice (his stay ran out, then the powerup was cancelled): he still leaves once.
    v->CancelInvoke(&VorkanControl::ResetAndPoolVorkan);
    v->Invoke(&VorkanControl::ResetAndPoolVorkan, v->destructionDelay);
}

void VorkanControl::ResetAndPoolVorkan() {
    if (Animator* a = anim.get()) a->Play("Base Layer.New State");
    GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
    Release(this);
}

}  // namespace bexo
