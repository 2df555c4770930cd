/*
 * Takes the companion from the pool, moves him with the hero, keeps the magnet volume on his
 * follow point and puts him back. The timed pickup and the run boost share CallOut; isPermanent
 * stops the pickup's timers from sending a boosted companion home, and holdsPowers_ records that
 * isPowersActive was set here and has to be cleared here. A timed visit ends in DisableTiko and
 * then ResetPowerup, while DisableTikoMagnet cuts any visit short. The volume's trigger starts the
 * flight of the pickups it touches.
 */
#include "game/pickups/magnet_control.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/core/game_manager.h"
#include "game/pickups/move_to_player.h"
#include "game/player/player_control.h"

namespace bexo {

void MagnetControl::OnEnable() {
    Claim(this);
    GameManager::OnGameOut += {this, &MagnetControl::DisableTikoMagnet};
    GameManager::OnGameMenus += {this, &MagnetControl::DisableTikoMagnet};
}

void MagnetControl::OnDisable() {
    GameManager::OnGameOut -= {this, &MagnetControl::DisableTikoMagnet};
    GameManager::OnGameMenus -= {this, &MagnetControl::DisableTikoMagnet};
    // Run here as well as from the events, so that disabling this leaves no companion out and no
    // isPowersActive held by him.
    DisableTikoMagnet();
}

void MagnetControl::OnDestroy() {
    Release(this);
}

// Fails only when the pool gives no object, and then switches the flag and the volume off again. A
// companion already out is kept and just told to come, so a second call does not take another from
// the pool.
bool MagnetControl::CallOut() {
    isTikoEnabled = true;
    if (GameObject* v = tikoCollider.get()) v->SetActive(true);
    if (!tikoInstance) {
        GameObject* t = GameManager::GetObject(tiko.get(), ObjectType::POWERUP);
        if (!t) {
            isTikoEnabled = false;
            if (GameObject* v = tikoCollider.get()) v->SetActive(false);
            return false;
        }
        t->transform()->SetParent(nullptr, true);
        t->transform()->SetPosition(Vector3::zero());
        t->transform()->SetRotation(Quaternion::identity());
        tikoInstance = t;
        calledOut_ = true;
        tikoAnim = t->GetComponentInChildren<Animator>(true);
        Transform* follow = t->transform()->Find("TikoAnimGRP");
        // Without that child his root serves as the follow point, so pickups still have somewhere
        // to fly.
        tikoFollow = follow ? follow : t->transform();
    }
    if (Animator* a = tikoAnim.get()) a->SetBool("TIKO_COME", true);
    return true;
}

void MagnetControl::EnableTikoMagnet(float boostTime) {
    GameManager* gm = GameManager::instance;
    // Tested before any timer is touched: a call refused here leaves the current visit and its end
    // time as they were.
    if (gm && gm->isPowersActive) return;
    CancelInvoke(&MagnetControl::ResetPowerup);  // called back while he was leaving: he stays
    if (!CallOut()) return;
    CancelInvoke(&MagnetControl::DisableTiko);
    Invoke(&MagnetControl::DisableTiko, boostTime);
    if (gm) {
        gm->isPowersActive = true;
        holdsPowers_ = true;
        gm->PowerUpActive();
    }
}

void MagnetControl::PermanentTiko() {
    CancelInvoke(&MagnetControl::ResetPowerup);
    isPermanent = true;
    if (!CallOut()) {
        // Taken back on failure; left set, it would stop DisableTiko from ending a later timed
        // visit.
        isPermanent = false;
        return;
    }
    // The run boost rides beside the hero without holding back other powerups: only the magnet pickup's
    // own seconds (if he was called by one) set isPowersActive, and those still end on time.
    Debug::Log("PermanentTiko");
}

void MagnetControl::EndTimedPart() {
    // A power started elsewhere keeps its flag, since only a hold taken by EnableTikoMagnet is
    // cleared here.
    if (!holdsPowers_) return;
    holdsPowers_ = false;
    if (GameManager* gm = GameManager::instance) gm->isPowersActive = false;
}

void MagnetControl::DisableTiko() {
    if (isPermanent) {
        EndTimedPart();  // the magnet pickup's time is over; the run boost keeps him out
        return;
    }
    isTikoEnabled = false;
    if (GameObject* v = tikoCollider.get()) v->SetActive(false);
    if (tikoInstance)
        if (Animator* a = tikoAnim.get()) a->SetBool("TIKO_COME", false);
    CancelInvoke(&MagnetControl::ResetPowerup);
    // The hold on isPowersActive lasts through the leaving animation: with a boostTime of 5 he
    // starts to leave at 5 seconds, and ResetPowerup pools him and clears the flag at 7.
    Invoke(&MagnetControl::ResetPowerup, kLeaveSeconds);
}

void MagnetControl::ResetPowerup() {
    if (isPermanent) return;
    if (GameObject* t = tikoInstance.get()) GameManager::ResetObject(t, ObjectType::POWERUP);
    EndTimedPart();
    Forget();
}

void MagnetControl::DisableTikoMagnet() {
    // Both timers go first, because one left running could send home a companion called out later.
    CancelInvoke(&MagnetControl::DisableTiko);
    CancelInvoke(&MagnetControl::ResetPowerup);
    if (GameObject* v = tikoCollider.get()) v->SetActive(false);
    isTikoEnabled = false;
    isPermanent = false;
    if (GameObject* t = tikoInstance.get()) {
        if (Animator* a = tikoAnim.get()) {
            a->SetBool("TIKO_COME", false);
            a->Play("Base Layer.TikoCome");
        }
        if (AudioSource* s = t->GetComponentInChildren<AudioSource>(true)) s->Stop();
        GameManager::ResetObject(t, ObjectType::POWERUP);
        Debug::Log("DisableTikoMagnet");
    }
    EndTimedPart();
    Forget();
}

void MagnetControl::Forget() {
    tikoInstance = nullptr;
    tikoAnim = nullptr;
    tikoFollow = nullptr;
    calledOut_ = false;
}

void MagnetControl::LateUpdate() {
    GameObject* t = tikoInstance.get();
    if (!t) return;
    const float dt = Time::deltaTime();
    if (SessionStats* stats = GameManager::Stats()) stats->companionSeconds += dt;
    // An instance that did not come through CallOut still adds to the companion's seconds but is
    // not moved.
    if (!calledOut_) return;
    // He rides with the hero: his animation places him beside the hero, his root follows the hero's lane.
    if (PlayerControl* hero = PlayerControl::instance) {
        Vector3 at = t->transform()->position();
        Vector3 h = hero->transform()->position();
        // At 60 frames a second the factor is 6 / 60 = 0.1, so he closes a tenth of the remaining
        // sideways gap each frame. The clamp makes a frame longer than a sixth of a second land
        // him on the hero's x instead of past it. His z is copied outright, so he does not lag
        // along the road.
        t->transform()->SetPosition({Mathf::Lerp(at.x, h.x, Mathf::Clamp01(kFollowRate * dt)), 0.0f, h.z});
    }
    if (!isTikoEnabled) return;
    if (GameObject* v = tikoCollider.get())
        if (Transform* follow = tikoFollow.get()) v->transform()->SetPosition(follow->position());
}

void TikoMagnetVolume::Awake() {
    pickupLayer = World::NameToLayer("PowerupLYR");
}

void TikoMagnetVolume::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    if (go->layer != pickupLayer) return;
    MoveToPlayer* fly = go->GetComponent<MoveToPlayer>();
    // The touched collider may sit on a child of the object that flies, so the ancestors are
    // searched too.
    if (!fly) fly = go->GetComponentInParent<MoveToPlayer>();
    if (fly && !fly->willGo) fly->ComeToPapa();
}

}  // namespace bexo
