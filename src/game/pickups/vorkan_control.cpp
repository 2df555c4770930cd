#include "game/pickups/vorkan_control.h"

#include "engine/anim/animator.h"
#include "game/core/game_manager.h"

namespace bexo {

void VorkanControl::OnEnable() {
    Claim(this);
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
