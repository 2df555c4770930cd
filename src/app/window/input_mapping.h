// Turns SDL events into the engine's input, as a phone would give it: the mouse is finger 0, the arrow
// keys, A/D and a gamepad's left stick tilt the device and press the drive buttons (the Left and Right
// arrow keys), Space, W and gamepad A jump (Space), Escape and gamepad B are the back key (Escape), the
// d-pad is the arrow keys (menus move by them), F9 is the developer's screenshot camera, and the window's
// focus is the app's focus. Typed text and backspace go to the interface's input fields.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <utility>

#include "engine/input/input.h"

namespace bexo {

class EventSystem;

class InputMapper {
public:
    /// The window's size in points and its drawable size in pixels. Mouse events come in points from the
    /// top left; touches go out in pixels from the bottom left, as the game expects.
    void SetWindow(int pointsWidth, int pointsHeight, int pixelsWidth, int pixelsHeight);

    /// Feeds one event into `input`. Needs no window or SDL subsystem: it reads the event and nothing
    /// else. Returns whether the event was one it maps.
    bool Apply(const SDL_Event& e, InputState& input);
    /// Feeds typed text and backspaces to `ui` (which may be null). Returns whether the event was one.
    static bool ApplyText(const SDL_Event& e, EventSystem* ui);

    /// The sideways tilt last given to the accelerometer, -1 (left) to 1 (right).
    float tilt() const { return tilt_; }

    /// Stick travel below this counts as resting.
    static constexpr float kDeadZone = 0.2f;

private:
    // Physical controls; a key the game reads is held while any control mapped to it is.
    enum Source : uint8_t {
        ArrowLeft,
        ArrowRight,
        ArrowUp,
        ArrowDown,
        KeyA,
        KeyD,
        KeyW,
        KeyS,
        KeyP,
        KeySpace,
        KeyEscape,
        KeyBack,
        KeyReturn,
        KeyTab,
        KeyF9,
        PadA,
        PadB,
        PadLeft,
        PadRight,
        PadUp,
        PadDown,
        StickLeft,
        StickRight,
        SourceCount
    };
    void Press(Source s, InputState& in);
    void Release(Source s, InputState& in);
    void ReleaseAll(InputState& in);
    void UpdateTilt(InputState& in);
    Vector2 ToPixels(int x, int y) const;
    static int KeySource(SDL_Keycode k);
    static std::pair<KeyCode, KeyCode> KeysOf(Source s);

    std::array<uint32_t, static_cast<size_t>(KeyCode::Count)> heldBy_{};  // bit per Source
    uint32_t sources_ = 0;
    float stickX_ = 0.0f;
    float tilt_ = 0.0f;
    bool mouseDown_ = false;
    bool tiltSent_ = false;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    int pixelsHeight_ = 720;
};

}  // namespace bexo
