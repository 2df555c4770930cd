// One launch of the game: the data folder and settings, the world with the game scene, and its frames.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "engine/scene/world.h"

namespace bexo {

class SettingsStore;

class GameSession {
public:
    /// Prepares the data folder and settings and builds the scene; null with a one-line error when the game
    /// cannot go on (a data folder that cannot be written, a settings database held by another program).
    static std::unique_ptr<GameSession> Create(const Options& options, bool withAudioDevice,
                                               std::string* error);
    /// As Create, with the world left empty for the caller to build the game scene in (the loader does,
    /// a part per frame).
    static std::unique_ptr<GameSession> Open(const Options& options, bool withAudioDevice,
                                             std::string* error);
    ~GameSession();
    /// Once the game scene is built: puts the developer's --outfit (if any) on the hero.
    void SceneBuilt();

    World& world() { return *world_; }
    /// One frame of `realSeconds`; also keeps the settings flushed.
    void Frame(double realSeconds);
    double realTime() const { return realTime_; }

private:
    GameSession() = default;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<World> world_;
    double realTime_ = 0.0;
    std::string outfit_;  // the developer's --outfit, empty for none
};

}  // namespace bexo
