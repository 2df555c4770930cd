/*
 * Drives the camera from the game's state events. Each event handler stops the routine in camEnum,
 * counts the pose and starts a new routine that eases the camera a little further each frame.
 * playerState is shared by all of them and decides who moves the camera: while it is PLAYING,
 * LateUpdate stops the routine and follows the hero itself, and in the other states the routine
 * has the camera to itself. The blends and the wait for the speed lines run on scaled time, so
 * they stand still when the time scale is 0.
 */
#include "game/camera/cam_follow.h"

#include "engine/storage/settings_store.h"
#include "game/core/game_manager.h"

namespace bexo {

CamFollow* CamFollow::instance = nullptr;

namespace {
// Poses in the order SessionStats::kCameraPoseNames counts them.
constexpr int kPoseMenu = 0, kPosePlay = 1, kPoseBoss = 2, kPoseDead = 3;

// Compares squared lengths, which saves a square root: 1e-10 squared means the points lie within
// 0.00001 units of each other.
bool SamePosition(Vector3 a, Vector3 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}
bool SameRotation(Quaternion a, Quaternion b) {
    return Mathf::Abs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}
}  // namespace

Transform* CamFollow::cam() const {
    Transform* t = camTransform.get();
    return t ? t : transform();
}

// The rig that wakes last becomes the instance.
void CamFollow::Awake() {
    instance = this;
    if (!camTransform) camTransform = transform();
}

// Clears the pointer only if it is still this rig's, so that destroying an older rig does not
// unhook a newer one.
void CamFollow::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CamFollow::OnEnable() {
    GameManager::OnGameMenus += {this, &CamFollow::MenuPose};
    GameManager::OnGamePlaying += {this, &CamFollow::PlayPose};
    GameManager::OnGameOut += {this, &CamFollow::DeadPose};
    GameManager::OnGamePaused += {this, &CamFollow::Paused};
    GameManager::OnGameResumed += {this, &CamFollow::Resumed};
    // The scene enters the menus while the warm-up still holds the camera switched off: take up the
    // menu pose now rather than wait for the next visit to the menus, and take it at once — the home
    // screen's first picture shows the hero from the front, not a swing from behind him.
    if (GameManager::instance && GameManager::State() == GameState::InMenus) {
        // With the pose already taken, the loop in MoveToMenu has nothing to blend; MenuPose still
        // counts the pose, hides the speed lines and sets IDLE.
        transform()->SetLocalPosition(camMenuPosition);
        transform()->SetLocalRotation(camMenuRotation);
        MenuPose();
    }
}

// The events are static and outlive this component, so each handler added in OnEnable has to be
// taken off here.
void CamFollow::OnDisable() {
    GameManager::OnGameMenus -= {this, &CamFollow::MenuPose};
    GameManager::OnGamePlaying -= {this, &CamFollow::PlayPose};
    GameManager::OnGameOut -= {this, &CamFollow::DeadPose};
    GameManager::OnGamePaused -= {this, &CamFollow::Paused};
    GameManager::OnGameResumed -= {this, &CamFollow::Resumed};
}

void CamFollow::CountPose(int pose) {
    if (SessionStats* s = GameManager::Stats()) ++s->cameraPoses[static_cast<size_t>(pose)];
}

// Read again at each start and resume, so a steering choice changed during a pause counts from the
// moment play goes on.
void CamFollow::ReadSteering() {
    isTouch = PlayerPrefs::GetInt("WillTap", 0) == 1;
}

// Cancelling first restarts the wait, so repeated calls leave one pending show and the full delay
// counts from the last call.
void CamFollow::ScheduleAirStreak() {
    CancelInvoke(&CamFollow::ShowAirStreak);
    Invoke(&CamFollow::ShowAirStreak, kAirStreakDelay);
}
void CamFollow::ShowAirStreak() {
    if (GameObject* a = airStreak.get()) a->SetActive(true);
}
// The pending show is cancelled too; otherwise lines scheduled in a run would come on later over
// the menu or the game-out view.
void CamFollow::HideAirStreak() {
    CancelInvoke(&CamFollow::ShowAirStreak);
    if (GameObject* a = airStreak.get()) a->SetActive(false);
}

void CamFollow::MenuPose() {
    StopCoroutine(camEnum);
    CountPose(kPoseMenu);
    camEnum = StartCoroutine(MoveToMenu());
}

void CamFollow::PlayPose() {
    StopCoroutine(camEnum);
    CountPose(kPosePlay);
    ReadSteering();
    ScheduleAirStreak();
    camEnum = StartCoroutine(MoveToPlay());
}

void CamFollow::DeadPose() {
    StopCoroutine(camEnum);
    CountPose(kPoseDead);
    camEnum = StartCoroutine(MoveToDead());
}

// Even with no villain the running routine is stopped, but playerState stays as it was.
void CamFollow::MoveCamToVillain(Transform* villain) {
    StopCoroutine(camEnum);
    if (!villain) return;
    CountPose(kPoseBoss);
    camEnum = StartCoroutine(MoveToVillain(villain));
}

void CamFollow::Paused() {
    HideAirStreak();
}

void CamFollow::Resumed() {
    ReadSteering();
    ScheduleAirStreak();
}

// Used after the camera was moved from outside. Menu and game-out poses need their routine started
// again, while the boss and punching states only need PLAYING, on which LateUpdate takes over and
// stops a villain routine still running.
void CamFollow::ReturnToPose() {
    switch (playerState) {
        case PlayerState::PLAYING:
            break;  // the follow brings it back
        case PlayerState::DEAD:
            DeadPose();
            break;
        case PlayerState::SHOWING_BOSS:
        case PlayerState::PUNCHING:
            playerState = PlayerState::PLAYING;
            break;
        case PlayerState::IDLE:
            MenuPose();
            break;
    }
}

Routine CamFollow::MoveToMenu() {
    HideAirStreak();
    playerState = PlayerState::IDLE;
    Transform* t = cam();
    while (!SamePosition(t->localPosition(), camMenuPosition) &&
           !SameRotation(t->localRotation(), camMenuRotation)) {
        float k = 5.0f * Time::deltaTime();
        t->SetLocalPosition(Vector3::Lerp(t->localPosition(), camMenuPosition, k));
        t->SetLocalRotation(Quaternion::Slerp(t->localRotation(), camMenuRotation, k));
        float yawGap =
            Mathf::Abs(Mathf::DeltaAngle(t->localEulerAngles().y, camMenuRotation.eulerAngles().y));
        // An eased blend only creeps toward its goal, so it is cut short once the depth or the yaw
        // is close, and the snap sets both exactly. From the play pose the depth gap is 1.4, which
        // at 60 frames a second falls below 0.1 after 31 frames, about half a second.
        if (Mathf::Abs(t->localPosition().z - camMenuPosition.z) < 0.1f || yawGap < 0.1f) {
            t->SetLocalPosition(camMenuPosition);
            t->SetLocalRotation(camMenuRotation);
            break;
        }
        co_await NextFrame();
    }
}

Routine CamFollow::MoveToPlay() {
    Transform* t = cam();
    float speed = 1.5f;
    while (Mathf::Abs(t->localPosition().z - camPlayPosition.z) > 1e-5f &&
           !SameRotation(t->localRotation(), camPlayRotation)) {
        // Slow drift until the game is really in play. Setting PLAYING then hands the camera to
        // LateUpdate, which stops this routine if there is a hero; without one the blend runs on
        // here at the faster rate.
        if (GameManager::State() == GameState::Playing) {
            speed = 5.0f;
            playerState = PlayerState::PLAYING;
        }
        float k = speed * Time::deltaTime();
        t->SetLocalPosition(Vector3::Lerp(t->localPosition(), camPlayPosition, k));
        t->SetLocalRotation(Quaternion::Slerp(t->localRotation(), camPlayRotation, k));
        co_await NextFrame();
    }
    playerState = PlayerState::PLAYING;
    // Reached only when the blend ends by itself; PlayPose has already scheduled the lines for a
    // routine that LateUpdate cuts off.
    ScheduleAirStreak();
}

Routine CamFollow::MoveToDead() {
    HideAirStreak();
    playerState = PlayerState::DEAD;
    Transform* t = cam();
    for (;;) {
        t->SetLocalPosition(Vector3::Lerp(t->localPosition(), camDeadPosition, 5.0f * Time::deltaTime()));
        // Aimed again after each step, because the move changes the direction to the hero.
        if (Transform* hero = target.get()) t->LookAt(hero->position());
        // Depth alone ends the move. From the play pose the gap of 0.1 takes 27 frames at 60 a
        // second to fall below 0.01; the height is then still about 0.03 short, which the snap
        // closes.
        if (Mathf::Abs(t->localPosition().z - camDeadPosition.z) < 0.01f) {
            t->SetLocalPosition(camDeadPosition);
            if (Transform* hero = target.get()) t->LookAt(hero->position());
            co_return;
        }
        co_await NextFrame();
    }
}

// The villain is held by Ref and looked up anew each frame, since he can vanish while the camera
// is on its way.
Routine CamFollow::MoveToVillain(Ref<Transform> villain) {
    playerState = PlayerState::SHOWING_BOSS;
    Transform* t = cam();
    for (;;) {
        Transform* v = villain.get();
        if (!v) break;  // gone before the camera got there
        Vector3 destination = v->position() + kVillainOffset;
        // At 60 frames a second this covers half the remaining way each frame, so the camera keeps
        // up with a moving villain.
        t->SetPosition(Vector3::Lerp(t->position(), destination, 30.0f * Time::deltaTime()));
        t->LookAt(v->position());
        // Squared again: 1e-4 means within 0.01 units.
        if ((t->position() - destination).sqrMagnitude() < 1e-4f) {
            co_await WaitForSeconds(kVillainHold);
            break;
        }
        co_await NextFrame();
    }
    playerState = PlayerState::PLAYING;
}

void CamFollow::LateUpdate() {
    Transform* hero = target.get();
    if (!hero || playerState != PlayerState::PLAYING) return;
    // A blend still running would write the same transform and fight the follow.
    StopCoroutine(camEnum);
    Transform* t = cam();
    float x = hero->position().x;
    // In tap steering a hero at x = 1.25 draws the camera only to 0.5.
    if (isTouch) x /= 2.5f;
    // Only x follows the hero; height and depth stay those of the play pose.
    Vector3 goal{x, camPlayPosition.y, camPlayPosition.z};
    t->SetLocalPosition(Vector3::Lerp(t->localPosition(), goal, 7.0f * Time::deltaTime()));
    t->SetLocalRotation(Quaternion::Slerp(t->localRotation(), camPlayRotation, 8.0f * Time::deltaTime()));
}

}  // namespace bexo
