/*
 * Flies the boss's vehicle through a fight as a chain of coroutines. Enabling it starts the
 * approach, arrival brings the taunt, and the taunt leads into random darting that has no end of
 * its own. The boss-die event stops the darting and starts the retreat, which ends in the powerup
 * pool; the game-menus event sends the vehicle there at once.
 */
#include "game/enemies/villain_engine.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "game/audio/sound_manager.h"
#include "game/camera/cam_follow.h"
#include "game/core/game_manager.h"

namespace bexo {

namespace {
constexpr float kTauntSeconds = 4.0f;
}

void VillainEngine::Awake() {
    if (GameManager::State() != GameState::Boss) GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

void VillainEngine::OnEnable() {
    instance = this;
    myTransform = transform();
    if (auto* a = GetComponent<AudioSource>()) {
        if (!clipLookedUp_) {
            clipLookedUp_ = true;
            if (SoundManager* sm = SoundManager::instance)
                for (const AudioClipRef& c : sm->sounds)
                    if (c && c->name() == engineClip) a->SetClip(c);
        }
        a->loop = true;
        a->Play();
    }
    GameManager::OnGameMenus += {this, &VillainEngine::DestroyMe};
    GameManager::OnBossDie += {this, &VillainEngine::SendSkarrnBack};
    // A width of 1 gives x from -1.5 to 1.5, so the sides stay within 2 of the centre.
    bounds = {width - 2.5f, 2.5f - width, nearest, farthest};
    // The object is pooled, so handles from an earlier outing are cleared before new routines
    // start.
    moveEnum = {};
    flight_ = {};
    StartCoroutine(MoveToDestination());
}

void VillainEngine::OnDisable() {
    GameManager::OnGameMenus -= {this, &VillainEngine::DestroyMe};
    GameManager::OnBossDie -= {this, &VillainEngine::SendSkarrnBack};
    if (auto* a = GetComponent<AudioSource>()) a->Stop();
    // A newer vehicle may have taken over instance in its own OnEnable; it must not be wiped here.
    if (instance.get() == this) instance = nullptr;
}

void VillainEngine::DestroyMe() {
    GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

Routine VillainEngine::MoveToDestination() {
    Transform* t = transform();
    const float z = destinationPosition.z;
    while (t->position().z != z) {
        GameState s = GameManager::State();
        // A pause keeps the approach alive; any other state but Boss ends it in the pool.
        if (s != GameState::Boss && s != GameState::Paused) {
            DestroyMe();
            co_return;
        }
        Vector3 p = Vector3::Lerp(t->position(), destinationPosition, 20.0f * Time::deltaTime());
        // The loop ends only on an exact z, which Lerp alone may never reach, hence the snap
        // within 0.1.
        if (std::fabs(p.z - z) <= 0.1f) p = destinationPosition;
        t->SetPosition(p);
        co_await NextFrame();
    }
    if (CamFollow* cam = CamFollow::instance) cam->MoveCamToVillain(t);
    if (Animator* a = anim.get()) a->SetTrigger("TAUNT");
    SoundManager::PlayDialogue(tauntLine);
    co_await WaitForSeconds(kTauntSeconds);
    moveEnum = StartCoroutine(MoveVillain());
}

Routine VillainEngine::MoveVillain() {
    Transform* t = transform();
    for (;;) {
        const Vector3 target{Random::Range(bounds[0], bounds[1]), initY, Random::Range(bounds[2], bounds[3])};
        while ((t->position() - target).sqrMagnitude() >= 1e-10f) {
            Vector3 p = Vector3::Lerp(t->position(), target, speed * Time::deltaTime());
            // Only x and z are compared, but the snap sets y too, which ends the inner loop.
            if (std::fabs(p.x - target.x) < 0.01f && std::fabs(p.z - target.z) < 0.01f) p = target;
            t->SetPosition(p);
            co_await NextFrame();
        }
        speed *= 1.01f;
        co_await WaitForSeconds(Random::Range(0.5f, 1.0f));
    }
}

void VillainEngine::SendSkarrnBack() {
    StopCoroutine(moveEnum);
    Vector3 p = transform()->position();
    const float d = Vector3::Distance(p, initPosition);
    float z = p.z;
    // From z 4 with initPosition at z 100, d is about 96: nine points 9.6 apart run from 13.6 to
    // 90.4, and the tenth is initPosition itself.
    for (size_t i = 0; i < 9; ++i) {
        z += d / 10.0f;
        waypoints[i] = {Random::Range(-1.35f, 1.35f), Random::Range(0.64f, 1.55f), z};
    }
    waypoints[9] = initPosition;
    StopCoroutine(flight_);
    flight_ = StartCoroutine(MoveToStartPosition());
    SoundManager::PlayDialogue(retreatLines[static_cast<size_t>(Random::Range(0, 4))]);
}

Routine VillainEngine::MoveToStartPosition() {
    co_await WaitForSeconds(0.5f);
    Transform* t = transform();
    for (const Vector3& w : waypoints) {
        if (initPosition.z - t->position().z < 1.0f) {
            DestroyMe();
            co_return;
        }
        float k = 0.0f;
        // Only z decides arrival. k restarts at 0 for each waypoint and grows by 0.5 a second, so
        // a leg starts gently and k reaches 1 after two seconds at the latest.
        while (w.z - t->position().z >= 0.5f) {
            k += 0.5f * Time::deltaTime();
            t->SetPosition(Vector3::Lerp(t->position(), w, k));
            co_await NextFrame();
        }
        co_await NextFrame();
    }
    DestroyMe();
}

}  // namespace bexo
