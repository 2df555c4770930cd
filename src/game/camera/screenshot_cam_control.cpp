/*
 * Turns touches into an orbit and a zoom while the game is frozen. Init hangs the camera from a
 * pivot object, Orbit turns that pivot and so swings the camera round it, and Pinch changes only
 * the field of view. Disable undoes the parenting and the time scale, then lets CamFollow take the
 * camera back.
 */
#include "game/camera/screenshot_cam_control.h"

#include "engine/input/input.h"
#include "engine/render/components.h"
#include "game/audio/sound_manager.h"
#include "game/camera/cam_follow.h"

namespace bexo {

void ScreenShotCamControl::Awake() {
    camera_ = GetComponent<Camera>();
}

void ScreenShotCamControl::Update() {
    if (Input::GetKeyDown(KeyCode::F9)) {
        if (mode == Mode::ON)
            Disable();
        else
            Init();
        return;
    }
    if (mode != Mode::ON) return;
    int touches = Input::touchCount();
    if (touches == 1)
        Orbit();
    else if (touches >= 2)
        Pinch();
    // Lets Orbit notice a finger lifted from a pinch and start a new drag instead of jumping.
    lastTouches_ = touches;
}

void ScreenShotCamControl::Init() {
    if (mode == Mode::ON) return;
    Transform* around = target.get();
    if (!around)
        if (CamFollow* follow = GetComponent<CamFollow>()) around = follow->target.get();
    Vector3 pivot = around ? around->position() : transform()->position();
    if (!rotator) rotator = gameObject()->world()->CreateObject("rotator");
    rotator->transform()->SetPosition(pivot);
    rotator->transform()->SetRotation(Quaternion::identity());
    home_ = transform()->parent();
    transform()->SetParent(rotator->transform(), true);
    x = y = 0.0f;
    lastTouches_ = 0;
    mode = Mode::ON;
    // Saved before it is zeroed, since Disable puts it back. At scale 0 the follow in CamFollow
    // has a blend factor of 0 and does not pull the camera away.
    timeScaleBefore_ = Time::timeScale();
    Time::SetTimeScale(0.0f);
    SoundManager::SetMusicVolume(0.0f);
}

void ScreenShotCamControl::Disable() {
    if (mode == Mode::OFF) return;
    mode = Mode::OFF;
    transform()->SetParent(home_.get(), false);
    transform()->SetLocalRotation(Quaternion::identity());
    transform()->SetLocalPosition(kReleasePosition);
    if (GameObject* r = rotator.get()) gameObject()->world()->Destroy(r);
    rotator = nullptr;
    Time::SetTimeScale(timeScaleBefore_);
    SoundManager::SetMusicVolume(1.0f);
    if (Camera* c = camera_.get()) c->fieldOfView = 60.0f;
    if (CamFollow* follow = GetComponent<CamFollow>()) follow->ReturnToPose();
}

void ScreenShotCamControl::Orbit() {
    Transform* pivot = rotator ? rotator->transform() : nullptr;
    if (!pivot) return;
    const Touch t = Input::GetTouch(0);
    if (t.phase == TouchPhase::Began || lastTouches_ != 1) {
        x = y = 0.0f;
        dragStart_ = pivot->rotation();
        return;
    }
    if (t.phase != TouchPhase::Moved) return;
    x += Time::unscaledDeltaTime() * t.deltaPosition.x * xSpeed;
    y -= Time::unscaledDeltaTime() * t.deltaPosition.y * ySpeed;
    // Built from the rotation at the start of the drag plus the whole drag so far; the roll is
    // dropped to keep the horizon level. Unscaled time is needed as scaled time stands still: 10
    // pixels in 0.02 s give 25 degrees of yaw.
    Vector3 e = (dragStart_ * Quaternion::Euler(y, x, 0.0f)).eulerAngles();
    pivot->SetRotation(Quaternion::Euler(e.x, e.y, 0.0f));
}

void ScreenShotCamControl::Pinch() {
    Camera* c = camera_.get();
    if (!c) return;
    const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    float now = Vector2::Distance(a.position, b.position);
    float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    // Fingers spreading from 200 to 220 pixels take 60 degrees down to 50, which zooms in.
    c->fieldOfView = Mathf::Clamp(c->fieldOfView + (before - now) * 0.5f, kMinFov, kMaxFov);
}

}  // namespace bexo
