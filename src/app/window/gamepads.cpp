/*
 * Keeps open_ in step with the pads SDL reports. Start must succeed before Handle does anything;
 * Handle then adds a controller on each arrival and drops it on removal, matching pads by instance
 * id.
 */
#include "app/window/gamepads.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace bexo {

Gamepads::~Gamepads() {
    // Pads are closed before the subsystem quits, while their handles are still valid.
    for (SDL_GameController* c : open_)
        SDL_GameControllerClose(c);
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Start() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    open_.reserve(4);
    return started_;
}

void Gamepads::Handle(const SDL_Event& e) {
    if (!started_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // On arrival this is a device index, which can shift as devices come and go; on removal
        // the same field holds the lasting instance id.
        int index = e.cdevice.which;
        // Opening a device that is no game controller fails with a misleading "no mapping" error.
        if (!SDL_IsGameController(index)) return;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // A pad announced twice must not be opened and listed twice.
        for (SDL_GameController* c : open_)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
        if (SDL_GameController* c = SDL_GameControllerOpen(index)) {
            open_.push_back(c);
            const char* name = SDL_GameControllerName(c);
            Debug::Log(std::string("gamepad connected: ") + (name ? name : "unnamed"));
        }
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_JoystickID id = e.cdevice.which;
        auto it = std::find_if(open_.begin(), open_.end(), [id](SDL_GameController* c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
        });
        if (it == open_.end()) return;
        SDL_GameControllerClose(*it);
        open_.erase(it);
        Debug::Log("gamepad disconnected");
    }
}

}  // namespace bexo
