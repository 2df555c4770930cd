// The hero on his vehicle: turns the player's input into a lateral position, a lean and jumps, and owns
// the forward speed the road streams by. One class in several files: player_control.cpp (steering,
// jumps, speed), player_control_models.cpp (models and facing), player_collisions.cpp (contacts, crash,
// protection and the boosts bought for a run).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "game/ui/simple_tween.h"

namespace bexo {

class Animator;
class ThrusterControl;
class Collider;
class ParticleSystem;

enum class MobileInputMode { Touch = 0, Accelerometer = 1, Press = 2, Drive = 3 };
const char* MobileInputModeName(MobileInputMode m);

class PlayerControl : public Component, public SceneSingleton<PlayerControl> {
public:
    /// This build is the phone game; the steering smoothing follows the phone's value.
    static constexpr bool kMobilePlatform = true;

    float speed = 7.0f;
    float speedMultiplier = 1.0f;
    float steerSpeed = 2.0f;
    float tiltAngle = 2.0f;
    float tiltSpeed = 4.0f;
    MobileInputMode inputMode = MobileInputMode::Accelerometer;
    float accelerometerSensitivity = 1.0f;
    static constexpr float kFullRoadWidth = 1.35f;
    float roadWidth = kFullRoadWidth;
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
    /// The thrusters of the model put on by SetShipModel (empty until he first changes model).
    std::vector<Ref<ThrusterControl>> modelThrusters;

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

    // Models and facing (player_control_models.cpp).
    /// Wears an active copy of `shipTemplate` in place of the current model: its animator drives the hero,
    /// the boost helmet moves onto it, its AccessoryControl's headgear becomes the hat, its thrusters
    /// burn red when the old ones did, and the shield look gathers its renderers.
    void SetShipModel(const GameObject* shipTemplate);
    /// As SetShipModel, with a copy of `vehicleTemplate` mounted at the hero copy's VehicleParent pivot
    /// (the model's origin when it has none).
    void SetPlayerModel(const GameObject* playerTemplate, const GameObject* vehicleTemplate);
    void SetForGiantRobot();
    void UnsetForGiantRobot();
    void RotateTowardsvillain();
    void FaceObstacles();
    static void SetRoadwidth(float w) {
        if (instance) instance->roadWidth = w;
    }
    void SetPlayerHalfWidth(float w) { playerHalfWidth = w; }

    // ---- contacts, crash and protection (player_collisions.cpp) ---------------------------------------
    /// Obstacle hits are ignored.
    bool isInvincible = false;
    /// The next run start grants 3 s of invincibility; set while a countdown brings a run back.
    bool initialInvincibility = false;
    /// The helmet absorbs the next obstacle hit.
    bool hasGotHelmet = false;
    Ref<GameObject> helmet, hat;         // shown while protected / otherwise
    Ref<GameObject> helmetParticle;      // played at the helmet when it is put on
    Ref<GameObject> collisionParticles;  // the explosion, placed at the hero on a hit
    /// Headline of the game-over panel, written by the hit that ends the run.
    std::string defeatMessage;
    Ref<GameObject> homeButton;  // of the game-over panel
    /// Developer switch: obstacles are ignored.
    bool isCheating = false;
    /// The collider that hit last: the same one never hits twice in a row.
    ObjectId lastHitId;
    int crashCount = 0;
    // Counted for the run report since start-up: every crash, and every hit the helmet took instead.
    int64_t crashes = 0, helmetSaves = 0;
    bool willCountCrash = false;
    int powerupLayer = World::NameToLayer("PowerupLYR");
    int themeLayer = World::NameToLayer("ThemeLYR");
    /// Extra collider switched on during a speed boost.
    Ref<GameObject> speedBoostollider;
    /// The pickup effect and its particles, moved to each pickup the hero touches.
    Ref<GameObject> particleFx;
    Ref<ParticleSystem> coinFxPrt;
    /// The hero's own trigger volume; it rises with the model's "Body" on a jump.
    Ref<Collider> hitBox;
    /// The tween driving speedMultiplier now (head start, speed boost or slow-down); a new one replaces it.
    SimpleTween::TweenRef speedTween;
    RoutineHandle invincibleEnum, headStartEnum, helmetEnum, companionEnum, protectAfterCountdown;

    int CrashCount() const { return crashCount; }
    bool WillCountCrash() const { return willCountCrash; }
    void SetWillCountCrash(bool on) { willCountCrash = on; }

    void OnTriggerEnter(Collider* other) override;
    void LateUpdate() override;
    /// Ends the run: explosion, sound, the session's game over, the settings saved.
    void Crash();
    /// Starts the boosts bought or won for this run (head start, companion, helmet).
    void ApplyBoosts();
    /// 14 s of invincibility, with the ride at 4x speed from 4 s to 12 s.
    void StartHeadStart();
    /// Tiko rides beside the hero for the rest of the run, 4 s from now; counts a use ("tykoCount").
    void StartCompanion();
    /// The helmet on, 4 s from now, until an obstacle knocks it off.
    void StartHelmet();
    void SetInitialInvincibility(bool on);
    void SetNormalMaterialInstantly();
    void SetHelmet(GameObject* obj) { helmet = obj; }
    void SetHat(GameObject* obj) { hat = obj; }
    void EnableSpeedBoostController();
    void DisableSpeedBoostCollider();
    /// The helmet off and the hat on (the helmet flag stays: only a hit clears it).
    void HideHelmet();
    /// 3 s of invincibility with the shield look.
    void InvincibleForSevenSeconds();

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
    void ObstacleHit(Collider* other);
    void LoseHelmet();
    void PlayEffectAt(GameObject* effect, Vector3 position);
    Routine InvincibleRoutine();
    Routine HeadStartRoutine();
    Routine HelmetRoutine();
    Routine CompanionRoutine();
    Routine ProtectAfterCountdown();
    void HeadStartSpeedBack();
    Ref<Transform> jumpBody_;         // the model's "Body", which the jump lifts
    Ref<GameObject> jumpBodyModel_;   // the model it was found in
    bool ownsInvincibility_ = false;  // the 3 s window made the hero invincible, and may end it
};

}  // namespace bexo
