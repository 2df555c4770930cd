/*
 * Tracks which physical controls are down and derives from them the key, touch and tilt changes
 * sent to an InputState. Apply sorts an SDL event: mouse events become touch calls, while keys,
 * pad buttons and the stick go through Press and Release and then UpdateTilt. The masks sources_
 * and heldBy_ change together, so a game key shared by several controls goes up when the last of
 * them lets go. SetWindow must run again after a size change, since touch positions use the scale
 * and height it stores. ApplyText keeps no state; RunWindow calls it before Apply on the same
 * event.
 */
#include "app/window/input_mapping.h"

#include <cmath>
#include <utility>

#include "engine/ui/event_system.h"

namespace bexo {

namespace {
// A stick pushed this far presses the drive button; it lets go a little nearer the middle, so a
// thumb resting on the threshold does not chatter.
constexpr float kStickPress = 0.5f;
// Both limits are compared with the stick value after the dead zone is taken out: 0.5 is a raw
// travel of 0.6, and 0.35 one of 0.48.
constexpr float kStickRelease = 0.35f;
}  // namespace

// With 1280x720 points on 2560x1440 pixels both scales are 2. A size of zero points gives scale 1
// instead of a division by zero.
void InputMapper::SetWindow(int pointsWidth, int pointsHeight, int pixelsWidth, int pixelsHeight) {
    scaleX_ = pointsWidth > 0 ? static_cast<float>(pixelsWidth) / static_cast<float>(pointsWidth) : 1.0f;
    scaleY_ = pointsHeight > 0 ? static_cast<float>(pixelsHeight) / static_cast<float>(pointsHeight) : 1.0f;
    pixelsHeight_ = pixelsHeight;
}

Vector2 InputMapper::ToPixels(int x, int y) const {
    // Only y is flipped, against the pixel height: at scale 2 and height 1440, point (100, 50)
    // becomes (200, 1340).
    return {static_cast<float>(x) * scaleX_,
            static_cast<float>(pixelsHeight_) - static_cast<float>(y) * scaleY_};
}

// The keys the game reads for a control: the key itself, and the phone button it stands for.
std::pair<KeyCode, KeyCode> InputMapper::KeysOf(Source s) {
    switch (s) {
        case ArrowLeft:
            return {KeyCode::LeftArrow, KeyCode::None};
        case ArrowRight:
            return {KeyCode::RightArrow, KeyCode::None};
        case ArrowUp:
            return {KeyCode::UpArrow, KeyCode::None};
        case ArrowDown:
            return {KeyCode::DownArrow, KeyCode::None};
        // A and D also hold an arrow key, so they drive as well as give their own letter; W adds
        // Space in the same way.
        case KeyA:
            return {KeyCode::A, KeyCode::LeftArrow};
        case KeyD:
            return {KeyCode::D, KeyCode::RightArrow};
        case KeyW:
            return {KeyCode::W, KeyCode::Space};
        case KeyS:
            return {KeyCode::S, KeyCode::None};
        case KeyP:
            return {KeyCode::P, KeyCode::None};
        case KeySpace:
            return {KeyCode::Space, KeyCode::None};
        case KeyEscape:
        case KeyBack:
            return {KeyCode::Escape, KeyCode::None};
        case KeyReturn:
            return {KeyCode::Return, KeyCode::None};
        case KeyTab:
            return {KeyCode::Tab, KeyCode::None};
        case KeyF9:
            return {KeyCode::F9, KeyCode::None};
        case PadA:
            return {KeyCode::JoystickButton0, KeyCode::Space};
        case PadB:
            return {KeyCode::JoystickButton1, KeyCode::Escape};
        case PadLeft:
        case StickLeft:
            return {KeyCode::LeftArrow, KeyCode::None};
        case PadRight:
        case StickRight:
            return {KeyCode::RightArrow, KeyCode::None};
        case PadUp:
            return {KeyCode::UpArrow, KeyCode::None};
        case PadDown:
            return {KeyCode::DownArrow, KeyCode::None};
        // Not a control, only the count; listed so that the switch covers the whole enum.
        case SourceCount:
            break;
    }
    return {KeyCode::None, KeyCode::None};
}

int InputMapper::KeySource(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return ArrowLeft;
        case SDLK_RIGHT:
            return ArrowRight;
        case SDLK_UP:
            return ArrowUp;
        case SDLK_DOWN:
            return ArrowDown;
        case SDLK_a:
            return KeyA;
        case SDLK_d:
            return KeyD;
        case SDLK_w:
            return KeyW;
        case SDLK_s:
            return KeyS;
        case SDLK_p:
            return KeyP;
        case SDLK_SPACE:
            return KeySpace;
        case SDLK_ESCAPE:
            return KeyEscape;
        case SDLK_AC_BACK:
            return KeyBack;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyReturn;
        case SDLK_TAB:
            return KeyTab;
        case SDLK_F9:
            return KeyF9;
        default:
            // No Source has a negative value, so Apply can tell an unmapped key by its sign.
            return -1;
    }
}

// A control already down is ignored, so a repeated press sends nothing. The mask has room for
// this: the 23 sources fit in 32 bits.
void InputMapper::Press(Source s, InputState& in) {
    uint32_t bit = 1u << s;
    if (sources_ & bit) return;
    sources_ |= bit;
    auto [first, second] = KeysOf(s);
    for (KeyCode k : {first, second}) {
        if (k == KeyCode::None) continue;
        uint32_t& held = heldBy_[static_cast<size_t>(k)];
        // KeyDown goes out only for the first holder. Hold A (bit 4), then the left arrow (bit 0):
        // LeftArrow's mask goes 0x10, 0x11 with one KeyDown, and letting go of A leaves 0x01, so
        // the key stays down.
        if (held == 0) in.KeyDown(k);
        held |= bit;
    }
}

void InputMapper::Release(Source s, InputState& in) {
    uint32_t bit = 1u << s;
    // Callers may release a control that is not down, as the stick code does on nearly every
    // movement; without this return each such call would send another KeyUp.
    if (!(sources_ & bit)) return;
    sources_ &= ~bit;
    auto [first, second] = KeysOf(s);
    for (KeyCode k : {first, second}) {
        if (k == KeyCode::None) continue;
        uint32_t& held = heldBy_[static_cast<size_t>(k)];
        held &= ~bit;
        if (held == 0) in.KeyUp(k);
    }
}

// Leaves the tilt as last sent, so the caller has to follow with UpdateTilt.
void InputMapper::ReleaseAll(InputState& in) {
    for (int s = 0; s < SourceCount; ++s)
        Release(static_cast<Source>(s), in);
    stickX_ = 0.0f;
}

void InputMapper::UpdateTilt(InputState& in) {
    auto held = [this](Source s) { return (sources_ & (1u << s)) != 0; };
    // Left and right together cancel to 0. StickLeft and StickRight are left out because stickX_
    // already carries the stick's share, in proportion to its travel.
    float digital = (held(ArrowRight) || held(KeyD) || held(PadRight) ? 1.0f : 0.0f) -
                    (held(ArrowLeft) || held(KeyA) || held(PadLeft) ? 1.0f : 0.0f);
    float t = Mathf::Clamp(digital + stickX_, -1.0f, 1.0f);
    // tiltSent_ lets the very first reading through even when it is 0 and so equal to the initial
    // tilt_.
    if (t == tilt_ && tiltSent_) return;
    tilt_ = t;
    tiltSent_ = true;
    // A phone lying face up and rolled sideways: gravity keeps its length.
    in.SetAcceleration({t, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - t * t))});
}

bool InputMapper::ApplyText(const SDL_Event& e, EventSystem* ui) {
    if (e.type == SDL_TEXTINPUT) {
        // With no interface the event still counts as text, and the result is true.
        if (ui) ui->TypeText(e.text.text);
        return true;
    }
    // Held down, backspace repeats, as it does in any text box.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) {
        if (ui) ui->TypeText("\b");
        return true;
    }
    return false;
}

bool InputMapper::Apply(const SDL_Event& e, InputState& in) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            // A second press without a release between them does not start finger 0 again.
            if (!mouseDown_) in.TouchDown(0, ToPixels(e.button.x, e.button.y));
            mouseDown_ = true;
            return true;
        case SDL_MOUSEMOTION:
            // Movement with the button up is hovering, which a touch screen has no counterpart
            // for.
            if (!mouseDown_) return false;
            in.TouchMove(0, ToPixels(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release can arrive with no touch open, for instance after a focus loss has
            // cancelled it.
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
            in.TouchUp(0, ToPixels(e.button.x, e.button.y));
            mouseDown_ = false;
            return true;

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int s = KeySource(e.key.keysym.sym);
            if (s < 0) return false;
            // The auto-repeat of a mapped key is reported as handled but changes nothing.
            if (e.key.repeat) return true;
            if (e.type == SDL_KEYDOWN)
                Press(static_cast<Source>(s), in);
            else
                Release(static_cast<Source>(s), in);
            UpdateTilt(in);
            return true;
        }

        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return false;
            // The axis runs from -32768 to 32767, so full left comes out just past -1 and needs
            // the clamp.
            float v = Mathf::Clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            float mag = std::fabs(v);
            // Rescales what lies beyond the dead zone to start at 0, so the tilt does not jump at
            // its edge: raw 0.2 gives 0, 0.6 gives 0.5 and 1 gives 1.
            stickX_ = mag < kDeadZone ? 0.0f : Mathf::Sign(v) * (mag - kDeadZone) / (1.0f - kDeadZone);
            // Between the release and press limits neither call runs, and the key keeps its state:
            // at 0.4 a held StickRight stays held and a released one stays released.
            if (stickX_ <= -kStickPress) Press(StickLeft, in);
            if (stickX_ > -kStickRelease) Release(StickLeft, in);
            if (stickX_ >= kStickPress) Press(StickRight, in);
            if (stickX_ < kStickRelease) Release(StickRight, in);
            UpdateTilt(in);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Source s;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    s = PadA;
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    s = PadB;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    s = PadLeft;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    s = PadRight;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    s = PadUp;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    s = PadDown;
                    break;
                default:
                    return false;
            }
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
                Press(s, in);
            else
                Release(s, in);
            UpdateTilt(in);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            // A pad pulled out mid-press sends no release of its own.
            for (Source s : {PadA, PadB, PadLeft, PadRight, PadUp, PadDown, StickLeft, StickRight})
                Release(s, in);
            // Release clears only the buttons; the stick's last value would otherwise go on
            // tilting the device.
            stickX_ = 0.0f;
            UpdateTilt(in);
            return true;

        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Whatever is held while the app is away would stay held for ever: its release goes
                // to another window.
                if (mouseDown_) in.CancelTouches();
                mouseDown_ = false;
                // Must come before UpdateTilt, which works out the level reading from the cleared
                // controls and stick.
                ReleaseAll(in);
                UpdateTilt(in);
                in.SetFocus(false);
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                // Nothing held before the loss is restored; controls count as up until a new event
                // presses them.
                in.SetFocus(true);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace bexo
