// The loader scene the window starts in: it shows its bar from the first frame, builds the game scene
// behind it a part per frame with the bar and the percentage following, and the scene it finishes is the
// one built all at once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/loader_scene.h"
#include "content/main_scene.h"
#include "engine/audio/audio.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/core/game_manager.h"

using namespace bexo;

namespace {

// Walks depth first, a parent before its children and children by index, so two lists are equal
// only when names, nesting and sibling order all agree. Components and their values are not
// compared.
void Paths(const Transform* t, const std::string& parent, std::vector<std::string>& out) {
    const std::string path = parent + "/" + t->gameObject()->name;
    out.push_back(path);
    for (int i = 0; i < t->childCount(); ++i)
        Paths(t->GetChild(i), path, out);
}

// Roots start with an empty parent, so a root named Canvas is listed as "/Canvas".
std::vector<std::string> Paths(const World& w) {
    std::vector<std::string> out;
    for (const Transform* root : w.roots())
        Paths(root, "", out);
    return out;
}

struct LoaderTest : ::testing::Test {
    std::unique_ptr<SettingsStore> prefs = SettingsStore::InMemory();
    void SetUp() override {
        // The store is bound before a test builds a scene and unbound in TearDown, while the
        // fixture still owns it, so PlayerPrefs is not left pointing at a destroyed store.
        PlayerPrefs::Bind(prefs.get());
        Audio::Init(AudioBackendKind::Null);
        Debug::SetQuiet(true);
    }
    void TearDown() override {
        PlayerPrefs::Bind(nullptr);
        Debug::SetQuiet(false);
    }
};

}  // namespace

TEST_F(LoaderTest, TheSceneBuiltInPartsIsTheSceneBuiltAtOnce) {
    std::vector<std::string> whole, parts;
    {
        World w;
        content::BuildMainScene(w);
        whole = Paths(w);
    }
    {
        // The first world is gone by now: each build has its own block because statics such as
        // GameManager::instance are shared by all worlds.
        World w;
        content::MainSceneBuild build(w);
        int steps = 0;
        float last = build.progress();
        EXPECT_EQ(last, 0.0f);
        while (build.Step()) {
            ++steps;
            EXPECT_GT(build.progress(), last);
            last = build.progress();
        }
        // The call that builds the last part already returns false, so the loop counts one step
        // fewer: five parts would give four true results.
        EXPECT_EQ(steps + 1, content::MainSceneBuild::kSteps);
        EXPECT_TRUE(build.finished());
        EXPECT_EQ(build.progress(), 1.0f);
        EXPECT_FALSE(build.Step()) << "nothing is left to build";
        parts = Paths(w);
    }
    // Without this, two builds that both produced nothing would compare equal.
    ASSERT_GT(whole.size(), 100u);
    EXPECT_EQ(parts, whole);
}

TEST_F(LoaderTest, TheBarShowsFromTheFirstFrameAndFollowsTheBuild) {
    World game;
    World loader;
    content::LevelAutoload* autoload = content::BuildLoaderScene(loader, game);
    autoload->frameBudgetMs = 0.0;  // one part a frame
    Slider* bar = autoload->progress.get();
    Text* percent = autoload->progressText.get();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(percent, nullptr);
    EXPECT_FALSE(bar->gameObject()->activeSelf()) << "hidden until the loader starts";

    // The first step only shows the splash and the bar, so it is left out of `frames` below.
    loader.Step(1.0 / 60.0);
    EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
    EXPECT_TRUE(autoload->splash->activeInHierarchy());
    EXPECT_EQ(bar->value(), 0.0f);
    EXPECT_EQ(percent->text, "0%");
    EXPECT_EQ(game.objectCount(), 0u) << "the first frame is drawn before anything is built";

    int frames = 0;
    float last = 0.0f;
    while (!autoload->isDone()) {
        loader.Step(1.0 / 60.0);
        ++frames;
        // Also the way out of the loop if the loader stops advancing.
        ASSERT_LE(frames, content::MainSceneBuild::kSteps) << "a part a frame at least";
        EXPECT_GT(bar->value(), last);
        last = bar->value();
        // Percentages round up, so 0.125 shows 13%. The small subtraction absorbs float error: a
        // product of 29.00001 shows 29, not 30.
        const int shown = static_cast<int>(std::ceil(bar->value() * 100.0f - 1e-4f));
        EXPECT_EQ(percent->text, std::to_string(shown) + "%");
    }
    EXPECT_EQ(frames, content::MainSceneBuild::kSteps);
    EXPECT_EQ(percent->text, "100%");
    EXPECT_NE(game.Find("GameManager"), nullptr);
    EXPECT_NE(GameManager::instance, nullptr);
}
