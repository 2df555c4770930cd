// `bexo --autoplay` in a window: the autopilot plays there as it does headless, from the home screen's
// Play button into a run, and the screenshot shows the run.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>

#include "app/session.h"
#include "app/window/window_main.h"
#include "game/core/game_manager.h"
#include "game/track/level_manager.h"

using namespace bexo;

TEST(WindowAutoplay, TheAutopilotPlaysInTheWindowAndTheScreenshotShowsTheRun) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bexo_window_autoplay_test";
    std::filesystem::remove_all(dir);
    const std::string shot = (dir / "shot.png").string();
    Options o;
    o.dataDir = (dir / "data").string();
    o.autoplay = true;
    o.screenshot = shot;
    o.after = 14.0;  // the menus, the villain's scene and the count-down take about eight seconds
    SessionSource source(o);
    ASSERT_EQ(RunWindowed(o, source), kWindowClosed);
    ASSERT_NE(source.session(), nullptr);
    const GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    EXPECT_GE(gm->runsStarted, 1) << "the pilot pressed Play";
    EXPECT_TRUE(gm->state == GameState::Playing || gm->state == GameState::Boss ||
                gm->state == GameState::Dead || gm->state == GameState::AboutToPlay)
        << GameStateName(gm->state);
    ASSERT_NE(LevelManager::instance, nullptr);
    EXPECT_GT(LevelManager::instance->totalDistance, 10.0f) << "and rode off down the road";
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 1280);
    stbi_image_free(png);
    std::filesystem::remove_all(dir);
}
