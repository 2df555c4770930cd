// The interface drawn by OpenGL with Mesa's software renderer, checked pixel by pixel: a rounded panel
// where its rectangle is, with its corners cut and its colour blended over what was there, its shadow
// below it, and text drawn in the real font inside its label.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/window/gl_window.h"
#include "engine/render/ui_overlay.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

using namespace bexo;

namespace {

constexpr int kW = 640, kH = 360;  // half the reference size: the canvas draws at half scale
const Color kBackground(0.2f, 0.4f, 0.6f);

struct Px {
    int r, g, b, a;
};
int Off(Px p, Color c) {
    auto d = [](int v, float f) { return std::abs(v - static_cast<int>(std::lround(f * 255.0f))); };
    return std::max({d(p.r, c.r), d(p.g, c.g), d(p.b, c.b)});
}

struct UiPixelsTest : ::testing::Test {
    static inline GlWindow* window = nullptr;
    static inline UiOverlay* overlay = nullptr;

    static void SetUpTestSuite() {
        window = new GlWindow;
        std::string error;
        ASSERT_TRUE(window->Open("ui pixels", kW, kH, &error)) << error;
        overlay = CreateGlUiOverlay(&error).release();
        ASSERT_NE(overlay, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete overlay;
        delete window;
    }

    World world;
    Transform* canvas = nullptr;
    std::vector<uint8_t> px;
    int fw = 0, fh = 0;

    void SetUp() override {
        ASSERT_NE(overlay, nullptr);
        window->MakeCurrent();
        GameObject* c = world.CreateObject("Canvas");
        c->AddComponent<Canvas>()->referenceResolution = {1280, 720};
        canvas = c->transform();
    }
    /// An element with its lower left corner at (x, y) on the reference canvas.
    GameObject* At(const char* name, float x, float y, float w, float h, Transform* parent = nullptr) {
        GameObject* go = world.CreateObject(name, parent ? parent : canvas);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return go;
    }
    void Draw(UiOverlay* with = nullptr) {
        int w, h;
        window->PixelSize(w, h);
        ASSERT_EQ(w, kW);
        glViewport(0, 0, kW, kH);
        glClearColor(kBackground.r, kBackground.g, kBackground.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        (with ? with : overlay)->Render(world, kW, kH);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        window->ReadPixels(px, fw, fh);
    }
    /// The pixel at (x, y) counted from the lower left, as the interface lays out.
    Px at(int x, int y) const {
        size_t i = (static_cast<size_t>(fh - 1 - y) * static_cast<size_t>(fw) + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
};

TEST_F(UiPixelsTest, ARoundedPanelCoversItsRectangleWithItsCornersCut) {
    // 400 x 200 reference units at (100, 60): pixels 50..250 across, 30..130 up.
    GameObject* go = At("Panel", 100, 60, 400, 200);
    auto* img = go->AddComponent<Image>();
    img->color = Color(1.0f, 0.7f, 0.1f);
    img->cornerRadius = 40;  // 20 pixels
    Draw();
    EXPECT_LE(Off(at(150, 80), img->color), 1) << "the middle";
    EXPECT_LE(Off(at(52, 80), img->color), 2) << "just inside the left edge";
    EXPECT_LE(Off(at(150, 128), img->color), 2) << "just inside the top edge";
    EXPECT_LE(Off(at(47, 80), kBackground), 1) << "just outside the left edge";
    EXPECT_LE(Off(at(150, 133), kBackground), 1) << "just outside the top edge";
    EXPECT_LE(Off(at(51, 31), kBackground), 1) << "the lower left corner is rounded away";
    EXPECT_LE(Off(at(248, 128), kBackground), 1) << "and the upper right one";
    EXPECT_LE(Off(at(56, 36), img->color), 2) << "inside the curve of the corner";
    EXPECT_EQ(at(150, 80).a, 255) << "the frame stays opaque";

    // Half transparent, it blends with what is behind it; a canvas group's alpha multiplies in.
    img->color.a = 0.5f;
    Draw();
    EXPECT_LE(Off(at(150, 80), Color::Lerp(kBackground, Color(1.0f, 0.7f, 0.1f), 0.5f)), 2);
    auto* group = go->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    Draw();
    EXPECT_LE(Off(at(150, 80), kBackground), 1);
}

TEST_F(UiPixelsTest, AHalfTransparentPanelBlendsOnceEverywhereAndAnOutlineLeavesItsMiddleAlone) {
    // A pixel blended twice, or left out, would show through a half transparent panel.
    GameObject* go = At("Panel", 100, 60, 400, 200);  // pixels 50..250 across, 30..130 up
    auto* img = go->AddComponent<Image>();
    const Color orange(1.0f, 0.7f, 0.1f);
    img->color = Color(orange.r, orange.g, orange.b, 0.5f);
    img->cornerRadius = 40;
    Draw();
    const Color once = Color::Lerp(kBackground, orange, 0.5f);
    for (int x = 52; x <= 247; ++x)
        ASSERT_LE(Off(at(x, 80), once), 2) << "across the middle at x " << x;
    for (int y = 32; y <= 127; ++y)
        ASSERT_LE(Off(at(150, y), once), 2) << "up the middle at y " << y;
    EXPECT_LE(Off(at(51, 31), kBackground), 1) << "the corner is still rounded away";

    img->color = orange;
    img->borderWidth = 8;  // 4 pixels
    Draw();
    EXPECT_LE(Off(at(52, 80), orange), 2) << "the outline's left side";
    EXPECT_LE(Off(at(150, 128), orange), 2) << "and its top";
    for (int x = 56; x <= 244; ++x)
        ASSERT_LE(Off(at(x, 80), kBackground), 1) << "the middle shows what is behind, at x " << x;
}

TEST_F(UiPixelsTest, AShadowDarkensTheGroundBelowThePanel) {
    GameObject* go = At("Card", 400, 300, 300, 200);
    auto* img = go->AddComponent<Image>();
    img->color = Color::white();
    img->cornerRadius = 20;
    img->shadowColor = Color(0, 0, 0, 0.6f);
    img->shadowOffset = {0, -20};
    img->shadowSoftness = 10;
    Draw();
    const Px below = at(275, 145);  // under the bottom edge (150 pixels up), inside the shadow
    EXPECT_LT(below.b, static_cast<int>(kBackground.b * 255) - 40) << "darker than the ground";
    EXPECT_LE(Off(at(275, 200), Color::white()), 1) << "the card itself lies over its shadow";
    EXPECT_LE(Off(at(275, 100), kBackground), 1) << "far below, untouched";
}

TEST_F(UiPixelsTest, TextIsDrawnInsideItsLabelInTheRealFont) {
    if (!Font::Get(FontStyle::Bold)) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    GameObject* panel = At("Panel", 200, 200, 880, 240);
    panel->AddComponent<Image>()->color = Color(0.1f, 0.1f, 0.15f);
    GameObject* label = At("Label", 40, 40, 800, 160, panel->transform());
    auto* text = label->AddComponent<Text>();
    text->SetText("PLAY 42");
    text->fontSize = 96;  // 48 pixels
    text->color = Color::white();
    Draw();
    const Rect ink = overlay->lastFrame().InkOf(text);
    ASSERT_GT(ink.width, 100.0f);
    // The label is 120..520 across, 120..200 up; the text is centred in it.
    EXPECT_NEAR(ink.center().x, 320.0f, 4.0f);
    EXPECT_NEAR(ink.center().y, 160.0f, 8.0f);
    int bright = 0, strayInPanel = 0;
    for (int y = 100; y < 220; ++y)
        for (int x = 100; x < 540; ++x) {
            const bool lit = at(x, y).r > 200 && at(x, y).g > 200;
            const bool inside =
                x >= ink.x - 1 && x <= ink.xMax() + 1 && y >= ink.y - 1 && y <= ink.yMax() + 1;
            if (lit && inside) ++bright;
            if (lit && !inside) ++strayInPanel;
        }
    EXPECT_GT(bright, 1500) << "the strokes of seven glyphs, 48 pixels tall";
    EXPECT_EQ(strayInPanel, 0) << "no glyph drawn outside where the layout put it";
    EXPECT_LE(Off(at(static_cast<int>(ink.x) + 2, static_cast<int>(ink.center().y)), Color::white()), 40)
        << "the P's stem";
}

// An interface lets the font's atlas go from the processor once its texture holds it; a second one
// (another window, a new context) gets the atlas baked again and draws the very same text.
TEST_F(UiPixelsTest, ASecondInterfaceDrawsTheSameTextAfterTheFirstLetTheAtlasGo) {
    const Font* font = Font::Get(FontStyle::Bold);
    if (!font) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    GameObject* label = At("Label", 100, 100, 1000, 300);
    auto* text = label->AddComponent<Text>();
    text->SetText("Skarn 1234 \xc3\x89t\xc3\xa9");
    text->fontSize = 60;
    text->color = Color::white();
    Draw();
    const std::vector<uint8_t> first = px;
    int lit = 0;
    for (size_t i = 0; i < first.size(); i += 4)
        lit += first[i] > 200;
    ASSERT_GT(lit, 1000) << "the text is drawn";

    std::string error;
    std::unique_ptr<UiOverlay> second = CreateGlUiOverlay(&error);
    ASSERT_NE(second, nullptr) << error;
    Draw(second.get());
    EXPECT_TRUE(px == first) << "the same pixels from the atlas baked again";
    auto fresh = Font::Load(font->path(), &error);
    ASSERT_TRUE(fresh) << error;
    EXPECT_TRUE(font->atlas() == fresh->atlas());
}

}  // namespace
