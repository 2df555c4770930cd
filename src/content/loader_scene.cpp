/*
 * Sets up a small scene that shows a title, a bar and a percentage while a second world is built a
 * slice at a time. BuildLoaderScene creates the objects, wires them into one LevelAutoload and
 * calls LoadInto last, so the build exists before the first frame. Start then reveals the title
 * and bar, and Update steps the build and passes its share to Show, which writes both the bar and
 * the label.
 */
#include "content/loader_scene.h"

#include <chrono>
#include <cmath>

#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace bexo::content {

void LevelAutoload::LoadInto(World& target) {
    // A second call drops the build in progress and starts another; until the first call Update
    // returns at once and isDone stays false.
    build_ = std::make_unique<MainSceneBuild>(target);
}

void LevelAutoload::Start() {
    if (GameObject* s = splash.get()) s->SetActive(true);
    if (Slider* bar = progress.get()) bar->gameObject()->SetActive(true);
    Show(0.0f);
}

void LevelAutoload::Update() {
    // The frame that finishes the build still reaches Show below, so the last share is displayed
    // before this return takes over.
    if (!build_ || build_->finished()) return;
    // The frame that shows the loader first is drawn as soon as it can be; the building starts after it.
    if (!shownFirst_) {
        shownFirst_ = true;
        return;
    }
    using Clock = std::chrono::steady_clock;
    // The budget is a fractional count of milliseconds, so it is cast to the clock's own ticks to
    // keep `until` a plain time_point.
    const Clock::time_point until =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(frameBudgetMs));
    // Step runs before the clock is read, so even a budget of 0 builds one part per frame. A part
    // is not interrupted, so a long one overruns the budget.
    while (build_->Step() && Clock::now() < until) {
    }
    Show(build_->progress());
}

void LevelAutoload::Show(float share) {
    if (Slider* bar = progress.get()) bar->SetValueWithoutNotify(share);
    // Rounds up, so 0.421 reads 43%. The small subtraction absorbs float error: a product of
    // 42.000004 still gives 42, and a share of 0 gives 0.
    if (Text* t = progressText.get())
        t->SetNumber(static_cast<long long>(std::ceil(share * 100.0f - 1e-4f)), "%");
}

namespace {

RectTransform* Rect(GameObject* go, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

Text* Label(World& w, const char* name, Transform* parent, Vector2 pos, Vector2 size, float px, Color c) {
    GameObject* go = w.CreateObject(name, parent);
    Rect(go, {0.5f, 0.5f}, pos, size);
    auto* t = go->AddComponent<Text>();
    t->fontSize = px;
    t->color = c;
    t->raycastTarget = false;
    return t;
}

}  // namespace

LevelAutoload* BuildLoaderScene(World& w, World& target) {
    World::CurrentScope scope(&w);
    const Color ink = kLoaderBackdrop, amber = Color::Hex(0xffb320), light = Color::Hex(0xf4f1ea);

    GameObject* canvas = w.CreateObject("LoaderCanvas");
    canvas->AddComponent<Canvas>()->referenceResolution = {1280, 720};
    canvas->AddComponent<RectTransform>()->Stretch();
    // The camera's clear paints the dark background: no quad over the whole screen to shade, and one
    // shader fewer to make ready before the first frame shows.
    w.CreateObject("LoaderCamera")->AddComponent<Camera>()->backgroundColor = ink;

    GameObject* company = w.CreateObject("CompanyCanvas", canvas->transform());
    company->AddComponent<RectTransform>()->Stretch();
    GameObject* splash = w.CreateObject("splash", company->transform());
    splash->AddComponent<RectTransform>()->Stretch();
    splash->SetActive(false);
    Text* title = Label(w, "Title", splash->transform(), {0, 70}, {1000, 140}, 112, light);
    title->SetText("Valiant Bexo");
    title->shadowColor = Color::Hex(0x000000, 0.45f);

    GameObject* barGo = w.CreateObject("Progress", canvas->transform());
    Rect(barGo, {0.5f, 0.5f}, {0, -90}, {560, 22});
    auto* track = barGo->AddComponent<Image>();
    track->color = Color::Hex(0xffffff, 0.14f);
    track->cornerRadius = 11.0f;
    track->raycastTarget = false;
    GameObject* fillGo = w.CreateObject("Fill", barGo->transform());
    auto* fillRect = fillGo->AddComponent<RectTransform>();
    fillRect->Stretch();
    auto* fillImage = fillGo->AddComponent<Image>();
    fillImage->color = amber;
    fillImage->cornerRadius = 11.0f;
    fillImage->raycastTarget = false;
    auto* slider = barGo->AddComponent<Slider>();
    slider->fillRect = fillRect;
    slider->interactable = false;
    // Stays hidden, like the splash, until Start switches both on.
    barGo->SetActive(false);

    Text* percent = Label(w, "ProgressText", canvas->transform(), {0, -135}, {300, 40}, 28, light);

    GameObject* go = w.CreateObject("LevelAutoload");
    auto* autoload = go->AddComponent<LevelAutoload>();
    autoload->progress = slider;
    autoload->progressText = percent;
    autoload->splash = splash;
    autoload->LoadInto(target);
    return autoload;
}

}  // namespace bexo::content
