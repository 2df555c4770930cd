/*
 * Turns touch, key and focus changes fed between frames into a picture that holds still for a
 * whole frame. Touch and key calls only queue events; BeginFrame, run once per frame before the
 * game reads, replays them in order over the touch list and key flags. An event can be held over
 * to the next frame when applying it would hide a state the game has not seen yet. Screen size and
 * density bypass the queue and change at once. The static Input and Screen calls read this state
 * from the current world.
 */
#include "engine/input/input.h"

#include "engine/scene/world.h"

namespace bexo {

// Keeps events in call order. Once 64 are waiting, further ones are dropped until BeginFrame
// empties the queue.
void InputState::Push(const Event& e) {
    if (pendingCount_ < static_cast<int>(pending_.size())) pending_[static_cast<size_t>(pendingCount_++)] = e;
}

void InputState::TouchDown(int finger, Vector2 pos) {
    Push({Event::Down, finger, pos, KeyCode::None});
}
void InputState::TouchMove(int finger, Vector2 pos) {
    Push({Event::Move, finger, pos, KeyCode::None});
}
void InputState::TouchUp(int finger, Vector2 pos) {
    Push({Event::Up, finger, pos, KeyCode::None});
}
void InputState::CancelTouches() {
    Push({Event::Cancel, 0, {}, KeyCode::None});
}
void InputState::KeyDown(KeyCode k) {
    Push({Event::Key, 0, {}, k});
}
void InputState::KeyUp(KeyCode k) {
    Push({Event::KeyRelease, 0, {}, k});
}

void InputState::SetScreen(int width, int height, float dpi) {
    width_ = width;
    height_ = height;
    dpi_ = dpi;
}

// Gives the index in the touch list, or -1. An ended or cancelled touch is still found until the
// next BeginFrame removes it.
int InputState::Find(int finger) const {
    for (int i = 0; i < touchCount_; ++i)
        if (touches_[static_cast<size_t>(i)].fingerId == finger) return i;
    return -1;
}

void InputState::BeginFrame() {
    // Touches that ended last frame are gone; the rest stand still until an event says otherwise.
    int n = 0;
    // Compacts in place: n never passes i, so no touch is overwritten before it is read. Order is
    // kept, but a touch slides to a lower index when one before it goes, so match touches between
    // frames by fingerId.
    for (int i = 0; i < touchCount_; ++i) {
        Touch t = touches_[static_cast<size_t>(i)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        touches_[static_cast<size_t>(n++)] = t;
    }
    touchCount_ = n;
    down_.fill(false);
    up_.fill(false);
    // A focus change shows for one frame; of several SetFocus calls between frames the last one
    // counts.
    focusChange_ = pendingFocus_;
    pendingFocus_ = -1;

    // Events held back from last frame go first, so a touch that began and ended between two frames is
    // seen as Began in one frame and Ended in the next.
    std::array<Event, 128> todo{};
    int count = 0;
    for (int i = 0; i < deferredCount_; ++i)
        todo[static_cast<size_t>(count++)] = deferred_[static_cast<size_t>(i)];
    for (int i = 0; i < pendingCount_; ++i)
        todo[static_cast<size_t>(count++)] = pending_[static_cast<size_t>(i)];
    deferredCount_ = pendingCount_ = 0;

    for (int i = 0; i < count; ++i) {
        const Event& e = todo[static_cast<size_t>(i)];
        auto defer = [&] {
            if (deferredCount_ < static_cast<int>(deferred_.size()))
                deferred_[static_cast<size_t>(deferredCount_++)] = e;
        };
        switch (e.kind) {
            case Event::Down: {
                int at = Find(e.finger);
                // The finger's previous touch is still listed, so the new one waits until that one
                // is gone. This keeps a finger from being listed twice.
                if (at >= 0) {
                    defer();
                    break;
                }
                // With ten touches listed a new one is ignored, and its later moves and lifts do
                // nothing because Find returns -1.
                if (touchCount_ >= kMaxTouches) break;
                touches_[static_cast<size_t>(touchCount_++)] = {e.finger, e.pos, {}, TouchPhase::Began};
                break;
            }
            case Event::Move: {
                int at = Find(e.finger);
                if (at < 0) break;
                Touch& t = touches_[static_cast<size_t>(at)];
                if (t.phase == TouchPhase::Ended) {
                    defer();
                    break;
                }
                // Several moves in one frame add up: x going from 10 to 14 to 20 gives 4 + 6 = 10.
                // The position is updated second because the delta is measured from the old one.
                t.deltaPosition += e.pos - t.position;
                t.position = e.pos;
                // A touch that began this frame stays Began even if it moves, or the game would
                // miss its start.
                if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
                break;
            }
            case Event::Up: {
                int at = Find(e.finger);
                if (at < 0) break;
                Touch& t = touches_[static_cast<size_t>(at)];
                if (t.phase == TouchPhase::Began) {
                    defer();
                    break;
                }
                t.deltaPosition += e.pos - t.position;
                t.position = e.pos;
                t.phase = TouchPhase::Ended;
                break;
            }
            case Event::Cancel:
                for (int k = 0; k < touchCount_; ++k)
                    touches_[static_cast<size_t>(k)].phase = TouchPhase::Canceled;
                break;
            case Event::Key:
                if (held_[Index(e.key)] && up_[Index(e.key)]) {
                    defer();
                    break;
                }
                // Repeated presses of a held key leave down_ alone, so GetKeyDown marks the press
                // and not the holding.
                if (!held_[Index(e.key)]) down_[Index(e.key)] = true;
                held_[Index(e.key)] = true;
                break;
            case Event::KeyRelease:
                if (down_[Index(e.key)]) {
                    defer();  // pressed and released between two frames: let the press be seen first
                    break;
                }
                if (held_[Index(e.key)]) up_[Index(e.key)] = true;
                held_[Index(e.key)] = false;
                break;
        }
    }
}

// Looked up on each call, so answers follow whichever world is current; one must be current before
// the calls below are used.
static const InputState& In() {
    return World::current()->input;
}
int Input::touchCount() {
    return In().touchCount();
}
Touch Input::GetTouch(int i) {
    return In().GetTouch(i);
}
Vector3 Input::acceleration() {
    return In().acceleration();
}
bool Input::GetKey(KeyCode k) {
    return In().GetKey(k);
}
bool Input::GetKeyDown(KeyCode k) {
    return In().GetKeyDown(k);
}
bool Input::GetKeyUp(KeyCode k) {
    return In().GetKeyUp(k);
}
int Screen::width() {
    return In().width();
}
int Screen::height() {
    return In().height();
}
float Screen::dpi() {
    return In().dpi();
}

}  // namespace bexo
