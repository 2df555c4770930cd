// The game in a window starts in the loader: its first frame is the loader's bar over the dark
// background, drawn while the game scene is still being built.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>

#include "app/session.h"
#include "app/window/window_main.h"

using namespace bexo;

TEST(WindowLoader, TheFirstFrameIsTheLoaderAndTheGameLoadsBehindIt) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bexo_window_loader_test";
    std::filesystem::remove_all(dir);
    const std::string shot = (dir / "first.png").string();
    std::filesystem::create_directories(dir);
    Options o;
    o.dataDir = (dir / "data").string();
    o.screenshot = shot;
    o.after = 0.0;  // the very first frame
    SessionSource source(o);
    ASSERT_EQ(RunWindowed(o, source), kWindowClosed);
    EXPECT_TRUE(source.loading()) << "the first frame comes before the game scene is complete";
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(w, 1280);
    auto at = [&](int x, int y) {
        const unsigned char* p =
            png + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> ink{0x14, 0x1b, 0x36};
    for (auto [x, y] : {std::pair{5, 5}, std::pair{1275, 715}, std::pair{640, 700}}) {
        const auto px = at(x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px[static_cast<size_t>(c)], ink[static_cast<size_t>(c)], 2) << x << "," << y;
    }
    // The bar's track, a little lighter than the background, below the middle.
    const auto track = at(640 + 200, 360 + 90);
    EXPECT_GT(track[0] + track[1] + track[2], ink[0] + ink[1] + ink[2] + 20);
    stbi_image_free(png);
    std::filesystem::remove_all(dir);
}
