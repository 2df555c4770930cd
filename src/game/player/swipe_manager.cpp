/*
 * Classifies the first finger that is off the interface as a tap or a directional swipe, one step
 * per frame during a live run. Began records a start point and time, and later Moved or Ended
 * phases are measured against them. The player's touch steering uses the same FirstPlayTouch()
 * test, so both ignore fingers on buttons.
 */
#include "game/player/swipe_manager.h"

#include "engine/ui/event_system.h"
#include "game/core/game_manager.h"

namespace bexo {

const char* SwipeTypeName(SwipeType t) {
    switch (t) {
        case SwipeType::NONE:
            return "NONE";
        case SwipeType::LEFT:
            return "LEFT";
        case SwipeType::RIGHT:
            return "RIGHT";
        case SwipeType::UP:
            return "UP";
        case SwipeType::DOWN:
            return "DOWN";
        case SwipeType::TAP:
            return "TAP";
    }
    return "?";
}

void SwipeManager::Awake() {
    Claim(this);
}
void SwipeManager::OnDestroy() {
    Release(this);
}
void SwipeManager::Start() {
    // A seventh of an inch in pixels: 60 at 420 dpi.
    minimumSwipeLength = Screen::dpi() / 7.0f;
}

// Returns an index for Input::GetTouch(), not a finger id, or -1 when there is none. Without an
// event system the first touch counts.
int SwipeManager::FirstPlayTouch() {
    const EventSystem* ui = EventSystem::Of(*World::current());
    for (int i = 0; i < Input::touchCount(); ++i)
        if (!ui || !ui->IsPointerOverUI(Input::GetTouch(i).fingerId)) return i;
    return -1;
}

void SwipeManager::Update() {
    GameState s = GameManager::State();
    if (s == GameState::Playing || s == GameState::Boss) Recognise();
}

void SwipeManager::Recognise() {
    const int first = FirstPlayTouch();
    if (first < 0) {
        swipeType = SwipeType::NONE;
        return;
    }
    if (swipeType == SwipeType::LEFT || swipeType == SwipeType::RIGHT || swipeType == SwipeType::UP ||
        swipeType == SwipeType::DOWN) {
        swipeType = SwipeType::NONE;  // a swipe is reported for exactly one frame
        return;
    }
    const Touch t = Input::GetTouch(first);
    float now = Time::time();
    switch (t.phase) {
        case TouchPhase::Began:
            touchStartPosition = t.position;
            touchStartTime = now;
            swipeType = SwipeType::TAP;
            break;
        case TouchPhase::Stationary:
            swipeType = SwipeType::TAP;
            break;
        case TouchPhase::Moved:
        case TouchPhase::Ended: {
            touchEndPosition = t.position;
            touchEndTime = now;
            currentSwipe = touchEndPosition - touchStartPosition;
            currentSwipeTime = touchEndTime - touchStartTime;
            // The start point is kept, so short movements add up over frames until they are long
            // enough.
            if (currentSwipe.magnitude() < minimumSwipeLength) {
                swipeType = SwipeType::NONE;
                break;
            }
            // A slow drag counts as a tap and restarts the measurement here, so a quick flick
            // later in the same touch can still be a swipe.
            if (currentSwipeTime > SWIPE_TIME) {
                swipeType = SwipeType::TAP;
                touchStartPosition = t.position;
                touchStartTime = now;
                break;
            }
            Vector2 n = currentSwipe / currentSwipe.magnitude();
            SwipeType classified = SwipeType::NONE;
            // Tested first, so it wins where the ranges overlap: (0.6, 0.8) is UP, while (0.8,
            // 0.6) is RIGHT.
            if (n.y > 0 && n.x > -0.7f && n.x < 0.7f)
                classified = SwipeType::UP;
            else if (n.x < 0 && n.y > -0.9f && n.y < 0.9f)
                classified = SwipeType::LEFT;
            else if (n.x > 0 && n.y > -0.9f && n.y < 0.9f)
                classified = SwipeType::RIGHT;
            if (classified != SwipeType::NONE) {
                swipeType = classified;
                // Starting again from here lets a finger that stays down make another swipe.
                touchStartPosition = t.position;
                touchStartTime = now;
            }
            break;
        }
        case TouchPhase::Canceled:
            break;
    }
}

}  // namespace bexo
