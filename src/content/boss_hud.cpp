#include "content/boss_hud.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/enemies/villain_manager.h"

namespace bexo::content {

namespace {

const Color kPill = Color::Hex(0x141b36, 0.72f);
const Color kHealth = Color::Hex(0xff3b30);
const Color kHealthDeep = Color::Hex(0x5a0c10, 0.9f);
const Color kNotice = Color::Hex(0xffd35c);

RectTransform* Rect(GameObject* go) {
    if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

GameObject* Node(World& w, const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = w.CreateObject(name, parent);
    RectTransform* rt = Rect(go);
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

Image* Fill(GameObject* go, Color c, float radius) {
    auto* img = go->AddComponent<Image>();
    img->color = c;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    return img;
}

Text* Caption(World& w, const char* name, Transform* parent, const char* s, float size, Color c,
              TextAnchor align) {
    GameObject* go = w.CreateObject(name, parent);
    Rect(go)->Stretch();
    auto* t = go->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    t->fontStyle = FontStyle::Bold;
    t->shadowColor = Color::Hex(0x000000, 0.5f);
    t->shadowOffset = {2, -3};
    return t;
}

/// The notice shows while "COME" holds: the animator switches its panel on and off.
std::shared_ptr<AnimatorController> NoticeController() {
    auto hidden = std::make_shared<AnimationClip>();
    hidden->name = "Hidden";
    hidden->tracks = {{"Panel", AnimProperty::Active, {{0.0f, 0.0f}}}};
    auto come = std::make_shared<AnimationClip>();
    come->name = "Come";
    come->tracks = {{"Panel", AnimProperty::Active, {{0.0f, 1.0f}}}};
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"COME", AnimParamType::Bool, 0.0f}};
    c->states = {{"Hidden", hidden, 1.0f}, {"Come", come, 1.0f}};
    c->transitions = {{0, 1, {{"COME", AnimCondition::Mode::If, 0}}, false, 1.0f},
                      {1, 0, {{"COME", AnimCondition::Mode::IfNot, 0}}, false, 1.0f}};
    return c;
}

}  // namespace

BossHud BuildBossHud(World& w, Transform* canvas) {
    BossHud out;
    Transform* hudRoot = canvas ? canvas->Find("HUD") : nullptr;
    if (!hudRoot) return out;
    // One holder under the HUD, which shows and hides with it; what is inside shows on its own terms.
    GameObject* holder = w.CreateObject("BossHud", hudRoot);
    Rect(holder)->Stretch();
    Transform* hud = holder->transform();

    // The villain's health: a wide red bar at the bottom centre (he hovers at the top of the view), over a
    // dark track, "BOSS" on its left.
    GameObject* bar = Node(w, "BossHealth", hud, {0.5f, 0.0f}, {0, 36}, {620, 58});
    Fill(bar, kPill, 29);
    GameObject* badge = Node(w, "Badge", bar->transform(), {0.0f, 0.5f}, {10, 0}, {112, 40});
    Fill(badge, kHealth, 20);
    Caption(w, "Label", badge->transform(), "BOSS", 28, Color::white(), TextAnchor::MiddleCenter);
    GameObject* track = Node(w, "Track", bar->transform(), {0.0f, 0.5f}, {134, 0}, {470, 30});
    Fill(track, kHealthDeep, 15);
    GameObject* fill = w.CreateObject("Fill", track->transform());
    RectTransform* fillRt = Rect(fill);
    fillRt->anchorMin = {0, 0};
    fillRt->anchorMax = {1, 1};
    fillRt->pivot = {0, 0.5f};
    fillRt->Stretch(3, 3, 3, 3);
    Fill(fill, kHealth, 12);
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fillRt;
    slider->interactable = false;
    slider->navigation = NavigationMode::None;
    slider->SetValueWithoutNotify(1.0f);
    bar->SetActive(false);
    out.health = slider;

    // The notice of the next villain, under the distance read-out.
    GameObject* notifier = Node(w, "VillainNotifier", hud, {0.5f, 1.0f}, {0, -190}, {640, 64});
    GameObject* panel = w.CreateObject("Panel", notifier->transform());
    Rect(panel)->Stretch();
    Fill(panel, kPill, 32);
    Text* notice = Caption(w, "Notice", panel->transform(), "", 34, kNotice, TextAnchor::MiddleCenter);
    notice->text.reserve(64);  // the notice is written in play: no allocation
    panel->SetActive(false);
    auto* anim = notifier->AddComponent<Animator>();
    anim->controller = NoticeController();
    out.notifier = anim;
    out.notice = notice;

    // The route bar: where the villains wait along the road ahead, a thin line at the bottom left.
    GameObject* route = Node(w, "VillainRoute", hud, {0.0f, 0.0f}, {28, 28}, {300, 10});
    Fill(route, Color::Hex(0xffffff, 0.35f), 5);
    auto* placement = route->AddComponent<VillainPlacement>();
    placement->bar = Rect(route);
    for (int i = 0; i < 3; ++i) {
        GameObject* icon = Node(w, "VillainIcon", route->transform(), {0.5f, 0.5f}, {0, 0}, {18, 18});
        Fill(icon, i == 0 ? kHealth : Color::Hex(0xff9a3c), 9);
        placement->villainIcons.emplace_back(Rect(icon));
    }
    return out;
}

}  // namespace bexo::content
