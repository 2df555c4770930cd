/*
 * Runs one meeting with the hero per outing. Entering the trigger switches the session to the Boss
 * state, slows time and starts two coroutines, one for the particles and one for the departure.
 * Leaving the trigger, the timer, the end of the run and the retiring of the road block can each
 * finish the meeting. They all go through RestoreTime, which slowing_ makes harmless to repeat,
 * and then return the object to the powerup pool.
 */
#include "game/enemies/angel_vorkan_control.h"

#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/weapons/contact.h"

namespace bexo {

namespace {
bool IsHero(const Collider* c) {
    // The tag is read from the root, so a collider on any part of the hero counts.
    return c && RootOf(c)->CompareTag("Player");
}
}  // namespace

void AngelVorkanControl::OnEnable() {
    hasNotified = false;
    slowing_ = false;
    // Remembered for the static PutAwayFrom, which has no object to work on.
    out_ = this;
    GameManager::OnGameOut += {this, &AngelVorkanControl::GoHome};
    GameManager::OnGameMenus += {this, &AngelVorkanControl::GoHome};
}

void AngelVorkanControl::OnDisable() {
    GameManager::OnGameOut -= {this, &AngelVorkanControl::GoHome};
    GameManager::OnGameMenus -= {this, &AngelVorkanControl::GoHome};
}

void AngelVorkanControl::GoHome() {
    RestoreTime();
    GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

void AngelVorkanControl::PutAwayFrom(const Transform* block) {
    AngelVorkanControl* a = out_.get();
    if (!a || !block || a->transform()->parent() != block) return;
    a->RestoreTime();
    GameManager::ResetObject(a->gameObject(), ObjectType::POWERUP);
}

void AngelVorkanControl::OnTriggerEnter(Collider* other) {
    // hasNotified stays set until the next OnEnable, so touching him again in the same outing does
    // nothing.
    if (hasNotified || !IsHero(other)) return;
    // Only a hero on a run meets him: left on the menu road he is passed by unheeded.
    const GameState s = GameManager::State();
    if (s != GameState::Playing && s != GameState::Boss) return;
    hasNotified = true;
    GameManager::SetGameState(GameState::Boss);
    if (Animator* a = anim.get()) a->SetBool("COME", true);
    SoundManager::PlayDialogue("Vorkan inform_1");
    StartCoroutine(Effect());
    slowing_ = true;
    // At 0.05, the 3.5 real seconds of slowness advance the game by only 0.175 seconds.
    Time::SetTimeScale(kSlowScale);
    StartCoroutine(Leave());
    if (PlayerControl* p = PlayerControl::instance) p->GePressedJump();
}

void AngelVorkanControl::OnTriggerExit(Collider* other) {
    // An exit without a counted entry is ignored, so a hero who passes on the menu road does not
    // send him home.
    if (!IsHero(other) || !hasNotified) return;
    RestoreTime();
    // Back to the powerup pool rather than destroyed: the next boss territory calls him again.
    GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

void AngelVorkanControl::RestoreTime() {
    if (!slowing_) return;
    slowing_ = false;
    // A pause taken meanwhile holds the world still; its resume brings normal time.
    if (GameManager::State() != GameState::Paused) Time::SetTimeScale(1.0f);
}

Routine AngelVorkanControl::Effect() {
    ParticleSystem* ps = fx.get();
    if (!ps) co_return;
    ps->Play(true);
    float simulated = 0.0f;
    while (simulated < 1.0f) {
        // Stepped by unscaled time, because at the slowed scale the effect would crawl. It runs
        // for about one real second, ending with the frame that reaches 1.0.
        const float dt = Time::unscaledDeltaTime();
        ps->Simulate(dt);
        simulated += dt;
        co_await NextFrame();
    }
}

Routine AngelVorkanControl::Leave() {
    // Must be real time: a wait in game time would last 3.5 / 0.05 = 70 seconds at this scale.
    co_await WaitForSecondsRealtime(kSlowSeconds);
    if (Animator* a = anim.get()) a->SetBool("COME", false);
    if (ParticleSystem* ps = fx.get()) ps->Play(true);
    RestoreTime();
    co_await WaitForSecondsRealtime(kLeaveSeconds);
    GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

}  // namespace bexo
