// The game in a window: SDL2 and OpenGL, 60 frames a second without vsync, input from mouse, keyboard
// and gamepads, the frame-rate read-out (--fps) and the screenshot run (--screenshot FILE --after S).
#pragma once

#include <memory>
#include <string>

#include "app/options.h"

namespace bexo {

class World;
class GameSession;
namespace content {
class LevelAutoload;
}

/// What RunWindowed returns.
constexpr int kWindowClosed = 0;            // the player closed the window, or the screenshot was written
constexpr int kSourceFailed = 1;            // the game could not be made ready (its data folder, say)
constexpr int kWindowScreenshotFailed = 2;  // the screenshot file could not be written
constexpr int kNoWindow = 3;                // no display, window or GL 3.3 / ES 3.0: run headless instead

/// What the window drives: a world, and the step of one frame of it.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    /// Called once the window and its renderer are up, before the first world(); false with `error`
    /// set when the game cannot go on.
    virtual bool Begin(std::string* /*error*/) { return true; }
    /// The world on screen: the loader's while the game loads, then the game's.
    virtual World& world() = 0;
    virtual void Frame(double realSeconds) = 0;
    /// The game scene is still being built behind the loader.
    virtual bool loading() const { return false; }
    /// Keeps the autopilot of a piloted source from acting (the measuring run's menu phase).
    virtual void HoldAutopilot(bool /*held*/) {}
};

/// The game session as the window's frame source. It is made in Begin(), once the window is up, so a
/// launch that finds no window never opens the data folder. The window shows the loader scene first,
/// while the game scene is built behind it a part per frame, and the game from the frame after the last
/// part.
class SessionSource final : public FrameSource {
public:
    explicit SessionSource(const Options& options);
    ~SessionSource() override;
    bool Begin(std::string* error) override;
    World& world() override;
    void Frame(double realSeconds) override;
    bool loading() const override { return loader_ != nullptr; }
    /// The session after Begin() made it; null before, or when it failed.
    GameSession* session() { return session_.get(); }

private:
    const Options& options_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<World> loader_;  // the loader scene, until the game scene is complete
    content::LevelAutoload* autoload_ = nullptr;
};

/// Runs the session in a window until the player closes it (or, with options.screenshot, until
/// options.after seconds have been shown and the frame is saved); with options.autoplay or
/// options.measure the autopilot plays. Prints a one-line message for everything it returns other
/// than kWindowClosed. Without a display it returns kNoWindow at once, unless a screenshot is asked
/// for or SDL_VIDEODRIVER names the offscreen driver.
int RunWindowed(const Options& options, SessionSource& source);
int RunWindow(const Options& options, FrameSource& source);

}  // namespace bexo
