// What the player does: touches with phases, the accelerometer, keys (the back key among them) and the
// screen's size and density. Fed by the window, or by a script in tests and in the headless autopilot;
// read by the game through Input and Screen.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/math.h"

namespace bexo {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// Keys the game reads. Escape is the device's back key.
enum class KeyCode : uint8_t {
    None,
    Escape,
    Space,
    Return,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    D,
    W,
    S,
    P,
    Tab,
    JoystickButton0,  // gamepad A
    JoystickButton1,  // gamepad B
    F9,               // developer key: the screenshot camera
    Count
};

class InputState {
public:
    static constexpr int kMaxTouches = 10;

    // Feeding: calls between frames take effect at the start of the next frame.
    void TouchDown(int finger, Vector2 pos);
    void TouchMove(int finger, Vector2 pos);
    void TouchUp(int finger, Vector2 pos);
    void CancelTouches();
    void KeyDown(KeyCode k);
    void KeyUp(KeyCode k);
    void SetAcceleration(Vector3 a) { acceleration_ = a; }
    void SetScreen(int width, int height, float dpi);
    void SetFocus(bool focused) { pendingFocus_ = focused ? 1 : 0; }

    /// Applies what was fed since the last frame: phases advance, keys pressed this frame read as down.
    void BeginFrame();

    int touchCount() const { return touchCount_; }
    const Touch& GetTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    Vector3 acceleration() const { return acceleration_; }
    bool GetKey(KeyCode k) const { return held_[Index(k)]; }
    bool GetKeyDown(KeyCode k) const { return down_[Index(k)]; }
    bool GetKeyUp(KeyCode k) const { return up_[Index(k)]; }
    int width() const { return width_; }
    int height() const { return height_; }
    float dpi() const { return dpi_; }
    /// -1: no change this frame; 0: focus lost; 1: focus gained.
    int focusChange() const { return focusChange_; }

private:
    static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
    struct Event {
        enum Kind : uint8_t { Down, Move, Up, Cancel, Key, KeyRelease } kind;
        int finger;
        Vector2 pos;
        KeyCode key;
    };
    int Find(int finger) const;

    std::array<Touch, kMaxTouches> touches_{};
    int touchCount_ = 0;
    std::array<Event, 64> pending_{};
    int pendingCount_ = 0;
    std::array<Event, 64> deferred_{};
    int deferredCount_ = 0;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> held_{}, down_{}, up_{};
    Vector3 acceleration_;
    int width_ = 1280, height_ = 720;
    float dpi_ = 160.0f;
    int pendingFocus_ = -1, focusChange_ = -1;
    void Push(const Event& e);
};

/// The game's view of the current world's input.
struct Input {
    static int touchCount();
    static Touch GetTouch(int i);
    static Vector3 acceleration();
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
};

struct Screen {
    static int width();
    static int height();
    static float dpi();
};

}  // namespace bexo
