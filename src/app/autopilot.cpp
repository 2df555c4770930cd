#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/button_press.h"
#include "content/hero.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "game/core/game_manager.h"
#include "game/enemies/boss_attack.h"
#include "game/enemies/brakko_villain.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/enemies/villain_manager.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/coins.h"
#include "game/pickups/powerup_collectable.h"
#include "game/player/player_control.h"
#include "game/track/coin_section.h"
#include "game/track/level_manager.h"
#include "game/track/obstacle_pattern.h"
#include "game/ui/hud.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"
#include "game/weapons/missiles.h"

namespace bexo {

namespace {

constexpr float kNever = 1e6f;
/// How far ahead in time the pilot plans: a line clear for this long is as good as clear.
constexpr float kHorizon = 2.6f;
/// Seconds from a decision to the hands moving, fresh.
constexpr float kReaction = 0.15f;
/// Frames between two looks down the road (20 a second).
constexpr int kFramesPerLook = 3;
/// Seconds a chosen line is kept before the pilot weighs the lines again, about as long as a player
/// takes to react; a look that shows a different number of cars weighs them at once.
constexpr double kReplanEvery = 0.1;
/// Room the pilot leaves between the hero's box and a car's side.
constexpr float kMargin = 0.07f;
/// A pickup counts when the hero's centre passes this close to it across the road.
constexpr float kPickupReach = 0.3f;
constexpr float kCoinValue = 1.0f, kBagValue = 4.0f, kPowerupValue = 6.0f;
// A missile pickup in a boss fight: the only way to beat the villain.
constexpr float kMissileValue = 40.0f;

bool Narrow(MobileInputMode m) {
    return m == MobileInputMode::Touch || m == MobileInputMode::Press;
}

}  // namespace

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
    if (fingerDown_) {
        w.input.TouchUp(kButtonFinger, fingerAt_);
        fingerDown_ = false;
        return;  // one thing at a time: the next look is on the next frame
    }
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    FindButtons();
    GameState s = gm->state;
    statesSeen_ |= 1u << static_cast<int>(s);
    if (LevelManager* lm = LevelManager::instance; lm && lm->totalDistance > maxDistance_)
        maxDistance_ = lm->totalDistance;

    if (s != lastState_) {
        if ((s == GameState::Playing || s == GameState::Boss) && lastState_ == GameState::AboutToPlay)
            StartOfPlay();
        if (s == GameState::Boss && lastState_ == GameState::Playing) {
            // The villain's arrival has the player's full attention for a while, however long the run.
            tiredAt_ = std::max(tiredAt_, now_ + 40.0);
            nextLapse_ = std::max(nextLapse_, now_ + 8.0);
        }
        if (s == GameState::Dead) {
            ReleaseKeys(w);
            lapseUntil_ = -1.0;
            // The game-over panel comes up a second after the crash; a player reads it briefly.
            decideAt_ = now_ + rng_.Range(1.2f, 2.2f);
        }
        if (s == GameState::InMenus) {
            if (lastState_ == GameState::Paused && homeFromPause_) ++pauseHomes_;
            nextAction_ = now_ + rng_.Range(0.5f, 1.5f);
        }
        if (s != GameState::InMenus) storeWeighed_ = false;
        if (s != GameState::Paused) {
            homeFromPause_ = false;
            resumeAt_ = -1.0;  // the next pause the pilot did not ask for waits its few seconds too
        }
        lastState_ = s;
    }

    if (UseBoostPanel(w)) return;
    switch (s) {
        case GameState::InMenus:
            InMenus(w);
            break;
        case GameState::Playing:
        case GameState::Boss:
            Drive(w, static_cast<float>(realSeconds));
            break;
        case GameState::Paused:
            InPause(w);
            break;
        case GameState::Dead:
            AfterCrash(w);
            break;
        case GameState::AboutToPlay:
            break;
    }
}

void Autopilot::FindButtons() {
    GameManager* gm = GameManager::instance;
    if (buttonsFound_ || !gm->mainMenu.get()) return;  // the screens are known once the game has started
    buttonsFound_ = true;
    auto find = [](Ref<Component>& slot, MenuScreen* screen, const char* path) {
        if (screen) slot = ButtonAt(screen->transform(), path);
    };
    find(play_, gm->mainMenu.get(), "ButtonPlay");
    find(bonusContinue_, gm->dailyBonusMenu.get(), "Card/ButtonContinue");
    find(resume_, gm->pauseMenu.get(), "Card/ButtonResume");
    find(pauseHome_, gm->pauseMenu.get(), "Card/ButtonHome");
    find(restart_, gm->restartMenu.get(), "Crash/ButtonRestart");
    find(crashHome_, gm->restartMenu.get(), "Crash/ButtonHome");
    find(reviveCoins_, gm->restartMenu.get(), "Revive/ButtonGRP/ButtonReviveCoin");
    find(reviveVideo_, gm->restartMenu.get(), "Revive/ButtonRevive");
    find(declineOffer_, gm->restartMenu.get(), "Revive/ButtonNoThanks");
    find(retryCoins_, gm->restartMenu.get(), "ReviveRetry/ButtonReviveCoin");
    find(declineRetry_, gm->restartMenu.get(), "ReviveRetry/ButtonNoThanks");
    find(storeButton_, gm->mainMenu.get(), "ButtonStore");
    find(storeBack_, gm->storeMenu.get(), "BackButton");
    find(storeNext_, gm->storeMenu.get(), "Card/Carousel/ButtonNext");
    find(storePrevious_, gm->storeMenu.get(), "Card/Carousel/ButtonPrevious");
    if (MenuSystem* ms = gm->menuSystem.get())
        if (HUD* hud = ms->GetHUD()) pause_ = ButtonAt(hud->transform(), "ButtonPause");
    if (GameObject* canvas = gm->canvasGo.get())
        for (size_t i = 0; i < boostButtons_.size(); ++i) {
            std::string path = std::string("BoostPanel/Buttons/") + BoostControl::kBoostNames[i];
            boostButtons_[i] = ButtonAt(canvas->transform(), path);
        }
}

bool Autopilot::UseBoostPanel(World& w) {
    BoostControl* bc = BoostControl::instance;
    const bool shown = bc && bc->boostsShown;
    if (shown && !panelWasShown_) {
        // A fresh offer: on some of them the player takes a boost it has, or watches a video for one.
        panelPressAt_ = -1.0;
        int owned[3] = {};
        int ownedKinds = 0;
        for (int i = 0; i < 3; ++i)
            if ((owned[i] = bc->ownedShown[static_cast<size_t>(i)]) > 0) ++ownedKinds;
        const float roll = panelRng_.value();
        if (ownedKinds > 0 && roll < 0.6f) {
            int pick = panelRng_.Range(0, ownedKinds);
            for (int i = 0; i < 3; ++i)
                if (owned[i] > 0 && pick-- == 0) panelPick_ = i;
            panelPressAt_ = now_ + panelRng_.Range(0.4f, 1.6f);
        } else if (roll > 0.8f) {
            panelPick_ = panelRng_.Range(0, 3);
            panelPressAt_ = now_ + panelRng_.Range(0.4f, 1.6f);
        }
    }
    panelWasShown_ = shown;
    if (!shown || panelPressAt_ < 0.0 || now_ < panelPressAt_) return false;
    panelPressAt_ = -1.0;
    if (!Click(w, boostButtons_[static_cast<size_t>(panelPick_)].get())) return false;
    ++boostPresses_;
    return true;
}

bool Autopilot::Click(World& w, Component* button) {
    Vector2 at;
    if (!PressPoint(w, button, &at)) return false;
    w.input.TouchDown(kButtonFinger, at);
    fingerDown_ = true;
    fingerAt_ = at;
    ++clicks_;
    return true;
}

void Autopilot::InMenus(World& w) {
    GameManager* gm = GameManager::instance;
    MenuSystem* ms = gm->menuSystem.get();
    if (now_ < nextAction_ || !ms) return;
    if (ms->IsCurrent(gm->dailyBonusMenu.get())) {
        Click(w, bonusContinue_.get());  // leave the day's bonus for the home screen
        nextAction_ = now_ + rng_.Range(1.0f, 2.0f);
        return;
    }
    if (ms->IsCurrent(gm->storeMenu.get())) {
        InStore(w);
        return;
    }
    if (!ms->IsCurrent(gm->mainMenu.get())) return;
    if (MaybeOpenStore(w)) return;
    // Each run tries the next way of steering, through the handlers the settings screen's mode buttons
    // call, without opening that screen.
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
    }
    if (!Click(w, play_.get())) {
        nextAction_ = now_ + 0.5;  // not on screen yet (a screen fading in): look again soon
        return;
    }
    ++modeRuns_[mode_];
    mode_ = (mode_ + 1) % 4;
    // A press that the game does not take (the villain's scene already running) is tried again later.
    nextAction_ = now_ + 3.0;
}

bool Autopilot::MaybeOpenStore(World& w) {
    // Not before the first run: a player new to the game plays first. After that, on some of the returns
    // home, more often with coins enough for an outfit.
    GameManager* gm = GameManager::instance;
    if (storeWeighed_ || gm->runsStarted == 0) return false;
    storeWeighed_ = true;
    const StoreSight sight = LookAtStore();
    const float want = sight.affordableCount > 0 ? 0.6f : 0.15f;
    if (storeRng_.value() >= want || !Click(w, storeButton_.get())) return false;
    ++storeVisits_;
    storeShopDone_ = false;
    storeActions_ = 0;
    // Any outfit the coins cover, not only the cheapest.
    storeTarget_ = sight.affordableCount > 0
                       ? sight.affordable[static_cast<size_t>(storeRng_.Range(0, sight.affordableCount))]
                       : -1;
    nextAction_ = now_ + storeRng_.Range(1.0f, 1.8f);  // the store fades in; the player looks it over
    return true;
}

void Autopilot::InStore(World& w) {
    const StoreSight sight = LookAtStore();
    if (sight.shown < 0) return;
    nextAction_ = now_ + storeRng_.Range(0.7f, 1.2f);  // an arrow takes half a second to turn the carousel
    if (++storeActions_ > 20) storeTarget_ = -1, storeShopDone_ = true;
    if (storeTarget_ >= 0) {
        if (sight.shown != storeTarget_) {
            const int forward = (storeTarget_ - sight.shown + sight.count) % sight.count;
            Click(w, forward <= sight.count - forward ? storeNext_.get() : storePrevious_.get());
            return;
        }
        storeTarget_ = -1;
        if (Click(w, sight.rentButton)) {
            ++storeRents_;
            return;
        }
    }
    if (!storeShopDone_) {
        storeShopDone_ = true;
        if (storeRng_.value() < 0.35f && sight.rowCount > 0 &&
            Click(w, sight.rows[static_cast<size_t>(storeRng_.Range(0, sight.rowCount))])) {
            ++storeBuys_;
            return;
        }
    }
    Click(w, storeBack_.get());
}

void Autopilot::InPause(World& w) {
    // A pause the pilot did not ask for (the window lost focus) is left after a few seconds too.
    if (resumeAt_ < 0) resumeAt_ = now_ + rng_.Range(1.0f, 3.0f);
    if (now_ < resumeAt_) return;
    resumeAt_ = now_ + 1.0;  // the resume count-down, or a screen not yet shown: look again in a second
    // Now and then the player has had enough and leaves the run from the pause screen; the attentive
    // pilot of the driving tests keeps to its run.
    const bool leaves = rng_.value() < 0.2f;
    if (leaves && humanErrors_ && Click(w, pauseHome_.get())) {
        homeFromPause_ = true;
        return;
    }
    Click(w, resume_.get());
}

void Autopilot::StartOfPlay() {
    GameManager* gm = GameManager::instance;
    // A revive goes on with the same tired player, after a few seconds of fresh attention; a new run
    // starts rested.
    if (gm->runsStarted != runOfTiredness_) {
        runOfTiredness_ = gm->runsStarted;
        tiredAt_ = now_ + rng_.Range(12.0f, 45.0f);
        nextLapse_ = now_ + rng_.Range(4.0f, 14.0f);
    } else {
        nextLapse_ = now_ + rng_.Range(3.0f, 8.0f);
    }
    nextPause_ = now_ + rng_.Range(20.0f, 70.0f);
    nextJump_ = now_ + rng_.Range(2.0f, 6.0f);
    lapseUntil_ = -1.0;
    planIn_ = 0;
    replanAt_ = -1.0;
    if (PlayerControl* p = PlayerControl::instance) {
        targetX_ = p->transform()->position().x;
        if (Collider* box = p->hitBox.get()) {
            Bounds b = box->bounds();
            heroHalfWidth_ = b.extents().x;
            heroHalfLength_ = b.extents().z;
            // A jump lifts the box to its top only for a moment; most of the air time is at four fifths.
            jumpClear_ = b.min.y - p->transform()->position().y + content::kJumpHeight * 0.8f;
        }
    }
}

void Autopilot::Drive(World& w, float) {
    PlayerControl* p = PlayerControl::instance;
    if (!p) return;
    if (nextPause_ >= 0 && now_ >= nextPause_) {
        nextPause_ = now_ + rng_.Range(30.0f, 90.0f);
        if (Click(w, pause_.get())) {
            resumeAt_ = now_ + rng_.Range(1.0f, 3.0f);
            ReleaseKeys(w);
            return;
        }
    }
    if (nextJump_ >= 0 && now_ >= nextJump_) {
        // Now and then a jump for the fun of it, sometimes a double one.
        Press(w, static_cast<int>(KeyCode::Space));
        nextJump_ = now_ + (rng_.value() < 0.25f ? rng_.Range(0.2f, 0.5f) : rng_.Range(6.0f, 16.0f));
    }

    const MobileInputMode mode = p->inputMode;
    // The tap and press modes keep the hero in a narrow lane (PlayerControl::Move forces its width).
    const float limit = Narrow(mode) ? 0.5f - p->playerHalfWidth : p->roadWidth - p->playerHalfWidth;
    const float x = p->transform()->position().x;

    // Tiredness grows with the time played past the point where it sets in: the eyes reach less far, the
    // hands come later, the looks away come more often and last longer.
    const float tired = humanErrors_ ? static_cast<float>(std::max(0.0, now_ - tiredAt_) / 45.0) : 0.0f;
    const float fatigue = std::min(tired, 1.5f);
    if (humanErrors_ && now_ >= nextLapse_) {
        const bool isTired = tired > 0.0f;
        const float length = isTired ? rng_.Range(0.8f, 1.4f + 1.6f * fatigue) : rng_.Range(0.4f, 1.1f);
        lapseUntil_ = now_ + length;
        // Sometimes the hands wander while the eyes are away.
        lapseDrift_ = rng_.value() < 0.3f + 0.3f * std::min(fatigue, 1.0f) ? rng_.Range(-0.7f, 0.7f) : 0.0f;
        nextLapse_ =
            lapseUntil_ + (isTired ? rng_.Range(2.5f, 8.0f) / (1.0f + fatigue) : rng_.Range(6.0f, 18.0f));
    }
    if (lookingAway()) {
        planIn_ = 0;  // the first thing on looking back is a look down the road, and a new line
        replanAt_ = -1.0;
        Steer(w, x, Mathf::Clamp(targetX_ + lapseDrift_, -limit, limit));
        return;
    }

    // A player looks down the road a few times a second and settles on a line about as often as he can
    // react, sooner when a car comes into view or leaves it; the hands keep to the line between.
    if (--planIn_ <= 0) {
        planIn_ = kFramesPerLook;
        const float lookAhead = 45.0f - 20.0f * std::min(fatigue, 1.0f);
        Look(p, lookAhead, kMargin);
        LookBossFight(p, lookAhead, kMargin);
        if (now_ >= replanAt_ || seenCount_ != plannedSeen_) {
            // The small allowance keeps a summed frame clock from slipping a plan by a whole look.
            replanAt_ = now_ + kReplanEvery - 1e-6;
            plannedSeen_ = seenCount_;
            ++plans_;
            Motion m{mode,         x,
                     p->steer,     -limit,
                     limit,        p->steerSpeed * Mathf::Lerp(p->speedMultiplier, 1.0f, 0.5f),
                     p->tiltSpeed, p->accelerometerSensitivity};
            bool jump = false;
            // The pilot gives every car a little more time on the road than it needs: more when tired,
            // slower.
            targetX_ = ChooseLine(m, kReaction + 0.15f * fatigue, p->Speed(), &jump);
            if (jump && releaseKey_ < 0 && p->jumpCount == 0) Press(w, static_cast<int>(KeyCode::Space));
        }
    }
    Steer(w, x, targetX_);
}

void Autopilot::Look(PlayerControl* p, float lookAhead, float margin) {
    const float speed = p->Speed();
    const float heroZ = p->transform()->position().z;
    seenCount_ = 0;
    for (EnemyCarEngine* car : EnemyCarEngine::Live()) {
        if (seenCount_ >= kMaxSeen) break;
        if (car->IsWrecked()) continue;  // a wreck hits nothing
        EnemyCarEngine::Footprint f = car->GetFootprint(speed);
        const float z = f.z - heroZ;
        if (z - f.halfLength > lookAhead || z + f.halfLength < -2.0f) continue;
        const float pad = f.halfWidth + heroHalfWidth_ + margin;
        Seen& s = seen_[static_cast<size_t>(seenCount_++)];
        // A side-street car is read where it is heading: the street it blocks once it pulls out.
        s.xMin = f.x - pad + std::min(f.pullX, 0.0f);
        s.xMax = f.x + pad + std::max(f.pullX, 0.0f);
        s.zNear = z - f.halfLength - heroHalfLength_;
        s.zFar = z + f.halfLength + heroHalfLength_;
        s.vz = f.vz;
        s.height = f.height;
    }
    LookAtRaiders(speed, heroZ, lookAhead, margin);

    pickupCount_ = 0;
    LevelManager* lm = LevelManager::instance;
    if (!lm) return;
    auto add = [&](Transform* t, float value) {
        if (pickupCount_ >= kMaxPickups) return;
        Vector3 at = t->position();
        const float z = at.z - heroZ;
        if (z < 0.2f || z > lookAhead) return;
        pickups_[static_cast<size_t>(pickupCount_++)] = {at.x, z, value};
    };
    for (const Ref<GameObject>& ref : lm->blocks) {
        GameObject* block = ref.get();
        if (!block) continue;
        auto* info = block->GetComponent<ThemePieceInfo>();
        if (!info) continue;
        Transform* bt = block->transform();
        if (GameObject* pu = info->powerup.get();
            pu && pu->activeInHierarchy() && pu->transform()->IsChildOf(bt))
            add(pu->transform(), kPowerupValue);
        ObstaclePattern* pattern = info->obstaclePattern.get();
        if (!pattern || pattern->transform()->parent() != bt) continue;
        for (const Ref<CoinSection>& row : pattern->coinSections) {
            CoinSection* cs = row.get();
            ChildCoinPosition* placement = cs ? cs->childCoinPosition.get() : nullptr;
            if (!placement) continue;
            Transform* pt = placement->transform();
            // Coins taken are flying to the hero or waiting elsewhere: only those still in the row count.
            for (const Ref<CoinCollectable>& c : placement->childCoins)
                if (CoinCollectable* coin = c.get(); coin && coin->transform()->IsChildOf(pt))
                    add(coin->transform(), kCoinValue);
            for (const Ref<PowerupCollectable>& b : placement->childPickups)
                if (PowerupCollectable* bag = b.get(); bag && bag->transform()->IsChildOf(pt))
                    add(bag->transform(), kBagValue);
        }
    }
}

void Autopilot::LookAtRaiders(float speed, float heroZ, float lookAhead, float margin) {
    // Brakko's raiders are read as the cars are: where they ride and how fast they close in.
    for (BrakkoVillainEninge* v : BrakkoVillainEninge::Live()) {
        if (seenCount_ >= kMaxSeen) return;
        const BoxCollider* box = v->hitBox.get();
        if (!box) continue;
        Bounds b = box->bounds();
        const Vector3 c = b.center(), e = b.extents();
        const float z = c.z - heroZ;
        if (z - e.z > lookAhead || z + e.z < -2.0f) continue;
        const float pad = e.x + heroHalfWidth_ + margin;
        Seen& s = seen_[static_cast<size_t>(seenCount_++)];
        s.xMin = c.x - pad;
        s.xMax = c.x + pad;
        s.zNear = z - e.z - heroHalfLength_;
        s.zFar = z + e.z + heroHalfLength_;
        s.vz = v->VelocityZ(speed);
        s.height = c.y + e.y;
    }
}

void Autopilot::LookBossFight(PlayerControl* p, float lookAhead, float margin) {
    if (GameManager::State() != GameState::Boss) return;
    const float speed = p->Speed();
    const float heroZ = p->transform()->position().z;
    for (BossObstacleMover* o : BossObstacleMover::Live()) {
        if (seenCount_ >= kMaxSeen) break;
        // A thrown obstacle closes on its slot, covering twice the way left each second, and rides in it
        // once there: read at its own place, heading as it heads, across all it may sweep on the way.
        const Vector3 at = o->transform()->position();
        Transform* slot = o->Target();
        const Vector3 to = slot ? slot->position() : at;
        const float z = at.z - heroZ;
        if (z - o->halfLength > lookAhead || z + o->halfLength < -2.0f) continue;
        const float pad = o->halfWidth + heroHalfWidth_ + margin;
        Seen& s = seen_[static_cast<size_t>(seenCount_++)];
        s.xMin = std::min(at.x, to.x) - pad;
        s.xMax = std::max(at.x, to.x) + pad;
        s.zNear = z - o->halfLength - heroHalfLength_;
        s.zFar = z + o->halfLength + heroHalfLength_;
        s.vz = slot ? 2.0f * (to.z - at.z) : -speed;
        s.height = o->height;
    }
    for (MissilePowerup* m : MissilePowerup::Live()) {
        if (pickupCount_ >= kMaxPickups) break;
        Transform* t = m->transform()->parent();
        if (!t) continue;
        const Vector3 at = t->position();
        const float z = at.z - heroZ;
        if (z < 0.2f || z > lookAhead) continue;
        pickups_[static_cast<size_t>(pickupCount_++)] = {at.x, z, kMissileValue};
    }
}

int Autopilot::DriveKeys(float x, float steer, float tiltSpeed, float target) {
    // The steer eases in and out, so the hero glides on after the keys are let go: steer for where he
    // would come to rest, not where he is.
    const float rest = x + steer * 15.0f / std::max(tiltSpeed, 0.1f);
    const float off = target - rest;
    return off < -0.05f ? -1 : (off > 0.05f ? 1 : 0);
}

float Autopilot::TiltFor(float x, float steer, float target) {
    // Tilt toward the line, easing off as the hero gathers sideways speed, so he settles on it.
    return Mathf::Clamp(0.6f * (target - x) - 1.4f * steer, -0.8f, 0.8f);
}

void Autopilot::Trajectory(const Motion& m, float target, Path& xs) {
    float x = m.x, steer = m.steer;
    xs[0] = x;
    for (int k = 1; k <= kSteps; ++k) {
        switch (m.mode) {
            case MobileInputMode::Drive:
            case MobileInputMode::Accelerometer: {
                const float input =
                    m.mode == MobileInputMode::Drive
                        ? 0.2f * static_cast<float>(DriveKeys(x, steer, m.tiltSpeed, target))
                        : Mathf::Clamp(TiltFor(x, steer, target), -1.0f, 1.0f) * m.sensitivity;
                steer = Mathf::Lerp(steer, m.steerGain * input, m.tiltSpeed * kStep);
                x += steer * kStep * 15.0f;
                break;
            }
            case MobileInputMode::Touch:
            case MobileInputMode::Press: {
                // The narrow lane's swipes and side button move the hero at about a steady pace.
                const float pace = (m.mode == MobileInputMode::Touch ? 4.0f : 2.5f) * kStep;
                x = Mathf::MoveTowards(x, target, k == 1 ? pace * 0.5f : pace);
                break;
            }
        }
        x = Mathf::Clamp(x, m.lo, m.hi);
        xs[static_cast<size_t>(k)] = x;
    }
}

float Autopilot::HitTime(const Path& path, float late, float* height) const {
    float best = kNever;
    for (int i = 0; i < seenCount_; ++i) {
        const Seen& o = seen_[static_cast<size_t>(i)];
        // When the car's stretch of road overlaps the hero's.
        float tE, tX;
        if (o.vz < -1e-3f) {
            tX = o.zFar / -o.vz;
            if (tX < 0.0f) continue;
            tE = std::max(0.0f, o.zNear / -o.vz);
        } else if (o.vz > 1e-3f) {
            // Drives away faster than the hero rides (he has stopped): only one beside or behind him counts.
            if (o.zNear > 0.0f) continue;
            tE = o.zFar < 0.0f ? -o.zFar / o.vz : 0.0f;
            tX = -o.zNear / o.vz;
        } else {
            if (o.zNear > 0.0f || o.zFar < 0.0f) continue;
            tE = 0.0f;
            tX = kNever;
        }
        tE = std::max(0.0f, tE - late * 0.5f);
        tX += late;
        if (tE >= best || tE > kStep * kSteps) continue;
        const int k0 = static_cast<int>(tE / kStep);
        const int k1 = std::min(kSteps, static_cast<int>(std::ceil(tX / kStep)));
        for (int k = k0; k <= k1; ++k) {
            const float x = path[static_cast<size_t>(k)];
            if (x > o.xMin && x < o.xMax) {
                const float hit = std::max(tE, static_cast<float>(k) * kStep);
                if (hit < best) {
                    best = hit;
                    if (height) *height = o.height;
                }
                break;
            }
        }
    }
    return best;
}

float Autopilot::PickupValue(const Path& path, float speed, float until) const {
    const float s = std::max(speed, 1.0f);
    float sum = 0.0f;
    for (int i = 0; i < pickupCount_; ++i) {
        const Pickup& p = pickups_[static_cast<size_t>(i)];
        const float t = p.z / s;
        if (t > until || t > kStep * kSteps) continue;
        const float x = path[static_cast<size_t>(std::lround(t / kStep))];
        if (std::fabs(p.x - x) > kPickupReach) continue;
        sum += p.value / (1.0f + t);  // the nearer, the surer
    }
    return sum;
}

float Autopilot::ChooseLine(const Motion& m, float late, float speed, bool* jump) {
    // Looks down the road like a player: of a handful of lines across it, take one the hero can reach
    // and stay on longest without touching a car; among the lines clear for the whole look, the one
    // with pickups on it, then the one nearest the line already chosen and the hero.
    const int lines = m.mode == MobileInputMode::Press ? 2 : kLines;
    float best = m.x, bestScore = -1e9f, bestHit = 0.0f, bestHeight = 1e9f;
    for (int i = 0; i < lines; ++i) {
        const float x = m.lo + (m.hi - m.lo) * static_cast<float>(i) / static_cast<float>(lines - 1);
        Trajectory(m, x, path_);
        float height = 1e9f;
        const float hit = HitTime(path_, late, &height);
        float score = std::min(hit, kHorizon) * 10.0f;
        if (hit >= kHorizon) score += 2.5f * PickupValue(path_, speed, hit);
        score -= 0.8f * std::fabs(x - m.x) + 0.5f * std::fabs(x - targetX_) + 0.1f * std::fabs(x);
        if (score > bestScore) {
            bestScore = score;
            best = x;
            bestHit = hit;
            bestHeight = height;
        }
    }
    // No way round in time: a low one can be jumped.
    *jump = bestHit < 0.5f && bestHeight < jumpClear_;
    return best;
}

void Autopilot::Steer(World& w, float x, float target) {
    PlayerControl* p = PlayerControl::instance;
    const float error = target - x;
    switch (p->inputMode) {
        case MobileInputMode::Drive: {
            const int keys = DriveKeys(x, p->steer, p->tiltSpeed, target);
            const bool wantLeft = keys<0, wantRight = keys> 0;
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
            w.input.SetAcceleration({TiltFor(x, p->steer, target), -0.6f, -0.7f});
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

void Autopilot::AfterCrash(World& w) {
    GameManager* gm = GameManager::instance;
    RestartMenu* rm = RestartMenu::instance;
    MenuSystem* ms = gm->menuSystem.get();
    if (!rm || !ms || !ms->IsCurrent(rm) || decideAt_ < 0 || now_ < decideAt_) return;
    const float r = rng_.value();
    bool clicked = false;
    if (rm->window == RestartMenu::Window::Offer && gm->reviveNumber < 2 &&
        (rm->CanReviveWithCoins() ? r < 0.6f : r < 0.15f)) {
        // Coins when they cover the price, otherwise a video.
        clicked = Click(w, rm->CanReviveWithCoins() ? reviveCoins_.get() : reviveVideo_.get());
    }
    // After a video that did not play, coins when they cover the price.
    if (!clicked && rm->window == RestartMenu::Window::Revive && gm->reviveNumber < 2 && r < 0.6f)
        clicked = Click(w, retryCoins_.get());
    // No revive: decline the offer, and the crash window comes.
    if (!clicked && rm->window != RestartMenu::Window::Crash)
        clicked = Click(w, declineOffer_.get()) || Click(w, declineRetry_.get());
    // Home is hidden after some defeats: then it is play again.
    if (!clicked) clicked = (r >= 0.8f && Click(w, crashHome_.get())) || Click(w, restart_.get());
    // Still on this screen later (nothing to press yet, or a press not taken): look again.
    decideAt_ = now_ + (clicked ? 2.0 : 0.5);
}

}  // namespace bexo
