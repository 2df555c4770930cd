// The game in a window: SDL2 and OpenGL, 60 frames a second without vsync, input from mouse, keyboard
// and gamepads, the frame-rate read-out (--fps) and the screenshot run (--screenshot FILE --after S).
#pragma once

#include "app/options.h"

namespace bexo {

class World;
class GameSession;

/// What RunWindowed returns.
constexpr int kWindowClosed = 0;            // the player closed the window, or the screenshot was written
constexpr int kWindowScreenshotFailed = 2;  // the screenshot file could not be written
constexpr int kNoWindow = 3;                // no display, window or GL 3.3 / ES 3.0: run headless instead

/// What the window drives: a world, and the step of one frame of it.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual World& world() = 0;
    virtual void Frame(double realSeconds) = 0;
};

/// Runs the session in a window until the player closes it (or, with options.screenshot, until
/// options.after seconds have been shown and the frame is saved). Prints a one-line message for
/// everything it returns other than kWindowClosed. Without a display it returns kNoWindow at once,
/// unless a screenshot is asked for or SDL_VIDEODRIVER names the offscreen driver.
int RunWindowed(const Options& options, GameSession& session);
int RunWindow(const Options& options, FrameSource& source);

}  // namespace bexo
