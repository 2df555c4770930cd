/*
 * Pays out coins and credit pickups through GameManager and runs the coin effects. A coin finds
 * its value component once, pays it, counts itself and moves under the parent kept for collected
 * coins, while a bag pays and restarts its burst. The burst is a coroutine that waits until its
 * animator can take the trigger, then switches it off. The particle effect hands the hero's
 * colliders to the particle system and recolours particles as they enter or leave them.
 */
#include "game/pickups/coins.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/pickups/powerup_manager.h"
#include "game/player/player_control.h"

namespace bexo {

void CoinCollectable::OnCollected() {
    // The flag marks the search as done, not the reference, so a coin with no BonusCredits below
    // it searches just once. Such a coin pays nothing but is still counted and parked.
    if (!bonusFound_) {
        bonus_ = gameObject()->GetComponentInChildren<BonusCredits>(true);
        bonusFound_ = true;
    }
    if (BonusCredits* b = bonus_.get()) {
        b->ApplyPowerup();
        SoundManager::PlaySfx(b->CollectedSfx());
    }
    if (SessionStats* stats = GameManager::Stats()) ++stats->coinsCollected;
    if (Transform* parked = GameManager::LeftCoins()) transform()->SetParent(parked, false);
}

void BonusCredits::ApplyPowerup() {
    GameManager::AwardCredits(bonusAmount);
}

void BagOfCredits::ApplyPowerup() {
    GameManager::AwardCredits(bonusAmount);
    // Switched off and on: the burst plays from its start each time it is enabled.
    if (BurstCoinAnimation* b = burst.get()) {
        b->SetEnabled(false);
        b->SetEnabled(true);
    }
    PowerupManager::OnPowerupCompleted(this);
}

void CreditMultiplier::Apply() {
    GameManager::SetCreditMultiplier(creditMultiplier);
}

void MakeCoinReserve::Start() {
    thisTransform = transform();
    if (GameObject* tpl = coin.get()) {
        World* w = World::current();
        for (int i = 0; i < count; ++i) {
            GameObject* copy = w->Instantiate(tpl, Vector3::zero(), Quaternion::identity(), transform());
            copy->name = tpl->name;
        }
    }
    StartCoroutine(SleepNextFrame());
}

Routine MakeCoinReserve::SleepNextFrame() {
    co_await NextFrame();
    // The copies are children of this object, so switching it off takes them out of the scene with
    // it.
    gameObject()->SetActive(false);
}

void BurstCoinAnimation::OnEnable() {
    Restart();
}

void BurstCoinAnimation::Restart() {
    // An earlier burst still waiting out its 2.6 seconds would otherwise switch the animator off
    // in the middle of the new one.
    StopCoroutine(burst_);
    Animator* a = coinBurstAnim.get();
    if (!a) return;
    a->SetEnabled(false);
    a->gameObject()->SetActive(true);
    a->SetEnabled(true);
    a->Play("Base Layer.New State");
    a->ResetTrigger("BURST");
    if (isActiveAndEnabled()) burst_ = StartCoroutine(Burst());
}

Routine BurstCoinAnimation::Burst() {
    for (;;) {
        Animator* a = coinBurstAnim.get();
        if (!a) co_return;
        // Tries again each frame until the animator has a controller and reports a state. If it is
        // still in "Coin Burst", the trigger waits until that state is left.
        if (a->controller && !a->CurrentStateName().empty() && !a->IsInState("Coin Burst")) {
            a->SetTrigger("BURST");
            co_await WaitForSeconds(kBurstTime);
            // Looked up again because the animator may have been destroyed during the wait.
            if (Animator* still = coinBurstAnim.get()) {
                still->SetEnabled(false);
                still->gameObject()->SetActive(false);
            }
            co_return;
        }
        co_await NextFrame();
    }
}

void CoinParticle::Start() {
    StartCoroutine(RegisterHeroColliders());
}

Routine CoinParticle::RegisterHeroColliders() {
    co_await NextFrame();
    ps = GetComponent<ParticleSystem>();
    ParticleSystem* system = ps.get();
    PlayerControl* hero = PlayerControl::instance;
    if (!system) co_return;
    // Room for every particle the system can hold, so a contact never grows the lists.
    enter.reserve(static_cast<size_t>(system->main.maxParticles));
    exit.reserve(static_cast<size_t>(system->main.maxParticles));
    if (!hero) co_return;
    std::vector<Collider*> colliders;
    hero->gameObject()->GetComponentsInChildren(colliders, true);
    int index = 0;
    for (Collider* c : colliders) {
        // Colliders beyond the module's limit are left out, so passing through them tints nothing.
        if (index >= ParticleSystem::TriggerModule::kMaxColliders) break;
        system->trigger.SetCollider(index++, c);
    }
}

void CoinParticle::OnParticleTrigger() {
    ParticleSystem* system = ps.get();
    if (!system) return;
    system->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, enter);
    system->GetTriggerParticles(ParticleSystemTriggerEventType::Exit, exit);
    for (Particle& p : enter)
        p.startColor = kEnterColor;
    for (Particle& p : exit)
        p.startColor = kExitColor;
    // The lists hold copies of the particles, so the new colours show only once they are written
    // back.
    system->SetTriggerParticles(ParticleSystemTriggerEventType::Enter, enter);
    system->SetTriggerParticles(ParticleSystemTriggerEventType::Exit, exit);
}

}  // namespace bexo
