// Timed protection the session hands out: the giant robot's speed ride and the reset before a boss.
#include "game/core/game_manager.h"
#include "game/pickups/powerup.h"
#include "game/pickups/powerup_manager.h"
#include "game/player/invincible_looks.h"
#include "game/player/player_control.h"
#include "game/ui/simple_tween.h"

namespace bexo {

using SimpleTween::SimpleTweener;
using SimpleTween::TweenRef;

void GameManager::SpeedUp(TweenRef& tween, float boostAmount, float fadeInTime, float fadeOutTime,
                          float stayTime, Powerup* powerupInstance) {
    PlayerControl* p = Player();
    if (!p) return;
    Ref<PlayerControl> hero = p;
    Ref<GameManager> self = this;
    Ref<Powerup> owner = powerupInstance;
    // The caller's handle lives in its powerup: written only while that powerup is there to hold it.
    TweenRef* handle = &tween;
    auto get = [hero] { return hero ? hero->speedMultiplier : 1.0f; };
    auto set = [hero](float m) {
        if (PlayerControl* h = hero.get()) h->speedMultiplier = m;
    };
    tween = SimpleTweener::AddTween(get, set, boostAmount, fadeInTime).OnCompleted([=] {
        TweenRef back = SimpleTweener::AddTween(get, set, 1.0f, fadeOutTime).Delay(stayTime).OnCompleted([=] {
            GameManager* gm = self.get();
            if (!gm) return;
            Debug::Log("Robot Complete");
            gm->speedUpPowerup = owner;
            gm->Invoke(&GameManager::FinishSpeedUp, 3.0f);
        });
        if (owner) *handle = back;
    });
}

void GameManager::FinishSpeedUp() {
    if (PlayerControl* p = Player()) p->isInvincible = false;
    InvincibleLooks::SetNormalMaterial();
    isPowersActive = false;
    if (Powerup* done = speedUpPowerup.get()) PowerupManager::OnPowerupCompleted(done);
    speedUpPowerup = nullptr;
}

void GameManager::CallResetPowerup() {
    if (PlayerControl* p = Player()) p->isInvincible = false;
    InvincibleLooks::SetNormalMaterial();
    isPowersActive = false;
}

}  // namespace bexo
