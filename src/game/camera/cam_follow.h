// The camera rig's director: a fixed pose for the menus (the hero from the front, three-quarter view),
// a blend into the play pose when a run starts, the follow behind the hero during a run, a look at the
// villain when MoveCamToVillain asks for it, and a view from above and behind when the run ends. Only one
// camera routine runs at a time; every pose change stops the one before. The speed lines show five seconds
// into play.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class CamFollow : public Component {
public:
    enum class PlayerState : int { IDLE = 0, PLAYING = 1, PUNCHING = 2, SHOWING_BOSS = 3, DEAD = 4 };

    static CamFollow* instance;

    PlayerState playerState = PlayerState::IDLE;
    Ref<GameObject> airStreak;  // the speed lines, shown a while into a run
    Ref<Transform> target;      // the hero: set by PlayerControl when it wakes, or SetTarget
    Ref<Transform> camTransform;
    bool isTouch = false;  // the hero steers by tapping: the camera then takes less of his sideways move

    // Poses, local to the rig's parent (the rig itself sits at the world origin, unturned).
    Vector3 camMenuPosition{0.25f, 0.34f, 0.5f};
    Quaternion camMenuRotation = Quaternion::Euler(0.0f, -150.0f, 0.0f);
    Vector3 camPlayPosition{0.0f, 0.7f, -0.9f};
    Quaternion camPlayRotation = Quaternion::Euler(15.0f, 0.0f, 0.0f);
    Vector3 camDeadPosition{0.0f, 1.0f, -1.0f};

    RoutineHandle camEnum;  // the camera routine running now, if any

    static constexpr float kAirStreakDelay = 5.0f;  // scaled seconds
    static constexpr float kVillainHold = 3.0f;     // scaled seconds the villain stays in view
    static constexpr Vector3 kVillainOffset{-1.5f, 0.0f, -2.0f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void SetTarget(Transform* t) { target = t; }
    /// Swings the camera to look at the villain, holds it there for three seconds, then follows the
    /// hero again. Nothing in play calls it yet: the villain's entrance does not ask for the camera.
    void MoveCamToVillain(Transform* villain);
    /// Takes the camera back to the pose of the current state after something else moved it (the
    /// screenshot camera): the follow during a run, the menu or game-out pose otherwise.
    void ReturnToPose();
    /// Whether the speed lines are waiting to come on.
    bool AirStreakScheduled() const { return IsInvoking(&CamFollow::ShowAirStreak); }

private:
    void MenuPose();
    void PlayPose();
    void DeadPose();
    void Paused();
    void Resumed();

    void ScheduleAirStreak();
    void ShowAirStreak();
    void HideAirStreak();
    void ReadSteering();
    void CountPose(int pose);

    Routine MoveToMenu();
    Routine MoveToPlay();
    Routine MoveToDead();
    Routine MoveToVillain(Ref<Transform> villain);

    Transform* cam() const;
};

}  // namespace bexo
