/*
 * Turns the current mode's input into sideways movement and a lean, one step per frame while the
 * state is Playing or Boss. Move() takes steerValue from GetSteerInput(), smooths it into steer
 * and adds that to x within the road limits. The mode buttons change how both methods behave, and
 * the GameManager events bound in OnEnable() restore position, facing and jumps between runs.
 * Jumps have their own counter and timed reset.
 */
#include "game/player/player_control.h"

#include "engine/anim/animator.h"
#include "engine/storage/settings_store.h"
#include "game/audio/sound_manager.h"
#include "game/camera/cam_follow.h"
#include "game/core/game_manager.h"
#include "game/player/swipe_manager.h"

namespace bexo {

const char* MobileInputModeName(MobileInputMode m) {
    switch (m) {
        case MobileInputMode::Touch:
            return "Touch";
        case MobileInputMode::Accelerometer:
            return "Accelerometer";
        case MobileInputMode::Press:
            return "Press";
        case MobileInputMode::Drive:
            return "Drive";
    }
    return "?";
}

void PlayerControl::Awake() {
    Claim(this);
    // Must be read before Reset() below, which moves the hero back to it.
    initPosition = transform()->position();
    World::NameToLayer("PowerupLYR");
    World::NameToLayer("ThemeLYR");
    FindAnimator();
    ReDeriveTiltSpeed();
    Reset();
    if (GameObject* cam = World::current()->Find("/GvrMainX/Head/Main Camera"))
        if (auto* follow = cam->GetComponent<CamFollow>()) follow->target = transform();
}

void PlayerControl::FindAnimator() {
    anim = gameObject()->GetComponentInChildren<Animator>(true);
}

void PlayerControl::OnDestroy() {
    Release(this);
}

// Each subscription has its matching removal in OnDisable(); a handler added here needs one there
// too, or it stays bound while the component is disabled.
void PlayerControl::OnEnable() {
    GameManager::OnGameMenus += {this, &PlayerControl::OnGameMenusHandler};
    GameManager::OnAboutToPlay += {this, &PlayerControl::OnAboutToPlayHandler};
    GameManager::OnGamePlaying += {this, &PlayerControl::OnGamePlayingHandler};
    GameManager::OnDifficultyChanged += {this, &PlayerControl::SetSpeed};
    GameManager::OnGamePaused += {this, &PlayerControl::OnGamePausedHandler};
    GameManager::OnGameResumed += {this, &PlayerControl::OnGameResumedHandler};
    GameManager::OnGameOut += {this, &PlayerControl::OnGameOutHandler};
}

void PlayerControl::OnDisable() {
    GameManager::OnGameMenus -= {this, &PlayerControl::OnGameMenusHandler};
    GameManager::OnAboutToPlay -= {this, &PlayerControl::OnAboutToPlayHandler};
    GameManager::OnGamePlaying -= {this, &PlayerControl::OnGamePlayingHandler};
    GameManager::OnDifficultyChanged -= {this, &PlayerControl::SetSpeed};
    GameManager::OnGamePaused -= {this, &PlayerControl::OnGamePausedHandler};
    GameManager::OnGameResumed -= {this, &PlayerControl::OnGameResumedHandler};
    GameManager::OnGameOut -= {this, &PlayerControl::OnGameOutHandler};
}

void PlayerControl::OnGameMenusHandler() {
    transform()->SetPosition(initPosition);
    transform()->SetRotation(Quaternion::identity());
    speed = 6.7f;
}

void PlayerControl::OnAboutToPlayHandler() {
    ResetSteeringConstants();
    // playerEnum holds whichever turning coroutine was started last; stopped here, it can't go on
    // rotating the hero before FaceObstacles() starts a new one.
    StopCoroutine(playerEnum);
    jumpEnum = {};
    jumpCount = 0;
    crashed = false;
}

void PlayerControl::OnGamePlayingHandler() {
    FaceObstacles();
    ApplyBoosts();
}

void PlayerControl::OnGamePausedHandler() {
    if (GameObject* t = speedTrail.get()) t->SetActive(false);
}

void PlayerControl::OnGameResumedHandler() {
    Invoke(&PlayerControl::ShowSpeedTrail, 3.0f);
}

void PlayerControl::ShowSpeedTrail() {
    if (GameObject* t = speedTrail.get()) t->SetActive(true);
}

void PlayerControl::BtnTiltInput() {
    inputMode = MobileInputMode::Accelerometer;
    // WillTap is 0 for tilt and drive and 1 for touch and press, so it doesn't tell the two modes
    // of a pair apart.
    PlayerPrefs::SetInt("WillTap", 0);
    ResetSteeringConstants();
    // The narrow lane of the tap and press modes ends with them: the whole road is the hero's again.
    roadWidth = kFullRoadWidth;
}
void PlayerControl::ToggleTiltInput(bool on) {
    if (on) BtnTiltInput();
}
void PlayerControl::BtnDriveInput() {
    inputMode = MobileInputMode::Drive;
    PlayerPrefs::SetInt("WillTap", 0);
    ResetSteeringConstants();
    // The narrow lane of the tap and press modes ends with them: the whole road is the hero's again.
    roadWidth = kFullRoadWidth;
}
void PlayerControl::BtnTapInput() {
    inputMode = MobileInputMode::Touch;
    PlayerPrefs::SetInt("WillTap", 1);
    ResetSteeringConstants();
}
void PlayerControl::BtnPressInput() {
    inputMode = MobileInputMode::Press;
    PlayerPrefs::SetInt("WillTap", 1);
    ResetSteeringConstants();
}
void PlayerControl::ToggleTapInput(bool on) {
    if (on) BtnPressInput();
}
void PlayerControl::SetInputMode(bool) {
    ResetSteeringConstants();
}

void PlayerControl::Reset() {
    steer = 0.0f;
    tilt = 0.0f;
    crashed = false;
    speedMultiplier = 1.0f;
    ReDeriveTiltSpeed();
    transform()->SetPosition(initPosition);
}

void PlayerControl::Update() {
    GameState s = GameManager::State();
    if (s == GameState::Playing || s == GameState::Boss) Move(Time::deltaTime());
}

// Touch and Press ease playerPath from 0 on each call, because Move() clears it after use. With dt
// 0.02 a right swipe gives 10 * 0.3 = 3.
float PlayerControl::GetSteerInput(float dt) {
    switch (inputMode) {
        case MobileInputMode::Touch: {
            if (SwipeManager::FirstPlayTouch() < 0) return 0.0f;
            SwipeType sw = SwipeManager::SwipeDirection();
            float target = sw == SwipeType::LEFT ? -10.0f : (sw == SwipeType::RIGHT ? 10.0f : 0.0f);
            if (target == 0.0f) return 0.0f;
            playerPath = Mathf::Lerp(playerPath, target, dt * 15.0f);
            return playerPath;
        }
        case MobileInputMode::Press: {
            // Only exactly 1 or -1, as GePressedMove() sets, counts in this mode; the 0.2 steps of
            // GePressedLeft() and GePressedRight() take effect in Drive.
            float target = movementSide == 1.0f ? 1.0f : (movementSide == -1.0f ? -1.0f : 0.0f);
            if (target == 0.0f) return 0.0f;
            playerPath = Mathf::Lerp(playerPath, target, dt * 3.0f);
            return playerPath;
        }
        case MobileInputMode::Drive: {
            float c = Mathf::Clamp(movementSide, -1.0f, 1.0f);
            return c == 0.0f ? 0.0f : c * accelerometerSensitivity;
        }
        case MobileInputMode::Accelerometer: {
            float c = Mathf::Clamp(Input::acceleration().x, -1.0f, 1.0f);
            return c == 0.0f ? 0.0f : c * accelerometerSensitivity;
        }
    }
    return 0.0f;
}

void PlayerControl::Move(float dt) {
    steerValue = GetSteerInput(dt);
    // Halfway between the ride's multiplier and 1, so steering quickens less than the ride: at 4x
    // it is 2.5x.
    float m = Mathf::Lerp(speedMultiplier, 1.0f, 0.5f);
    // With full tilt, m at 1, steerSpeed 2, tiltSpeed 4 and dt 0.02, steer goes from 0 to 2 * 0.08
    // = 0.16 in the first frame.
    steer = Mathf::Lerp(steer, steerSpeed * m * steerValue, tiltSpeed * dt);

    Transform* t = transform();
    auto writeX = [&](float x) {
        Vector3 p = t->position();
        // Each sideways write also draws z back towards 0, while y is kept for whatever else moves
        // the hero.
        t->SetPosition({x, p.y, Mathf::Lerp(p.z, 0.0f, dt)});
    };
    if (inputMode == MobileInputMode::Accelerometer || inputMode == MobileInputMode::Drive) {
        // The limits keep the hero's edges on the road, not just his centre: a roadWidth of 1.35
        // and a half width of 0.35 allow x from -1 to 1.
        float lo = playerHalfWidth - roadWidth, hi = roadWidth - playerHalfWidth;
        writeX(Mathf::Clamp(t->position().x + steer * dt * 15.0f, lo, hi));
    } else {
        // Set again every frame, so a width given through SetRoadwidth() doesn't last in these
        // modes.
        roadWidth = 0.5f;
        float lo = playerHalfWidth - roadWidth, hi = roadWidth - playerHalfWidth;
        // Without input this frame x stays put, even while steer is still easing to 0. The
        // clearing below must come after this test, or the hero would never move.
        if (playerPath != 0.0f) writeX(Mathf::Clamp(t->position().x + steer * dt * 30.0f, lo, hi));
        playerPath = 0.0f;
    }

    if (inputMode == MobileInputMode::Touch || inputMode == MobileInputMode::Accelerometer) {
        // The clamp holds the lean within tiltAngle even when a swipe gives a steerValue of 3.
        // Only z is replaced, which leaves the yaw to the facing coroutines.
        tilt = Mathf::Lerp(tilt, Mathf::Clamp(-steerValue, -1.0f, 1.0f) * tiltAngle, tiltSpeed * dt);
        Vector3 e = t->eulerAngles();
        t->SetEulerAngles({e.x, e.y, tilt});
    }
}

void PlayerControl::GePressedJump() {
    GameState s = GameManager::State();
    if (s != GameState::Playing && s != GameState::Boss) return;
    Animator* a = anim.get();
    // Two jumps are allowed per window. The first press schedules the reset and the second
    // doesn't, so the window is timed from the first; a third press inside it only clears the
    // trigger.
    if (jumpCount > 1) {
        if (a) a->ResetTrigger("Jump");
        return;
    }
    if (a) a->SetTrigger("Jump");
    jumpCount += 1;
    jumpEnum = {};
    int r = Random::Range(0, 10);
    SoundManager::PlayJumpFx(jumpFxs[r > 5 ? 1 : 0]);
    if (jumpCount < 2) Invoke(&PlayerControl::GePressedJumpReset, 0.7f);
}

void PlayerControl::GePressedJumpReset() {
    jumpCount = 0;
    if (Animator* a = anim.get()) a->ResetTrigger("Jump");
}

Routine PlayerControl::WaitJumpEnd() {
    // The animator is looked up at each check, so a model change is followed, and a missing
    // animator ends the wait.
    co_await WaitWhile([this] {
        Animator* a = anim.get();
        return a && (a->IsInState("Jump") || a->IsInState("JumpDown"));
    });
    jumpCount = 0;
}

}  // namespace bexo
