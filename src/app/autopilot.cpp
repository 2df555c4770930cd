#include "app/autopilot.h"

#include "engine/input/input.h"
#include "game/core/game_manager.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/enemies/villain_manager.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"

namespace bexo {

void Autopilot::Press(World& w, int key) {
    w.input.KeyDown(static_cast<KeyCode>(key));
    releaseKey_ = key;
}

void Autopilot::ReleaseKeys(World& w) {
    if (leftDown_) w.input.KeyUp(KeyCode::LeftArrow);
    if (rightDown_) w.input.KeyUp(KeyCode::RightArrow);
    leftDown_ = rightDown_ = false;
    w.input.SetAcceleration({});
}

void Autopilot::Tick(World& w, double realSeconds) {
    now_ += realSeconds;
    if (releaseKey_ >= 0) {
        w.input.KeyUp(static_cast<KeyCode>(releaseKey_));
        releaseKey_ = -1;
    }
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    GameState s = gm->state;
    statesSeen_ |= 1u << static_cast<int>(s);
    if (LevelManager* lm = LevelManager::instance; lm && lm->totalDistance > maxDistance_)
        maxDistance_ = lm->totalDistance;

    if (s != lastState_) {
        if ((s == GameState::Playing || s == GameState::Boss) && lastState_ == GameState::AboutToPlay) {
            nextPause_ = now_ + rng_.Range(8.0f, 40.0f);
            nextLapse_ = now_ + rng_.Range(3.0f, 25.0f);
            tiredAt_ = now_ + rng_.Range(20.0f, 100.0f);
            nextJump_ = now_ + rng_.Range(1.0f, 4.0f);
        }
        if (s == GameState::Dead) {
            ReleaseKeys(w);
            lapseUntil_ = -1.0;
            decideAt_ = now_ + rng_.Range(1.5f, 3.0f);
        }
        if (s == GameState::InMenus) {
            playPressed_ = false;
            nextAction_ = now_ + rng_.Range(1.0f, 3.0f);
        }
        lastState_ = s;
    }

    switch (s) {
        case GameState::InMenus:
            InMenus(w);
            break;
        case GameState::Playing:
        case GameState::Boss:
            Drive(w, static_cast<float>(realSeconds));
            break;
        case GameState::Paused:
            if (resumeAt_ >= 0 && now_ >= resumeAt_) {
                resumeAt_ = -1.0;
                gm->ResumeGame();  // the resume button
            }
            break;
        case GameState::Dead:
            AfterCrash(w);
            break;
        case GameState::AboutToPlay:
            break;
    }
}

void Autopilot::InMenus(World& w) {
    GameManager* gm = GameManager::instance;
    MenuSystem* ms = gm->menuSystem.get();
    if (playPressed_ || now_ < nextAction_ || !ms) return;
    if (ms->IsCurrent(gm->dailyBonusMenu.get())) {
        Press(w, static_cast<int>(KeyCode::Escape));  // leave the day's bonus for the home screen
        nextAction_ = now_ + rng_.Range(1.0f, 2.0f);
        return;
    }
    if (!ms->IsCurrent(gm->mainMenu.get())) return;
    playPressed_ = true;
    // Each run tries the next way of steering, as from the settings screen.
    if (PlayerControl* p = PlayerControl::instance) {
        switch (mode_) {
            case 0:
                p->BtnDriveInput();
                break;
            case 1:
                p->BtnTiltInput();
                break;
            case 2:
                p->BtnTapInput();
                break;
            case 3:
                p->BtnPressInput();
                break;
        }
        ++modeRuns_[mode_];
        mode_ = (mode_ + 1) % 4;
    }
    if (IntroVillains::instance) IntroVillains::instance->VillainCome();  // the Play button
}

void Autopilot::Drive(World& w, float dt) {
    GameManager* gm = GameManager::instance;
    PlayerControl* p = PlayerControl::instance;
    if (!p) return;
    if (nextPause_ >= 0 && now_ >= nextPause_) {
        nextPause_ = now_ + rng_.Range(30.0f, 90.0f);
        resumeAt_ = now_ + rng_.Range(1.0f, 4.0f);
        ReleaseKeys(w);
        gm->PauseGame();  // the pause button
        return;
    }
    float reach =
        p->inputMode == MobileInputMode::Press || p->inputMode == MobileInputMode::Touch ? 0.35f : 1.2f;
    if (now_ >= nextTarget_) {
        targetX_ = rng_.Range(-reach, reach);
        nextTarget_ = now_ + rng_.Range(1.5f, 5.0f);
    }
    if (nextJump_ >= 0 && now_ >= nextJump_) {
        Press(w, static_cast<int>(KeyCode::Space));
        // Now and then a double jump follows quickly.
        nextJump_ = now_ + (rng_.value() < 0.25f ? rng_.Range(0.2f, 0.5f) : rng_.Range(5.0f, 14.0f));
    }
    // A person looks away now and then, and more often and for longer once tired; while not looking the
    // hands swerve somewhere across the road, and traffic catches the hero as it would catch anyone.
    if (now_ >= nextLapse_) {
        bool tired = now_ >= tiredAt_;
        lapseUntil_ = now_ + (tired ? rng_.Range(2.0f, 5.0f) : rng_.Range(1.0f, 2.5f));
        lapseX_ = rng_.Range(-reach, reach);  // a careless swerve
        nextLapse_ = lapseUntil_ + (tired ? rng_.Range(2.0f, 6.0f) : rng_.Range(5.0f, 20.0f));
    }
    float x = p->transform()->position().x;
    // Tiredness grows with the minutes played: the eyes reach less far down the road.
    float lookAhead = 45.0f;
    if (now_ > tiredAt_) lookAhead = std::max(6.0f, 45.0f - static_cast<float>(now_ - tiredAt_) * 0.4f);
    float target = now_ < lapseUntil_ ? lapseX_ : AvoidTraffic(x, targetX_, reach, lookAhead);
    Steer(w, x, target, dt);
}

float Autopilot::AvoidTraffic(float heroX, float wanted, float reach, float lookAhead) const {
    // Looks down the road like a player: of a handful of lines across it, take the one whose nearest car
    // ahead is farthest, preferring the line wanted and then the one nearest the hero.
    constexpr float kHeroHalf = 0.15f, kMargin = 0.12f;
    float best = wanted, bestScore = -1e9f;
    for (int i = 0; i <= 8; ++i) {
        float x = -reach + 2.0f * reach * static_cast<float>(i) / 8.0f;
        float clear = lookAhead;
        for (EnemyCarEngine* car : EnemyCarEngine::Live()) {
            EnemyCarEngine::Footprint f = car->GetFootprint();
            if (f.z + f.halfLength < -0.5f || f.z - f.halfLength > lookAhead) continue;
            if (std::fabs(f.x - x) < f.halfWidth + kHeroHalf + kMargin)
                clear = std::min(clear, std::max(0.0f, f.z - f.halfLength));
        }
        float score = clear * 4.0f - std::fabs(x - wanted) * 0.5f - std::fabs(x - heroX) * 2.0f;
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    }
    return best;
}

void Autopilot::Steer(World& w, float x, float target, float) {
    PlayerControl* p = PlayerControl::instance;
    float error = target - x;
    switch (p->inputMode) {
        case MobileInputMode::Drive: {
            bool wantLeft = error<-0.08f, wantRight = error> 0.08f;
            if (wantLeft != leftDown_) {
                wantLeft ? w.input.KeyDown(KeyCode::LeftArrow) : w.input.KeyUp(KeyCode::LeftArrow);
                leftDown_ = wantLeft;
            }
            if (wantRight != rightDown_) {
                wantRight ? w.input.KeyDown(KeyCode::RightArrow) : w.input.KeyUp(KeyCode::RightArrow);
                rightDown_ = wantRight;
            }
            break;
        }
        case MobileInputMode::Accelerometer:
            w.input.SetAcceleration({Mathf::Clamp(error * 1.5f, -0.8f, 0.8f), -0.6f, -0.7f});
            break;
        case MobileInputMode::Touch: {
            // A finger stays down and swipes sideways towards the lane wanted.
            float cx = static_cast<float>(w.input.width()) * 0.5f,
                  cy = static_cast<float>(w.input.height()) * 0.4f;
            if (swipeFrames_ == 0 && std::fabs(error) > 0.1f) {
                swipeDir_ = error > 0 ? 1.0f : -1.0f;
                w.input.TouchDown(0, {cx, cy});
                swipeFrames_ = 1;
            } else if (swipeFrames_ > 0 && swipeFrames_ < 5) {
                w.input.TouchMove(0, {cx + swipeDir_ * 40.0f * static_cast<float>(swipeFrames_), cy});
                ++swipeFrames_;
            } else if (swipeFrames_ >= 5) {
                w.input.TouchUp(0, {cx + swipeDir_ * 200.0f, cy});
                swipeFrames_ = 0;
            }
            break;
        }
        case MobileInputMode::Press: {
            // One side button flips between the two sides of the narrow lane.
            bool onRightSide = p->movementSide == 1.0f;
            bool wantRight = target > 0.0f;
            if (onRightSide != wantRight && releaseKey_ < 0) Press(w, static_cast<int>(KeyCode::RightArrow));
            break;
        }
    }
}

void Autopilot::AfterCrash(World&) {
    GameManager* gm = GameManager::instance;
    RestartMenu* rm = RestartMenu::instance;
    MenuSystem* ms = gm->menuSystem.get();
    if (!rm || !ms || !ms->IsCurrent(rm) || decideAt_ < 0 || now_ < decideAt_) return;
    decideAt_ = -1.0;
    float r = rng_.value();
    if (rm->window == RestartMenu::Window::Offer && gm->reviveNumber < 2 && r < 0.45f) {
        // Coins when they cover the price, otherwise a video.
        if (rm->CanReviveWithCoins())
            rm->ReviveCoinsPressed();
        else
            rm->ReviveVideoPressed();
    } else if (r < 0.8f) {
        rm->RestartPressed();
    } else {
        rm->HomePressed();
    }
}

}  // namespace bexo
