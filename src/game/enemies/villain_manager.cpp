/*
 * Decides when the next boss is due, brings his vehicle out, and runs the HUD and menu parts
 * around him. VillainManager draws a run distance as play is about to start and times notices from
 * it; a boss's death or a return to the menus clears it and draws again. The MakeBoss trigger
 * leads to SpawnBoss, which picks the villain and takes his vehicle from the powerup pool.
 * VillainPlacement keeps an index of its own, moved on by the same boss-die event, and
 * IntroVillains delays the start of a run.
 */
#include "game/enemies/villain_manager.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/enemies/villain_engine.h"
#include "game/pickups/boost_control.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"
#include "game/weapons/contact.h"
#include "game/weapons/place_at.h"

namespace bexo {

namespace {

float RunDistance() {
    return LevelManager::instance ? LevelManager::instance->totalDistance : 0.0f;
}

void ClearPowersActive() {
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = false;
}

}  // namespace

// ---- VillainManager -------------------------------------------------------------------------------------

void VillainManager::OnEnable() {
    GameManager::OnAboutToPlay += {this, &VillainManager::SetCurrentVillainDistance};
    GameManager::OnBossDie += {this, &VillainManager::BossDefeated};
    GameManager::OnBossDie += {this, &VillainManager::ResetCurrentVillainDistance};
    GameManager::OnGamePlaying += {this, &VillainManager::HideNotifierDelay};
    GameManager::OnGameMenus += {this, &VillainManager::ResetCurrentVillainDistance};
}

void VillainManager::OnDisable() {
    GameManager::OnAboutToPlay -= {this, &VillainManager::SetCurrentVillainDistance};
    GameManager::OnBossDie -= {this, &VillainManager::BossDefeated};
    GameManager::OnBossDie -= {this, &VillainManager::ResetCurrentVillainDistance};
    GameManager::OnGamePlaying -= {this, &VillainManager::HideNotifierDelay};
    GameManager::OnGameMenus -= {this, &VillainManager::ResetCurrentVillainDistance};
}

void VillainManager::Update() {
    if (GameManager::State() == GameState::Boss)
        if (SessionStats* s = GameManager::Stats()) s->bossSeconds += Time::deltaTime();
}

void VillainManager::SetCurrentVillainDistance() {
    GameManager* gm = GameManager::instance;
    // A revived hero keeps the distance already drawn, and nothing is drawn while a villain is
    // out.
    if ((gm && gm->IsRevived()) || hasSkrnCome) return;
    const float speed = PlayerControl::instance ? PlayerControl::instance->Speed() : 0.0f;
    // At run distance 500 with index 1, speed 10 and a draw of 30, he is due at 500 + 2000 + 300 =
    // 2800. The 2300 left make each wait 76 seconds. The index moves on only in SpawnBoss, so a
    // draw made at a boss's death still uses the beaten villain's index.
    currentVillainDistance =
        RunDistance() + static_cast<float>(currentVillainIndex) * kDistancePerVillain +
        speed * Random::Range(villainDistance.minimumDistance, villainDistance.maximumDistance);
    ClearPowersActive();
    // Without this an older chain would go on giving notices beside the new one.
    StopCoroutine(notifyEnum);
    // Whole seconds of the wait between notices: the remaining distance over 30, truncated.
    const float remaining = std::nearbyint(currentVillainDistance - RunDistance());
    notifyEnum = StartCoroutine(NotifyDistance(static_cast<float>(static_cast<int>(remaining) / 30)));
}

void VillainManager::ResetCurrentVillainDistance() {
    ClearPowersActive();
    currentVillainDistance = -1.0f;
    // Must be cleared before SetCurrentVillainDistance, which otherwise returns at once. If that
    // call returns early for a revived hero, the distance stays -1 and no villain is pending.
    hasSkrnCome = false;
    StopCoroutine(notifyEnum);
    SetCurrentVillainDistance();
}

void VillainManager::BexoDefeated() {
    ClearPowersActive();
    // With this false, SpawnBoss leaves the index alone and the same villain comes again.
    villainDefeated = false;
}

void VillainManager::BossDefeated() {
    ClearPowersActive();
    villainDefeated = true;
}

Routine VillainManager::NotifyDistance(float seconds) {
    for (int i = 0; i < 3; ++i) {
        co_await WaitForSeconds(seconds);
        CallNotifyDistance();
        co_await WaitForSeconds(5.0f);
        HideNotifier();
    }
}

void VillainManager::CallNotifyDistance() {
    if (GameManager::State() != GameState::Playing) return;
    const float remaining = std::nearbyint(currentVillainDistance - RunDistance());
    if (remaining <= kNoNoticeWithin) {
        StopCoroutine(notifyEnum);
        return;
    }
    // The switch outlasts a chain. If it starts false and all three calls get this far, they go
    // silent, shown, silent and leave it true, so the next chain goes shown, silent, shown.
    if (!messageSwitch) {
        messageSwitch = true;
        return;
    }
    messageSwitch = false;
    if (Text* t = notificationText.get()) {
        char line[64];
        std::snprintf(line, sizeof line, "Skarn ahead after %.0fm", std::nearbyint(currentVillainDistance));
        t->SetText(line);
    }
    if (Animator* a = notifierAnim.get()) a->SetBool("COME", true);
}

void VillainManager::HideNotifier() {
    // Hiding is driven by timers and may come due when the notifier is already switched off.
    if (Animator* a = notifierAnim.get(); a && a->isActiveAndEnabled()) a->SetBool("COME", false);
}

void VillainManager::HideNotifierDelay() {
    // A new start of play restarts the six seconds, so an earlier timer cannot hide the notifier
    // too soon.
    StopCoroutine(hideEnum_);
    hideEnum_ = StartCoroutine(HideNotifierLater());
}

Routine VillainManager::HideNotifierLater() {
    co_await WaitForSecondsRealtime(6.0f);
    HideNotifier();
}

void VillainManager::MakeBoss() {
    if (VillainManager* v = instance) v->StartCoroutine(v->SpawnBoss());
}

Routine VillainManager::SpawnBoss() {
    co_await WaitForSecondsRealtime(1.0f);
    if (villains.empty()) co_return;
    if (villainDefeated) {
        // With five villains the index runs 0, 1, 2, 3, 4 and then 2, 3, 4 again. The min keeps it
        // inside a table shorter than three.
        ++currentVillainIndex;
        if (currentVillainIndex >= static_cast<int>(villains.size()))
            currentVillainIndex = std::min(kWrapIndex, static_cast<int>(villains.size()) - 1);
    }
    if (GameManager* gm = GameManager::instance) gm->CallResetPowerup();
    // From here until the next reset SetCurrentVillainDistance draws nothing, even if the pool
    // gives no vehicle.
    hasSkrnCome = true;
    const Villain& v = villains[static_cast<size_t>(currentVillainIndex)];
    GameObject* go = GameManager::GetObject(v.villainObject.get(), ObjectType::POWERUP);
    if (!go) co_return;
    if (SessionStats* s = GameManager::Stats()) ++s->bossesMet;
    go->transform()->SetParent(nullptr);
    PlaceAt(go->transform(), {0.0f, v.y, 70.0f}, Quaternion::Euler(0, -180, 0));
    // The engine first uses initY when the darting starts, after approach and taunt, so setting it
    // last is in time.
    if (auto* engine = go->GetComponent<VillainEngine>()) engine->SetInitY(v.y);
}

// ---- MakeBoss -------------------------------------------------------------------------------------------

void MakeBoss::OnEnable() {
    GameManager::OnGameMenus += {this, &MakeBoss::DestroyMe};
    if (Component* c = trigger.get()) c->SetEnabled(true);
    isBossMade = false;
}

void MakeBoss::OnDisable() {
    GameManager::OnGameMenus -= {this, &MakeBoss::DestroyMe};
}

void MakeBoss::DestroyMe() {
    // Only the trigger is switched off, not the object; OnEnable switches it on again.
    if (Component* c = trigger.get()) c->SetEnabled(false);
}

void MakeBoss::OnTriggerEnter(Collider* other) {
    if (!other || isBossMade) return;
    if (!RootOf(other)->CompareTag("Player")) return;
    // Set before the call, so that a further contact cannot bring a second vehicle.
    isBossMade = true;
    VillainManager::MakeBoss();
    SoundManager::PlayMusic("AMNA_SAMNA");
}

// ---- VillainPlacement -----------------------------------------------------------------------------------

void VillainPlacement::Start() {
    // Icons are placed from the bar's middle, so x starts at its left end. On a bar 600 wide a
    // draw of 4000 moves x by 40, putting the first icon at -260.
    RectTransform* b = bar.get();
    const float w = b ? b->sizeDelta.x : 0.0f;
    float x = -w * 0.5f;
    float sum = 0.0f;
    distances.clear();
    for (const Ref<RectTransform>& icon : villainIcons) {
        const float d = static_cast<float>(Random::Range(3000, 5000));
        distances.push_back(d);
        sum += d;
        x += w * d / TotalDistance;
        if (RectTransform* r = icon.get()) r->anchoredPosition = {x, 0.0f};
    }
    // The stretch after the last icon, so the distances add up to TotalDistance and outnumber the
    // icons by one.
    distances.push_back(TotalDistance - sum);
}

void VillainPlacement::OnEnable() {
    GameManager::OnBossDie += {this, &VillainPlacement::IncrementBossIndex};
}

void VillainPlacement::OnDisable() {
    GameManager::OnBossDie -= {this, &VillainPlacement::IncrementBossIndex};
}

void VillainPlacement::IncrementBossIndex() {
    const int count = static_cast<int>(distances.size());
    // Wraps by distances, not icons: the index can rest one past the last icon, where
    // CurrentVillainIcon gives null but CurrentVillainDistance gives the last stretch. Before
    // Start the list is empty and the index stays 0.
    currentVillainIndex = currentVillainIndex < count - 1 ? currentVillainIndex + 1 : 0;
}

RectTransform* VillainPlacement::CurrentVillainIcon() {
    if (!instance) return nullptr;
    const int i = instance->currentVillainIndex;
    if (i < 0 || i >= static_cast<int>(instance->villainIcons.size())) return nullptr;
    return instance->villainIcons[static_cast<size_t>(i)].get();
}

float VillainPlacement::CurrentVillainDistance() {
    if (!instance) return 0.0f;
    const int i = instance->currentVillainIndex;
    if (i < 0 || i >= static_cast<int>(instance->distances.size())) return 0.0f;
    return instance->distances[static_cast<size_t>(i)];
}

// ---- IntroVillains --------------------------------------------------------------------------------------

void IntroVillains::VillainCome() {
    if (GameManager::instance) GameManager::instance->HideMenuSystem();
    // A repeated call drops the pending Reply, so the start chain begins once, four seconds after
    // the latest call.
    CancelInvoke();
    HideVillain();
    Invoke(&IntroVillains::Reply, 4.0f);
    // The run's boosts are offered while the villain speaks; the hero takes the choice when play starts.
    if (BoostControl* b = BoostControl::instance) b->ShowBoosts();
}

void IntroVillains::Reply() {
    if (GameManager::instance) GameManager::instance->OnStartGame1();
}

}  // namespace bexo
