// The store's customise screen in a window: opened from the store by its button, a craft picked with the
// arrow, and the screenshot shows the screen with the hero wearing the pick behind it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/window/window_main.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/core/game_manager.h"
#include "game/ui/menu_system.h"

using namespace bexo;

namespace {

/// The game in the window, with a player who opens the store, then the customise screen, switches to the
/// crafts and presses the next arrow once.
class CustomiseSource final : public FrameSource {
public:
    explicit CustomiseSource(const Options& o) : inner_(o) {}
    bool Begin(std::string* error) override { return inner_.Begin(error); }
    World& world() override { return inner_.world(); }
    bool loading() const override { return inner_.loading(); }
    void Frame(double realSeconds) override {
        inner_.Frame(realSeconds);
        if (inner_.loading()) return;
        const double before = seconds_;
        seconds_ += realSeconds;
        auto at = [&](double s) { return before < s && seconds_ >= s; };
        GameManager* gm = GameManager::instance;
        Transform* canvas = gm && gm->canvasGo ? gm->canvasGo->transform() : nullptr;
        if (!canvas) return;
        auto press = [&](const char* path) {
            if (Transform* t = canvas->Find(path))
                if (auto* s = t->gameObject()->GetComponent<Selectable>()) s->OnPointerClick();
        };
        if (at(1.5)) gm->OnShowStorePressed();
        if (at(3.0)) press("StoreMenu/ButtonCustomise");
        if (at(4.0)) press("CustomiseMenu/Card/ToggleSpaceCraft");
        if (at(4.5)) press("CustomiseMenu/Card/Crafts/ButtonItemNext");
        if (at(5.5)) {
            MenuSystem* ms = MenuSystem::instance;
            onCustomise = ms && ms->IsCurrent(ms->Find("CustomiseMenu"));
        }
    }
    bool onCustomise = false;

private:
    SessionSource inner_;
    double seconds_ = 0.0;
};

}  // namespace

TEST(WindowCustomise, TheCustomiseScreenShowsOverTheHeroWearingThePick) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bexo_window_customise_test";
    std::filesystem::remove_all(dir);
    // BEXO_SHOT_DIR keeps the picture for a look at it.
    const char* keep = std::getenv("BEXO_SHOT_DIR");
    const std::string shot = ((keep ? std::filesystem::path(keep) : dir) / "customise.png").string();
    Options o;
    o.dataDir = (dir / "data").string();
    o.screenshot = shot;
    o.after = 14.0;  // the game is on screen a few seconds after the window
    CustomiseSource source(o);
    ASSERT_EQ(RunWindow(o, source), kWindowClosed);
    EXPECT_TRUE(source.onCustomise);
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedCraftIndex", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("LastVehicleIndex", -1), 4);
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 1280);
    stbi_image_free(png);
    std::filesystem::remove_all(dir);
}
