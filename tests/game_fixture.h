// A fresh game scene on an in-memory settings store and silent audio, stepped at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/autopilot.h"
#include "content/main_scene.h"
#include "engine/audio/audio.h"
#include "engine/storage/settings_store.h"
#include "game/core/game_manager.h"
#include "game/core/pool_ledger.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"

namespace bexo::testing {

/// One failure per pool kind, with its counts, for a ledger found out of balance at `frame`.
inline void ReportUnbalanced(const PoolLedger& ledger, int frame) {
    for (int k = 0; k < kObjectTypeCount; ++k) {
        PoolLedger::Counts c = ledger.Count(static_cast<ObjectType>(k));
        ADD_FAILURE() << ObjectTypeName(static_cast<ObjectType>(k)) << ": " << c.in << " in, " << c.out
                      << " out, " << c.lost << " lost of " << c.total << " at frame " << frame;
    }
}

class GameFixture : public ::testing::Test {
protected:
    std::unique_ptr<SettingsStore> prefs = SettingsStore::InMemory();
    std::unique_ptr<World> world;

    void SetUp() override {
        PlayerPrefs::Bind(prefs.get());
        Audio::Init(AudioBackendKind::Null);
        Debug::SetQuiet(true);
        world = std::make_unique<World>();
        content::BuildMainScene(*world);
        Frames(2);  // the menus are entered in the first frames
    }
    void TearDown() override {
        world.reset();
        PlayerPrefs::Bind(nullptr);
        Debug::SetQuiet(false);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Step(1.0 / 60.0);
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }

    GameManager& gm() { return *GameManager::instance; }
    LevelManager& level() { return *LevelManager::instance; }
    PlayerControl& hero() { return *PlayerControl::instance; }
    GameState state() { return GameManager::State(); }

    /// A key pressed for one frame and let go.
    void Key(KeyCode k) {
        world->input.KeyDown(k);
        Frames(1);
        world->input.KeyUp(k);
        Frames(1);
    }

    /// One frame of a soak: the pilot acts and the world steps, counted in `frames`. False, with a failure
    /// for each kind of pool, once `ledger` is out of balance.
    bool SoakFrame(Autopilot& pilot, const PoolLedger& ledger, int& frames) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
        ++frames;
        if (ledger.Balanced()) return true;
        ReportUnbalanced(ledger, frames);
        return false;
    }

    /// From the home screen into a live run, as the Play button does, skipping the villain's scene.
    void StartRun() {
        gm().OnStartGame1();
        Seconds(4.5);
    }
};

/// How many runs a soak plays: `fallback`, or the number BEXO_SOAK_RUNS asks for.
inline int SoakRuns(int fallback) {
    if (const char* env = std::getenv("BEXO_SOAK_RUNS")) return std::clamp(std::atoi(env), 1, 100000);
    return fallback;
}

/// Counts of an event's firings since the counter was made.
struct Fired {
    const Event<>& e;
    uint64_t base;
    explicit Fired(const Event<>& ev) : e(ev), base(ev.fired()) {}
    uint64_t operator()() const { return e.fired() - base; }
};

}  // namespace bexo::testing
