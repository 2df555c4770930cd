// The hero on his vehicle: turns the player's input into a lateral position, a lean and jumps, and owns
// the forward speed the road streams by. One class in several files: player_control.cpp (steering,
// jumps, speed), player_control_models.cpp (models and facing).
#pragma once

#include <string>

#include "engine/scene/scene.h"

namespace bexo {

class Animator;

enum class MobileInputMode { Touch = 0, Accelerometer = 1, Press = 2, Drive = 3 };
const char* MobileInputModeName(MobileInputMode m);

class PlayerControl : public Component {
public:
    static PlayerControl* instance;
    /// This build is the phone game; the steering smoothing follows the phone's value.
    static constexpr bool kMobilePlatform = true;

    float speed = 7.0f;
    float speedMultiplier = 1.0f;
    float steerSpeed = 2.0f;
    float tiltAngle = 2.0f;
    float tiltSpeed = 4.0f;
    MobileInputMode inputMode = MobileInputMode::Accelerometer;
    float accelerometerSensitivity = 1.0f;
    float roadWidth = 1.35f;
    float playerHalfWidth = 0.0f;
    float steerValue = 0.0f;
    float steer = 0.0f;
    float tilt = 0.0f;
    float playerPath = 0.0f;
    float movementSide = 0.0f;
    bool crashed = false;
    int jumpCount = 0;
    RoutineHandle jumpEnum, playerEnum;
    Vector3 initPosition;
    Ref<GameObject> shipModel;
    Ref<GameObject> speedTrail;
    std::string jumpFxs[2] = {"Jump1", "Jump2"};
    Ref<Animator> anim;  // the hero's animation controller, inside the model

    float Speed() const { return crashed ? 0.0f : speed * speedMultiplier; }
    float SpeedMultiplier() const { return speedMultiplier; }
    void SetSpeedMultiplier(float m) { speedMultiplier = m; }
    float SteerValue() const { return steerValue; }
    float Steer() const { return steer; }
    float Tilt() const { return tilt; }
    float PlayerPath() const { return playerPath; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Input modes and buttons (bound to the settings screen and the on-screen controls).
    void BtnTiltInput();
    void ToggleTiltInput(bool on);
    void BtnDriveInput();
    void BtnTapInput();
    void BtnPressInput();
    void ToggleTapInput(bool on);
    void SetInputMode(bool isTap);
    void GePressedLeft() { movementSide = -0.2f; }
    void GePressedRight() { movementSide = 0.2f; }
    void GePressedUp() { movementSide = 0.0f; }
    void GePressedMove() { movementSide = movementSide == -1.0f ? 1.0f : -1.0f; }
    void GePressedJump();
    void GePressedJumpReset();
    void SlowDown() { speed = 5.0f; }
    void SetSpeed() { ReDeriveTiltSpeed(); }
    void SetCarSpeed() { ReDeriveTiltSpeed(); }
    void ReInit() { ReDeriveTiltSpeed(); }
    void Reset();
    void Crash();
    void SetInitialInvincibility(bool on) { initialInvincibility = on; }
    bool initialInvincibility = false;

    // Models and facing (player_control_models.cpp).
    void SetShipModel(const GameObject* shipTemplate);
    void SetPlayerModel(const GameObject* playerTemplate, const GameObject* vehicleTemplate);
    void SetForGiantRobot();
    void UnsetForGiantRobot();
    void RotateTowardsvillain();
    void FaceObstacles();
    static void SetRoadwidth(float w) {
        if (instance) instance->roadWidth = w;
    }
    void SetPlayerHalfWidth(float w) { playerHalfWidth = w; }

    /// The steering input of this frame in the current mode.
    float GetSteerInput(float dt);
    /// One frame of movement (Update runs it only while a run is live).
    void Move(float dt);

private:
    void ReDeriveTiltSpeed() { tiltSpeed = kMobilePlatform ? 4.0f : 1.0f; }
    void ResetSteeringConstants() {
        steerSpeed = 2.0f;
        tiltAngle = 2.0f;
        ReDeriveTiltSpeed();
    }
    void OnGameMenusHandler();
    void OnAboutToPlayHandler();
    void OnGamePlayingHandler();
    void OnGamePausedHandler();
    void OnGameResumedHandler();
    void OnGameOutHandler() { movementSide = 0.0f; }
    void ShowSpeedTrail();
    Routine WaitJumpEnd();
    Routine FaceObstaclesRoutine();
    Routine RotateTowardsVillainRoutine();
    void FindAnimator();
};

}  // namespace bexo
