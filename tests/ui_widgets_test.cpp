// The interface widgets in a bare world: anchors and the canvas's scale, hit-testing through canvas
// groups and inactive objects, key navigation, buttons by key and by pointer, slider and input field
// edits, text laid out in the real font, and frames that allocate nothing.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "app/window/input_mapping.h"
#include "engine/anim/animator.h"
#include "engine/render/ui_overlay.h"
#include "engine/scene/scene.h"
#include "engine/storage/settings_store.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/ui/menu_system.h"
#include "game/ui/menu_widgets.h"

using namespace bexo;

namespace {

constexpr int kW = 1280, kH = 720;

struct UiTest : ::testing::Test {
    World world;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;

    void SetUp() override {
        world.input.SetScreen(kW, kH, 96.0f);
        GameObject* c = world.CreateObject("Canvas");
        canvas = c->AddComponent<Canvas>();
        c->AddComponent<RectTransform>();
        events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    }

    GameObject* Element(const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject* go = world.CreateObject(name, parent ? parent : canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return go;
    }
    /// A button with an image, centred at `pos` from the canvas's lower left.
    Button* MakeButton(const char* name, Vector2 pos, Vector2 size = {100, 60}, Transform* parent = nullptr,
                       int* clicks = nullptr) {
        GameObject* go = Element(name, parent, {0, 0}, pos, size);
        go->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        go->AddComponent<Image>();
        auto* b = go->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    void Frame() { world.Step(1.0 / 60.0); }
    void Key(KeyCode k) {
        world.input.KeyDown(k);
        Frame();
        world.input.KeyUp(k);
        Frame();
    }
    void Tap(Vector2 down, Vector2 up) {
        world.input.TouchDown(0, down);
        Frame();
        world.input.TouchUp(0, up);
        Frame();
        Frame();
    }
    void Tap(Vector2 at) { Tap(at, at); }
};

// ---- layout -------------------------------------------------------------------------------------

TEST(UiLayout, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Vector2 unit;
        Rect expected;
    };
    const Rect parent(100, 50, 400, 200);
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {1, 1}, {250, 130, 100, 40}},
        {"top right corner, pivot there",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {50, 30},
         {1, 1},
         {440, 200, 50, 30}},
        {"lower left, scaled canvas", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 30}, {2, 2}, {120, 70, 100, 60}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -10},
         {1, 1},
         {110, 55, 380, 190}},
        {"stretched across, fixed height",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -5},
         {0, 40},
         {1, 1},
         {100, 205, 400, 40}},
        {"a bar filled to 30 %", {0, 0}, {0.3f, 1}, {0, 0.5f}, {0, 0}, {0, 0}, {1, 1}, {100, 50, 120, 200}},
    };
    World w;
    for (const Case& c : cases) {
        auto* rt = w.CreateObject("e")->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin, rt->anchorMax = c.anchorMax, rt->pivot = c.pivot;
        rt->anchoredPosition = c.pos, rt->sizeDelta = c.size;
        Rect r = rt->Place(parent, c.unit);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.what;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.what;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3) << c.what;
    }
    // Offsets are the same placement said by the corners.
    auto* rt = w.CreateObject("o")->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0}, rt->anchorMax = {1, 0}, rt->pivot = {0.3f, 0.7f};
    rt->SetOffsets({12, 4}, {-8, 44});
    Rect placed = rt->Place(parent, {1, 1});
    EXPECT_NEAR(placed.x, 112, 1e-3);
    EXPECT_NEAR(placed.y, 54, 1e-3);
    EXPECT_NEAR(placed.width, 380, 1e-3);
    EXPECT_NEAR(placed.height, 40, 1e-3);
    EXPECT_NEAR(rt->offsetMin().x, 12, 1e-4);
    EXPECT_NEAR(rt->offsetMax().y, 44, 1e-4);
    // A local scale grows it about its pivot.
    rt->transform()->SetLocalScale({2, 2, 1});
    Rect big = rt->Place(parent, {1, 1});
    EXPECT_NEAR(big.x, 112 - 0.3f * 380, 1e-3);
    EXPECT_NEAR(big.width, 760, 1e-3);
}

TEST_F(UiTest, TheCanvasScalesToFitAndElementsKeepToTheirEdges) {
    struct Case {
        int w, h;
        float scale;
    };
    GameObject* corner = Element("Corner", nullptr, {1, 1}, {-20, -20}, {100, 50});
    corner->AddComponent<Image>();
    for (Case c : {Case{1280, 720, 1.0f}, Case{1920, 1080, 1.5f}, Case{2560, 1080, 1.5f},
                   Case{720, 1280, 0.5625f}, Case{640, 360, 0.5f}}) {
        EXPECT_FLOAT_EQ(canvas->ScaleFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
        UiTree tree;
        tree.Build(world, c.w, c.h);
        const Rect& r = corner->GetComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(r.xMax(), c.w - 20 * c.scale, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.yMax(), c.h - 20 * c.scale, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width, 100 * c.scale, 1e-3) << c.w << "x" << c.h;
    }
}

// ---- hit-testing --------------------------------------------------------------------------------

TEST_F(UiTest, PointersHitTheFrontMostElementThatTakesThem) {
    int back = 0, front = 0;
    MakeButton("Back", {300, 300}, {200, 200}, nullptr, &back);
    GameObject* groupGo = Element("Group", nullptr, {0, 0}, {0, 0}, {kW, kH});
    auto* group = groupGo->AddComponent<CanvasGroup>();
    Button* over = MakeButton("Front", {300, 300}, {100, 100}, groupGo->transform(), &front);

    Tap({300, 300});
    EXPECT_EQ(front, 1) << "drawn later, so in front";
    EXPECT_EQ(back, 0);
    Tap({380, 380});
    EXPECT_EQ(back, 1) << "outside the front button, inside the back one";

    group->blocksRaycasts = false;
    Tap({300, 300});
    EXPECT_EQ(front, 1) << "a group that lets pointers through takes no hits";
    EXPECT_EQ(back, 2);

    group->blocksRaycasts = true;
    group->interactable = false;
    Tap({300, 300});
    EXPECT_EQ(front, 1) << "a group that is not interactable leaves its button dead...";
    EXPECT_EQ(back, 2) << "...but still in the way";

    group->interactable = true;
    over->gameObject()->SetActive(false);
    Tap({300, 300});
    EXPECT_EQ(front, 1) << "an inactive button is not there";
    EXPECT_EQ(back, 3);

    over->gameObject()->SetActive(true);
    over->GetComponent<Image>()->raycastTarget = false;
    Tap({300, 300});
    EXPECT_EQ(back, 4) << "a graphic that is no raycast target is decoration";
    EXPECT_FALSE(events->IsPointerOverUI(0));
}

TEST_F(UiTest, AClickNeedsDownAndUpOnTheSameButton) {
    int a = 0, b = 0;
    Button* first = MakeButton("A", {200, 200}, {100, 100}, nullptr, &a);
    MakeButton("B", {600, 200}, {100, 100}, nullptr, &b);
    world.input.TouchDown(0, {200, 200});
    Frame();
    EXPECT_TRUE(first->isPointerDown());
    EXPECT_TRUE(first->isPointerInside());
    EXPECT_EQ(first->CurrentState(), Selectable::State::Pressed);
    EXPECT_TRUE(events->IsPointerOverUI(0));
    world.input.TouchMove(0, {600, 200});
    Frame();
    EXPECT_FALSE(first->isPointerInside()) << "the finger left it";
    world.input.TouchUp(0, {600, 200});
    Frame();
    Frame();
    EXPECT_EQ(a, 0) << "let go elsewhere";
    EXPECT_EQ(b, 0) << "never pressed";
    EXPECT_FALSE(first->isPointerDown());

    Tap({610, 190}, {190, 210});
    EXPECT_EQ(a + b, 0);
    Tap({190, 210}, {240, 170});
    EXPECT_EQ(a, 1) << "moving within the button still clicks it";

    first->interactable = false;
    Tap({200, 200});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(first->CurrentState(), Selectable::State::Disabled);
}

// ---- keys -------------------------------------------------------------------------------------

TEST_F(UiTest, ArrowKeysMoveToTheNearestSelectableInTheirDirection) {
    //   TL   TM   TR
    //   BL        BR        (BM is not interactable; X is never reached by keys)
    Button* tl = MakeButton("TL", {200, 500});
    Button* tm = MakeButton("TM", {640, 500});
    Button* tr = MakeButton("TR", {1080, 500});
    Button* bl = MakeButton("BL", {200, 200});
    Button* bm = MakeButton("BM", {640, 200});
    Button* br = MakeButton("BR", {1080, 200});
    Button* x = MakeButton("X", {640, 650});
    bm->interactable = false;
    x->navigation = NavigationMode::None;
    tm->selectFirst = true;

    Key(KeyCode::RightArrow);
    EXPECT_EQ(events->currentSelected(), tm) << "the first key shows the screen's first button";
    struct Step {
        KeyCode key;
        Button* expected;
    };
    for (Step s : {Step{KeyCode::RightArrow, tr}, Step{KeyCode::DownArrow, br}, Step{KeyCode::LeftArrow, bl},
                   Step{KeyCode::UpArrow, tl}, Step{KeyCode::UpArrow, tl}, Step{KeyCode::RightArrow, tm},
                   Step{KeyCode::DownArrow, bl}}) {
        Key(s.key);
        EXPECT_EQ(events->currentSelected(), s.expected) << s.expected->gameObject()->name;
    }
    // An explicit neighbour wins over the geometry.
    bl->selectOnRight = tr;
    Key(KeyCode::RightArrow);
    EXPECT_EQ(events->currentSelected(), tr);
    EXPECT_TRUE(events->navigatingByKeys());

    // The selection goes when its button does, and the keys pick the screen's first one again.
    tr->gameObject()->SetActive(false);
    Frame();
    EXPECT_NE(events->currentSelected(), tr);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(events->currentSelected(), tm);
}

TEST_F(UiTest, EnterAndTheGamepadSubmitTheSelectedButton) {
    int clicks = 0, other = 0;
    Button* b = MakeButton("Play", {640, 360}, {200, 80}, nullptr, &clicks);
    MakeButton("Other", {640, 160}, {200, 80}, nullptr, &other);
    b->selectFirst = true;
    Key(KeyCode::Return);
    EXPECT_EQ(clicks, 1) << "Enter with nothing selected presses the screen's first button";
    Key(KeyCode::JoystickButton0);
    EXPECT_EQ(clicks, 2);
    Key(KeyCode::Space);
    EXPECT_EQ(clicks, 2) << "Space jumps; it is no submit";
    Key(KeyCode::DownArrow);
    Key(KeyCode::Return);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(clicks, 2);

    // A pointer press on a button the keys never reach leaves nothing selected for them to press.
    int paused = 0;
    Button* pause = MakeButton("Pause", {1200, 680}, {60, 60}, nullptr, &paused);
    pause->navigation = NavigationMode::None;
    Tap({1200, 680});
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(events->currentSelected(), nullptr);
    EXPECT_FALSE(events->navigatingByKeys());
}

TEST_F(UiTest, ToggleFlipsByClickAndByKeyAndShowsItsTick) {
    GameObject* go = Element("Sound", nullptr, {0, 0}, {600, 300}, {80, 80});
    go->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    go->AddComponent<Image>();
    auto* toggle = go->AddComponent<Toggle>();
    GameObject* tick = Element("Tick", go->transform(), {0.5f, 0.5f}, {0, 0}, {40, 40});
    toggle->graphic = tick->AddComponent<Image>();
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    Frame();
    EXPECT_FALSE(toggle->graphic->enabled());
    Tap({600, 300});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(toggle->graphic->enabled());
    Key(KeyCode::Return);
    EXPECT_FALSE(toggle->isOn());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

// ---- slider and input field -------------------------------------------------------------------

TEST_F(UiTest, ASliderFollowsThePointerAndTheKeys) {
    GameObject* go = Element("Volume", nullptr, {0, 0}, {200, 300}, {400, 40});
    go->AddComponent<Image>();
    auto* slider = go->AddComponent<Slider>();
    GameObject* fill = Element("Fill", go->transform(), {0, 0}, {0, 0}, {0, 0});
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    world.input.TouchDown(0, {300, 320});  // a quarter along
    Frame();
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4);
    world.input.TouchMove(0, {700, 320});  // dragged past the end
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    world.input.TouchUp(0, {700, 320});
    Frame();
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1.0f);

    slider->wholeNumbers = true;
    slider->Select();
    Key(KeyCode::LeftArrow);
    EXPECT_FLOAT_EQ(slider->value(), 9.0f) << "one key step: a tenth of the range";
    EXPECT_EQ(events->currentSelected(), slider) << "left and right belong to the slider";
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    slider->SetValueWithoutNotify(7.0f);
    EXPECT_NEAR(slider->fillRect->anchorMax.x, 0.7f, 1e-5);
    EXPECT_EQ(heard, (std::vector<float>{2.5f, 10.0f, 9.0f, 3.0f}));
}

TEST_F(UiTest, AnInputFieldTakesTypingWhileEditedAndEndsOnEnter) {
    GameObject* go = Element("Name", nullptr, {0, 0}, {300, 300}, {400, 60});
    go->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    GameObject* label = Element("Text", go->transform(), {0.5f, 0.5f}, {0, 0}, {380, 50});
    field->textComponent = label->AddComponent<Text>();
    GameObject* hint = Element("Placeholder", go->transform(), {0.5f, 0.5f}, {0, 0}, {380, 50});
    field->placeholder = hint->AddComponent<Text>();
    field->characterLimit = 6;
    int changes = 0;
    std::string ended;
    field->onValueChanged.AddListener([&](const std::string&) { ++changes; });
    field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });

    events->TypeText("ignored");
    Frame();
    EXPECT_EQ(field->text, "") << "nothing is typed into a field that is not being edited";

    Tap({300, 300});
    ASSERT_TRUE(field->isFocused());
    EXPECT_FALSE(field->placeholder->enabled());
    events->TypeText("h\xc3\xa9llo");  // "héllo"
    Frame();
    EXPECT_EQ(field->text, "h\xc3\xa9llo");
    events->TypeText("\b\b\b\b");
    Frame();
    EXPECT_EQ(field->text, "h") << "a backspace takes a whole character, é included";
    events->TypeText("\x01\x7fi\n");
    Frame();
    EXPECT_EQ(field->text, "hi") << "control characters never get in";
    events->TypeText("\xe2\x82\xac 12345");  // "€ 12345"
    Frame();
    EXPECT_EQ(field->text, "hi\xe2\x82\xac 12") << "six characters at most";
    EXPECT_EQ(field->textComponent->text, field->text);
    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, field->text);
    EXPECT_EQ(changes, 4);

    // A press elsewhere ends an edit too.
    Tap({300, 300});
    ASSERT_TRUE(field->isFocused());
    Tap({1000, 600});
    EXPECT_FALSE(field->isFocused());
    field->SetText("");
    EXPECT_TRUE(field->placeholder->enabled());
}

TEST_F(UiTest, TheGamepadsPadMovesTheSelectionAndTheKeyboardTypes) {
    Button* top = MakeButton("Top", {640, 500});
    Button* bottom = MakeButton("Bottom", {640, 200});
    top->selectFirst = true;
    InputMapper mapper;
    auto pad = [&](Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = button;
        mapper.Apply(e, world.input);
    };
    for (int i = 0; i < 2; ++i) {  // the first press shows the selection, the second moves it
        pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        Frame();
        pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        Frame();
    }
    EXPECT_EQ(events->currentSelected(), bottom);
    pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP);
    Frame();
    EXPECT_EQ(events->currentSelected(), top);

    // Typed text and backspace reach the event system; other events are not its business.
    GameObject* go = Element("Field", nullptr, {0, 0}, {100, 100}, {300, 50});
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    field->Select();
    field->ActivateInputField();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "ok!");
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_BACKSPACE;
    back.key.repeat = 1;  // held down, it keeps deleting
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    other.key.keysym.sym = SDLK_LEFT;
    EXPECT_TRUE(InputMapper::ApplyText(text, events));
    EXPECT_TRUE(InputMapper::ApplyText(back, events));
    EXPECT_TRUE(InputMapper::ApplyText(back, events));
    EXPECT_FALSE(InputMapper::ApplyText(other, events));
    EXPECT_TRUE(InputMapper::ApplyText(text, nullptr)) << "no interface: the text goes nowhere, safely";
    Frame();
    EXPECT_EQ(field->text, "o");
}

// ---- handlers -----------------------------------------------------------------------------------

TEST(UiEvents, HandlersMayRewireTheEventWhileItFires) {
    UiEvent<int> e;
    std::vector<std::string> calls;
    int self = 0;
    self = e.AddListener([&](int v) {
        calls.push_back("self " + std::to_string(v));
        e.RemoveListener(self);
        e.AddListener([&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    int second = e.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
    e.AddListener([&](int) { e.RemoveListener(second); });
    e.Invoke(1);
    e.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "second 1", "late 2"}));
    EXPECT_EQ(e.count(), 2u);

    // A handler on a destroyed object is skipped.
    World w;
    struct Counter : Component {
        int n = 0;
        void Hit() { ++n; }
    };
    GameObject* go = w.CreateObject("c");
    Counter* c = go->AddComponent<Counter>();
    UiEvent<> click;
    click.AddListener(c, &Counter::Hit);
    click.Invoke();
    EXPECT_EQ(c->n, 1);
    w.DestroyImmediate(go);
    click.Invoke();  // would touch freed memory if it called the handler
}

TEST_F(UiTest, OnlyAPlainOpaquePanelOverTheWholeScreenHidesTheWorld) {
    struct Case {
        const char* name;
        Vector2 pos, size;
        float alpha, radius, group;  // the image's alpha and corner radius, a canvas group's alpha
        bool hides;
    };
    const Case cases[] = {
        {"the whole screen, opaque", {0, 0}, {kW, kH}, 1.0f, 0.0f, 1.0f, true},
        {"larger than the screen", {-10, -10}, {kW + 20, kH + 20}, 1.0f, 0.0f, 1.0f, true},
        {"a pixel short", {1, 0}, {kW - 1, kH}, 1.0f, 0.0f, 1.0f, false},
        {"see-through", {0, 0}, {kW, kH}, 0.95f, 0.0f, 1.0f, false},
        {"rounded corners", {0, 0}, {kW, kH}, 1.0f, 12.0f, 1.0f, false},
        {"in a fading group", {0, 0}, {kW, kH}, 1.0f, 0.0f, 0.5f, false},
    };
    auto overlay = CreateNullUiOverlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* group = Element("Group", nullptr, {0, 0}, {0, 0}, {kW, kH});
        group->AddComponent<CanvasGroup>()->alpha = c.group;
        GameObject* go = Element("Cover", group->transform(), {0, 0}, c.pos, c.size);
        auto* img = go->AddComponent<Image>();
        img->color.a = c.alpha;
        img->cornerRadius = c.radius;
        Frame();
        EXPECT_EQ(overlay->HidesWorld(world, kW, kH), c.hides);
        overlay->Render(world, kW, kH);
        EXPECT_GT(overlay->lastFrame().counts().shapes, 0u) << "the frame worked out first is the one drawn";
        world.DestroyImmediate(group);
        Frame();
        EXPECT_FALSE(overlay->HidesWorld(world, kW, kH)) << "gone with its panel";
        overlay->Render(world, kW, kH);
    }
}

TEST_F(UiTest, FramesThatRewriteNumbersAndPressButtonsAllocateNothing) {
    int clicks = 0;
    Button* b = MakeButton("Play", {640, 360}, {200, 80}, nullptr, &clicks);
    b->selectFirst = true;
    GameObject* label = Element("Score", nullptr, {0.5f, 1}, {0, -40}, {300, 60});
    auto* text = label->AddComponent<Text>();
    auto overlay = CreateNullUiOverlay();
    for (int i = 0; i < 3; ++i) {  // warm up: the first frames size their buffers
        Key(KeyCode::Return);
        text->SetNumber(i, " m");
        overlay->Render(world, kW, kH);
    }
    const uint64_t before = HeapAllocationCount();
    for (int i = 0; i < 120; ++i) {
        text->SetNumber(100000 + i * 37, " m");
        world.input.KeyDown(i % 2 ? KeyCode::Return : KeyCode::DownArrow);
        Frame();
        world.input.KeyUp(i % 2 ? KeyCode::Return : KeyCode::DownArrow);
        Frame();
        overlay->Render(world, kW, kH);
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
    EXPECT_GT(clicks, 50);
    EXPECT_EQ(text->text, "104403 m");
}

// ---- text in the real font ------------------------------------------------------------------------

struct UiFontTest : UiTest {
    const Font* font = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        font = Font::Get(FontStyle::Bold);
        if (!font) GTEST_SKIP() << "DejaVu Sans Bold is not installed (fonts-dejavu-core)";
    }
};

TEST_F(UiFontTest, WidthsMatchTheFontsOwnLayout) {
    // The font's own advances and kerning pairs at 48 pixels, read through SDL_ttf.
    TTF_Init();
    TTF_Font* ref = TTF_OpenFont(font->path().c_str(), 48);
    ASSERT_NE(ref, nullptr);
    TTF_SetFontHinting(ref, TTF_HINTING_NONE);  // as the atlas is made: sizes scale without snapping
    for (const char* s :
         {"Valiant Bexo", "PLAY", "1234567 m", "AVATAR Wo", "\xc3\x89t\xc3\xa9 \xe2\x82\xac"}) {
        std::string_view text(s);
        int expected = 0;
        uint32_t prev = 0;
        for (size_t i = 0; i < text.size();) {
            uint32_t cp = NextCodePoint(text, i);
            int minx, maxx, miny, maxy, advance = 0;
            TTF_GlyphMetrics32(ref, cp, &minx, &maxx, &miny, &maxy, &advance);
            expected += advance + (prev ? TTF_GetFontKerningSizeGlyphs32(ref, prev, cp) : 0);
            prev = cp;
        }
        // SDL_ttf rounds each advance to a whole pixel; the layout keeps the fractions.
        EXPECT_NEAR(font->Measure(s, 48.0f), static_cast<float>(expected), 0.5f * CodePointCount(text)) << s;
    }
    EXPECT_LT(font->Measure("AV", 48.0f), font->Measure("A", 48.0f) + font->Measure("V", 48.0f))
        << "kerned pairs sit closer";
    TTF_CloseFont(ref);
    TTF_Quit();

    // The same text twice as big is twice as wide, and a label reports it in canvas units.
    EXPECT_NEAR(font->Measure("Valiant Bexo", 96.0f), 2.0f * font->Measure("Valiant Bexo", 48.0f), 0.01f);
    GameObject* go = Element("Title", nullptr, {0.5f, 0.5f}, {0, 0}, {800, 100});
    auto* t = go->AddComponent<Text>();
    t->SetText("Valiant Bexo");
    t->fontSize = 48;
    EXPECT_NEAR(t->preferredWidth(), font->Measure("Valiant Bexo", 48.0f), 1e-3);
}

TEST_F(UiFontTest, LongTextWrapsAtBlanksInsideItsBox) {
    const std::string s = "Ride on through the city, dodge the traffic and beat every villain on the road";
    Text::Line lines[16];
    const float px = 30.0f, box = 360.0f;
    int n = Text::BreakLines(*font, s, px, box, lines, 16);
    ASSERT_GE(n, 3);
    std::string joined;
    for (int i = 0; i < n; ++i) {
        std::string_view line(s.data() + lines[i].begin, lines[i].end - lines[i].begin);
        EXPECT_LE(lines[i].width, box) << line;
        EXPECT_NEAR(lines[i].width, font->Measure(line, px), 0.01f) << line;
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        joined += (i ? " " : "") + std::string(line);
    }
    EXPECT_EQ(joined, s) << "every word is kept, in order";
    EXPECT_EQ(Text::BreakLines(*font, "one\ntwo\n", px, 0.0f, lines, 16), 3)
        << "explicit breaks always count";
    EXPECT_EQ(Text::BreakLines(*font, "Supercalifragilistic", px, 60.0f, lines, 16) > 1, true)
        << "a word wider than the box is cut";
}

TEST_F(UiFontTest, GlyphsLandInsideTheirLabelAsAligned) {
    struct Case {
        TextAnchor align;
        int col, row;  // 0 left/upper, 1 centre, 2 right/lower
    };
    GameObject* go = Element("Label", nullptr, {0, 0}, {200, 200}, {600, 200});
    auto* t = go->AddComponent<Text>();
    t->SetText("Hxy 42");
    t->fontSize = 48;
    auto overlay = CreateNullUiOverlay();
    const float width = font->Measure("Hxy 42", 48.0f);
    for (Case c : {Case{TextAnchor::UpperLeft, 0, 0}, Case{TextAnchor::MiddleCenter, 1, 1},
                   Case{TextAnchor::LowerRight, 2, 2}}) {
        t->alignment = c.align;
        overlay->Render(world, kW, kH);
        Rect ink = overlay->lastFrame().InkOf(t);
        ASSERT_GT(ink.width, 0.0f);
        const Rect box(200, 200, 600, 200);
        EXPECT_GE(ink.x, box.x - 1);
        EXPECT_LE(ink.xMax(), box.xMax() + 1);
        EXPECT_LT(ink.width, width) << "ink spans the laid-out width, less the side bearings";
        EXPECT_GT(ink.width, width - 12.0f);
        const float mid = ink.center().x;
        const float want = c.col == 0   ? box.x + width / 2
                           : c.col == 1 ? box.center().x
                                        : box.xMax() - width / 2;
        EXPECT_NEAR(mid, want, 4.0f) << static_cast<int>(c.align);
        if (c.row == 0) {
            EXPECT_NEAR(ink.yMax(), box.yMax() - (font->Ascent(48) - 0.73f * 48), 6.0f);
        }
        if (c.row == 1) {
            EXPECT_NEAR(ink.center().y, box.center().y, 12.0f);
        }
        if (c.row == 2) {
            EXPECT_LT(ink.y - box.y, 16.0f);
        }
    }
    EXPECT_EQ(overlay->lastFrame().counts().glyphs, 5u) << "a blank has no picture";
}

// The large tiers hold the game's own letters; an accented one drawn large comes from the largest tier
// that has it, scaled to the same size as its plain letter.
TEST_F(UiFontTest, ALargeLetterOutsideTheLargeTiersIsDrawnAtItsSizeFromASmallerOne) {
    const int big = Font::TierFor(108.0f);
    int drawn = -1;
    ASSERT_NE(font->Image('E', big, &drawn), nullptr);
    EXPECT_EQ(drawn, big);
    ASSERT_NE(font->Image(0xc9, big, &drawn), nullptr);  // E with an acute accent
    EXPECT_LT(drawn, big);
    EXPECT_EQ(font->Image(0xc9, Font::TierFor(20.0f), &drawn), font->Image(0xc9, 0));
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(font->Image(' ', big), nullptr) << "a blank has no picture at any tier";

    auto overlay = CreateNullUiOverlay();
    Rect ink[2];
    const char* texts[2] = {"E", "\xc3\x89"};
    for (int i = 0; i < 2; ++i) {
        GameObject* go =
            Element(texts[i], nullptr, {0, 0}, {100.0f + 400.0f * static_cast<float>(i), 200}, {300, 300});
        auto* t = go->AddComponent<Text>();
        t->SetText(texts[i]);
        t->fontSize = 108;
        overlay->Render(world, kW, kH);
        ink[i] = overlay->lastFrame().InkOf(t);
    }
    ASSERT_GT(ink[0].width, 40.0f);
    EXPECT_NEAR(ink[1].width, ink[0].width, 3.0f) << "the same letter, the same width";
    EXPECT_NEAR(ink[1].y, ink[0].y, 3.0f) << "on the same baseline";
    EXPECT_GT(ink[1].height, ink[0].height + 10.0f) << "with its accent above";
}

// The font is read without SDL_ttf; SDL_ttf's own reading of the same file is the reference for what the
// interface was laid out with: the line's metrics, every advance and kerning pair at the size they are
// read at, and each glyph's picture at every tier, placed from the pen and the baseline.
TEST_F(UiFontTest, MetricsAndPicturesAreTheOnesSdlTtfReadsFromTheFile) {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c)
        cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c)
        cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2026u, 0x20acu, 0x2192u, 0x2605u, 0x2665u, 0xfffdu})
        cps.push_back(c);
    ASSERT_EQ(TTF_Init(), 0);
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
        const Font* f = Font::Get(style);
        if (!f) continue;
        SCOPED_TRACE(f->path());
        const std::vector<uint8_t>& atlas = f->atlas();
        for (int t = 0; t < Font::kTierCount; ++t) {
            const int px = Font::kTierPixels[t];
            TTF_Font* ref = TTF_OpenFont(f->path().c_str(), px);
            ASSERT_NE(ref, nullptr);
            TTF_SetFontHinting(ref, TTF_HINTING_NONE);
            const bool readsMetrics = t == Font::kTierCount - 1;
            if (readsMetrics) {
                EXPECT_NEAR(f->Ascent(px), TTF_FontAscent(ref), 1e-3);
                EXPECT_NEAR(f->Descent(px), -TTF_FontDescent(ref), 1e-3);
                EXPECT_NEAR(f->LineHeight(px), TTF_FontLineSkip(ref), 1e-3);
                for (uint32_t a = 32; a < 127; ++a)
                    for (uint32_t b = 32; b < 127; ++b)
                        ASSERT_NEAR(f->Kerning(a, b, px), TTF_GetFontKerningSizeGlyphs32(ref, a, b), 1e-3)
                            << static_cast<char>(a) << static_cast<char>(b);
            }
            for (uint32_t cp : cps) {
                if (!TTF_GlyphIsProvided32(ref, cp)) continue;
                int minx, maxx, miny, maxy, advance = 0;
                ASSERT_EQ(TTF_GlyphMetrics32(ref, cp, &minx, &maxx, &miny, &maxy, &advance), 0);
                if (readsMetrics) {
                    EXPECT_NEAR(f->Advance(cp, px), advance, 1e-3) << "U+" << std::hex << cp;
                }
                int drawn = -1;
                const Font::GlyphImage* img = f->Image(cp, t, &drawn);
                if (img && drawn != t) continue;  // a letter the large tiers leave out
                SDL_Surface* s =
                    TTF_RenderGlyph32_Shaded(ref, cp, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 0});
                if (!s) {  // nothing to draw, as for a blank
                    EXPECT_EQ(img, nullptr) << "U+" << std::hex << cp << " at " << std::dec << px;
                    continue;
                }
                ASSERT_EQ(s->format->BytesPerPixel, 1);
                // The surface's first column is at the pen (or at the ink, when that reaches left of it), its
                // first row at the line's top, ascent above the baseline. Coverage within 32 levels, in the
                // same place.
                const int originX = std::min(0, minx), originY = TTF_FontAscent(ref);
                auto ours = [&](int x, int y) -> int {  // from the pen and the baseline, y up
                    if (!img) return 0;
                    const int ix = x - img->left, iy = img->top - y;
                    if (ix < 0 || iy < 0 || ix >= img->w || iy >= img->h) return 0;
                    return atlas[static_cast<size_t>(img->y + iy) * static_cast<size_t>(f->atlasWidth()) +
                                 img->x + static_cast<size_t>(ix)];
                };
                int worst = 0, theirInk = 0;
                for (int y = 0; y < s->h; ++y)
                    for (int x = 0; x < s->w; ++x) {
                        const int theirs = static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x];
                        const int mine = ours(originX + x, originY - y);
                        worst = std::max(worst, std::abs(theirs - mine));
                        theirInk += theirs;
                    }
                SDL_FreeSurface(s);
                EXPECT_LE(worst, 32) << "U+" << std::hex << cp << " at " << std::dec << px << " px";
                EXPECT_EQ(img != nullptr, theirInk > 0) << "U+" << std::hex << cp << " at " << std::dec << px;
            }
            TTF_CloseFont(ref);
        }
    }
    TTF_Quit();
}

// A file that is missing, empty, or not a whole font is turned away with a one-line reason; a font cut
// short is not read past its end.
TEST(FontFiles, OnesThatAreNotAWholeFontAreRefusedWithAReason) {
    std::string error;
    std::unique_ptr<Font> real = Font::Load(Font::SearchPaths(FontStyle::Regular).back(), &error);
    if (!real) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core): " << error;
    std::string bytes;
    {
        std::FILE* in = std::fopen(real->path().c_str(), "rb");
        ASSERT_NE(in, nullptr);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
            bytes.append(buf, n);
        std::fclose(in);
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bexo-font-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    const Case cases[] = {
        {"empty.ttf", "", "is empty"},
        {"three.ttf", std::string("\0\1\0", 3), "cannot open the font"},
        {"text.ttf", "this is a text file and no font at all\n", "cannot open the font"},
        {"header.ttf", bytes.substr(0, 40), "cannot open the font"},
        {"half.ttf", bytes.substr(0, bytes.size() / 2), "cannot open the font"},
        {"short.ttf", bytes.substr(0, bytes.size() - 1), "cannot open the font"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = dir / c.name;
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(c.content.data(), 1, c.content.size(), out);
        std::fclose(out);
        error.clear();
        EXPECT_EQ(Font::Load(file.string(), &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
    }
    error.clear();
    EXPECT_EQ(Font::Load((dir / "missing.ttf").string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST_F(UiTest, WithoutAFontTheInterfaceRunsOnWithoutText) {
    auto saved = Font::SearchPaths(FontStyle::Bold);
    Font::SetSearchPaths(FontStyle::Bold, {"/nonexistent/DejaVuSans-Bold.ttf"});
    std::vector<std::string> logged;
    Debug::SetSink([&](LogLevel, std::string_view m) { logged.emplace_back(m); });
    Button* b = MakeButton("Play", {640, 360}, {200, 80});
    GameObject* label = Element("Text", b->transform(), {0.5f, 0.5f}, {0, 0}, {200, 80});
    auto* t = label->AddComponent<Text>();
    t->SetText("PLAY");
    auto overlay = CreateNullUiOverlay();
    overlay->Render(world, kW, kH);
    overlay->Render(world, kW, kH);
    Debug::SetSink({});
    EXPECT_EQ(overlay->lastFrame().counts().glyphs, 0u);
    EXPECT_EQ(overlay->lastFrame().counts().shapes, 1u) << "the button is still drawn";
    EXPECT_EQ(t->preferredWidth(), 0.0f);
    ASSERT_EQ(logged.size(), 1u) << "said once, in one line";
    EXPECT_NE(logged[0].find("no font"), std::string::npos) << logged[0];
    Font::SetSearchPaths(FontStyle::Bold, saved);
}

// Read on a thread of its own while the game starts, a font is the one Get would have loaded, and a
// missing one is still said once, by Get.
TEST_F(UiTest, PreloadedFontsAreWhatGetWouldLoad) {
    const auto saved = Font::SearchPaths(FontStyle::Bold);
    Font::SetSearchPaths(FontStyle::Regular, Font::SearchPaths(FontStyle::Regular));  // loaded afresh
    Font::SetSearchPaths(FontStyle::Bold, {"/nonexistent/DejaVuSans-Bold.ttf"});
    std::vector<std::string> logged;
    Debug::SetSink([&](LogLevel, std::string_view m) { logged.emplace_back(m); });
    Font::Preload();
    const Font* regular = Font::Get(FontStyle::Regular);
    EXPECT_EQ(Font::Get(FontStyle::Bold), nullptr);
    EXPECT_EQ(Font::Get(FontStyle::Bold), nullptr);
    Debug::SetSink({});
    Font::SetSearchPaths(FontStyle::Bold, saved);
    ASSERT_NE(regular, nullptr);
    std::string error;
    auto direct = Font::Load(regular->path(), &error);
    ASSERT_TRUE(direct) << error;
    EXPECT_TRUE(regular->atlas() == direct->atlas());
    EXPECT_EQ(regular->Measure("Daily bonus", 48), direct->Measure("Daily bonus", 48));
    ASSERT_EQ(logged.size(), 1u) << "said once, in one line";
    EXPECT_NE(logged[0].find("/nonexistent/DejaVuSans-Bold.ttf"), std::string::npos) << logged[0];
}

}  // namespace

// ---- the menu screens' small scripts ------------------------------------------------------------------

TEST(MenuWidgets, ASlidersValueReadsWithGroupedThousandsTwoDecimalsAndItsUnit) {
    struct Case {
        float value;
        const char* unit;
        const char* expect;
    };
    for (const Case& c : {Case{0.0f, "m", "0.00 m"}, Case{999.994f, "m", "999.99 m"},
                          Case{1000.0f, "m", "1,000.00 m"}, Case{1234567.0f, "coins", "1,234,567.00 coins"},
                          Case{-1234.5f, "s", "-1,234.50 s"}, Case{0.5f, "", "0.50 "}})
        EXPECT_EQ(SliderWithValue::Format(c.value, c.unit), c.expect) << c.value;
}

TEST_F(UiTest, ASliderWithValueShowsItWhileEnabledAndLeavesTheSlidersOtherHandlers) {
    GameObject* bar = Element("Slider", nullptr, {0, 0}, {100, 100}, {300, 40});
    bar->AddComponent<Image>();
    auto* slider = bar->AddComponent<Slider>();
    slider->maxValue = 5000.0f;
    int others = 0;
    slider->onValueChanged.AddListener([&](float) { ++others; });
    GameObject* label = Element("Label", nullptr, {0, 0}, {100, 200}, {300, 40});
    auto* text = label->AddComponent<Text>();
    GameObject* holder = world.CreateObject("Show", canvas->transform());
    holder->SetActive(false);
    auto* show = holder->AddComponent<SliderWithValue>();
    show->slider = slider;
    show->text = text;
    show->unit = "m";
    slider->SetValue(1500.0f);
    holder->SetActive(true);
    EXPECT_EQ(text->text, "1,500.00 m") << "shown at once";
    slider->SetValue(2500.25f);
    EXPECT_EQ(text->text, "2,500.25 m");
    holder->SetActive(false);
    const int before = others;
    slider->SetValue(10.0f);
    EXPECT_EQ(text->text, "2,500.25 m") << "no longer follows";
    EXPECT_EQ(others, before + 1) << "the slider's own wiring still runs";
}

TEST_F(UiTest, AnInitToggleSwitchesOnOnlyWhenTheStoredFlagMatches) {
    auto prefs = SettingsStore::InMemory();
    PlayerPrefs::Bind(prefs.get());
    struct Case {
        bool stored, has, onValue, expectOn;
    };
    for (Case c : {Case{true, true, true, true}, Case{false, true, true, false},
                   Case{false, true, false, true}, Case{true, false, true, false}}) {
        prefs->DeleteAll();
        if (c.has) PlayerPrefs::SetInt("Flag", c.stored ? 1 : 0);
        GameObject* go = world.CreateObject("Toggle", canvas->transform());
        auto* t = go->AddComponent<Toggle>();
        auto* init = go->AddComponent<InitToggle>();
        init->key = "Flag";
        init->onValue = c.onValue;
        init->toggle = t;
        Frame();
        EXPECT_EQ(t->isOn(), c.expectOn) << c.stored << c.has << c.onValue;
        world.DestroyImmediate(go);
    }
    PlayerPrefs::Bind(nullptr);
}

TEST_F(UiTest, AScreenItemHidesAfterItsDelayInRealTimeEvenWhenTheGameIsFrozen) {
    GameObject* parent = world.CreateObject("Panel", canvas->transform());
    GameObject* item = world.CreateObject("Item", parent->transform());
    auto* si = item->AddComponent<ScreenItem>();
    parent->SetActive(false);
    si->Show();
    EXPECT_TRUE(parent->activeSelf()) << "showing an item opens its panel";
    EXPECT_TRUE(item->activeSelf());
    Time::SetTimeScale(0.0f);
    si->Hide(0.4f, false);
    for (int i = 0; i < 18; ++i)
        Frame();
    EXPECT_TRUE(item->activeSelf()) << "0.3 s in";
    for (int i = 0; i < 9; ++i)
        Frame();
    EXPECT_FALSE(item->activeSelf()) << "0.45 s in, at time scale 0";
    Time::SetTimeScale(1.0f);
    si->Hide(0.4f, false);  // inactive and not instant: left alone
    EXPECT_FALSE(item->activeSelf());
    si->Show();
    si->Hide(5.0f, true);
    EXPECT_FALSE(item->activeSelf()) << "an instant hide does not wait";
}

TEST_F(UiTest, EnableButtonOnShowEnablesItsButtonWithTheScreen) {
    Button* b = MakeButton("B", {100, 100});
    b->SetEnabled(false);
    GameObject* go = world.CreateObject("Show", canvas->transform());
    go->SetActive(false);
    go->AddComponent<EnableButtonOnShow>()->button = b;
    go->SetActive(true);
    EXPECT_TRUE(b->enabled());
}

TEST_F(UiTest, AnAnimationStartsAfterItsWaitAndTheShutterFollowsItsSwitch) {
    GameObject* go = world.CreateObject("Shutter", canvas->transform());
    auto* anim = go->AddComponent<Animator>();
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters = {{"COME", AnimParamType::Bool, 0.0f}};
    ctl->states = {{"Up", nullptr, 1.0f}};
    anim->controller = ctl;
    anim->SetEnabled(false);
    GameObject* starter = world.CreateObject("Starter", canvas->transform());
    starter->SetActive(false);
    auto* after = starter->AddComponent<EnableAnimationAfter>();
    after->whichAnimator = anim;
    after->when = 0.5f;
    starter->SetActive(true);
    for (int i = 0; i < 24; ++i)
        Frame();
    EXPECT_FALSE(anim->enabled()) << "0.4 s in";
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_TRUE(anim->enabled()) << "0.6 s in";

    auto* shutter = go->AddComponent<ButtonAnimation>();
    GameObject* sw = world.CreateObject("Switch", canvas->transform());
    auto* toggle = sw->AddComponent<Toggle>();
    Frame();
    toggle->SetIsOn(true);
    shutter->ToggleSettings(toggle);
    EXPECT_TRUE(anim->GetBool("COME"));
    toggle->SetIsOn(false);
    shutter->ToggleSettings(toggle);
    EXPECT_FALSE(anim->GetBool("COME"));
}
