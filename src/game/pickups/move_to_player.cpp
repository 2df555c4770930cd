/*
 * Flies a touched pickup to its target and tells whichever component collects it that it has
 * arrived. ComeToPapa starts the flight, Update moves and shrinks the pickup, and Arrive passes it
 * on; updates are wanted only during a flight.
 */
#include "game/pickups/move_to_player.h"

#include <cmath>

#include "game/pickups/coins.h"
#include "game/pickups/magnet_control.h"
#include "game/pickups/powerup_collectable.h"
#include "game/player/player_control.h"

namespace bexo {

void MoveToPlayer::OnEnable() {
    myTransform = transform();
    // Back in a placement or a pool: whatever flight it was on is over.
    if (transform()->parent()) willGo = false;
    SetUpdateWanted(willGo);  // Update has nothing to do but fly
}

void MoveToPlayer::Start() {
    FindPlayer();
    FindReceivers();
}

void MoveToPlayer::FindPlayer() {
    if (PlayerControl* pc = PlayerControl::instance) {
        player = pc->transform();
    } else if (World* w = World::current()) {
        if (GameObject* hero = w->FindWithTag("Player")) player = hero->transform();
    }
}

void MoveToPlayer::FindReceivers() {
    receiversFound_ = true;
    powerup_ = GetComponent<PowerupCollectable>();
    coin_ = GetComponent<CoinCollectable>();
    other_ = nullptr;
    otherReceiver_ = nullptr;
    for (const auto& c : gameObject()->components())
        if (auto* r = dynamic_cast<ArrivalReceiver*>(c.get())) {
            other_ = c.get();
            otherReceiver_ = r;
            break;
        }
}

void MoveToPlayer::ComeToPapa() {
    if (!player) FindPlayer();
    willGo = true;
    SetUpdateWanted(true);
    // Detached so that its old parent no longer carries it along. Having no parent also tells
    // OnEnable to let an unfinished flight go on.
    transform()->SetParent(nullptr, true);
}

void MoveToPlayer::Update() {
    if (!willGo) return;
    // Chosen anew each frame, so a pickup changes course if the companion comes or goes during its
    // flight.
    Transform* target = MagnetControl::TikoInstance() ? MagnetControl::TikoFollow() : nullptr;
    if (!target) target = player.get();
    if (!target) return;
    // At 60 frames a second this is about 0.167, so a gap of 6 shrinks to 5, then 4.17. With a
    // target standing still it falls below 0.01 after 36 frames.
    float t = kFlySpeed * Time::deltaTime();
    Transform* me = transform();
    Vector3 to = target->position();
    me->SetPosition(Vector3::Lerp(me->position(), to, t));
    me->SetLocalScale(
        Vector3::Lerp(me->localScale(), Vector3(kArrivedScale, kArrivedScale, kArrivedScale), t));
    if (std::fabs(me->position().z - to.z) < kArriveDistance) {
        // Ended before Arrive, since collecting may move the pickup to another parent or pool.
        willGo = false;
        SetUpdateWanted(false);
        Arrive();
    }
}

void MoveToPlayer::Arrive() {
    if (!receiversFound_) FindReceivers();
    if (PowerupCollectable* p = powerup_.get())
        p->OnCollected();
    else if (CoinCollectable* c = coin_.get())
        c->OnCollected();
    else if (other_)
        otherReceiver_->OnCollected();
}

}  // namespace bexo
