// Gamepads opened as they are plugged in and closed as they are pulled out; their buttons and stick then
// arrive as SDL events for InputMapper.
#pragma once

#include <SDL.h>

#include <vector>

namespace bexo {

class Gamepads {
public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Starts SDL's game controller support; without it the game simply has no gamepads.
    bool Start();
    /// Opens or closes a pad on SDL_CONTROLLERDEVICEADDED / REMOVED (SDL also sends ADDED at start for
    /// the pads already there); other events are ignored.
    void Handle(const SDL_Event& e);
    int count() const { return static_cast<int>(open_.size()); }

private:
    std::vector<SDL_GameController*> open_;
    bool started_ = false;
};

}  // namespace bexo
