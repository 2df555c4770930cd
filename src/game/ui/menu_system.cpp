/*
 * Moves the player between full-screen panels. MenuSystem keeps a name table and a history whose
 * last entry is the current screen; it changes the history at once and then lets the screens
 * animate, passing the next Show as the callback of the running Hide. Each MenuScreen drives its
 * own alpha and position tweens and drops the old pair before starting new ones. ScreenItem works
 * separately, with coroutines that set an animator switch and select a first button.
 */
#include "game/ui/menu_system.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/game_manager.h"

namespace bexo {

using SimpleTween::SimpleTweener;

// ---- MenuScreen ---------------------------------------------------------------------------------------

void MenuScreen::Awake() {
    canvasGroup = GetComponent<CanvasGroup>();
    rectXfm = GetComponent<RectTransform>();
    SetAlpha(0.0f);
}

void MenuScreen::OnDestroy() {
    StopTweens();
}

float MenuScreen::Alpha() const {
    const CanvasGroup* g = canvasGroup.get();
    return g ? g->alpha : 1.0f;
}

void MenuScreen::SetAlpha(float a) {
    if (CanvasGroup* g = canvasGroup.get()) g->alpha = a;
}

// Called at the head of every transition, so an old fade and a new one do not both drive the same
// alpha and position. Also called on destruction, because the alpha getters capture this.
void MenuScreen::StopTweens() {
    SimpleTweener::RemoveTween(alphaTween);
    SimpleTweener::RemoveTween(posTween);
    alphaTween = nullptr;
    posTween = nullptr;
}

void MenuScreen::Show(float fade, TransitionDirection, Callback callback) {
    if (SessionStats* s = GameManager::Stats()) s->CountScreen(gameObject()->name);
    // Activation comes before the cached parts are used: a screen that has not woken yet gets its
    // canvas group and rectangle from Awake.
    gameObject()->SetActive(true);
    StopTweens();
    if (fade <= 0.0f) {
        SetAlpha(1.0f);
        if (RectTransform* rt = rectXfm.get()) rt->anchoredPosition = {0.0f, 0.0f};
        if (callback) callback();
        return;
    }
    Ref<CanvasGroup> group = canvasGroup;
    // The fade starts from the present alpha, so a show that cuts into a half-finished hide
    // continues from there. It runs on real time and therefore also works while the game's time
    // scale is 0.
    alphaTween = SimpleTweener::AddTween([this] { return Alpha(); },
                                         [group](float a) {
                                             if (CanvasGroup* g = group.get()) g->alpha = a;
                                         },
                                         1.0f, fade)
                     .OnCompleted(std::move(callback))
                     .UseRealTime(true);
    Ref<RectTransform> rect = rectXfm;
    if (rect) {
        // Unlike the alpha, the position jumps to the offset first, so the slide covers the full
        // distance each time.
        rect->anchoredPosition = kSlideOffset;
        posTween = SimpleTweener::AddTween([rect] { return rect ? rect->anchoredPosition : Vector2{}; },
                                           [rect](Vector2 p) {
                                               if (RectTransform* rt = rect.get()) rt->anchoredPosition = p;
                                           },
                                           Vector2{0.0f, 0.0f}, fade)
                       .UseRealTime(true);
    }
}

void MenuScreen::Hide(float fade, TransitionDirection, Callback callback) {
    StopTweens();
    if (fade <= 0.0f) {
        SetAlpha(0.0f);
        gameObject()->SetActive(false);
        if (callback) callback();
        return;
    }
    Ref<CanvasGroup> group = canvasGroup;
    // Held by reference and checked at the end, as the object may be gone by the time the fade
    // completes.
    Ref<GameObject> self = gameObject();
    alphaTween = SimpleTweener::AddTween([this] { return Alpha(); },
                                         [group](float a) {
                                             if (CanvasGroup* g = group.get()) g->alpha = a;
                                         },
                                         0.0f, fade)
                     .OnCompleted([self, cb = std::move(callback)] {
                         // The screen is switched off before the callback runs, so a chained Show
                         // begins with this one already inactive.
                         if (GameObject* go = self.get()) go->SetActive(false);
                         if (cb) cb();
                     })
                     .UseRealTime(true);
    Ref<RectTransform> rect = rectXfm;
    if (rect)
        posTween = SimpleTweener::AddTween([rect] { return rect ? rect->anchoredPosition : Vector2{}; },
                                           [rect](Vector2 p) {
                                               if (RectTransform* rt = rect.get()) rt->anchoredPosition = p;
                                           },
                                           kSlideOffset, fade)
                       .UseRealTime(true);
}

// ---- MenuSystem ---------------------------------------------------------------------------------------

void MenuSystem::Awake() {
    Claim(this);
    std::vector<MenuScreen*> found;
    gameObject()->GetComponentsInChildren(found, true);
    if (GameObject* canvas = World::current()->Find("Canvas")) canvas->GetComponentsInChildren(found, true);
    // The object name is the key: of two screens with the same name, the one found later replaces
    // the earlier one.
    for (MenuScreen* s : found)
        screens_[s->gameObject()->name] = s;
    history_.reserve(16);
}

void MenuSystem::Start() {
    // The check for the current screen spares one that was shown before Start ran.
    for (auto& [name, ref] : screens_)
        if (MenuScreen* s = ref.get(); s && !IsCurrent(s)) s->gameObject()->SetActive(false);
}

void MenuSystem::OnDestroy() {
    Release(this);
}

MenuScreen* MenuSystem::Find(std::string_view name) const {
    auto it = screens_.find(std::string(name));
    return it == screens_.end() ? nullptr : it->second.get();
}

MenuScreen* MenuSystem::GetScreen(std::string_view name) const {
    MenuScreen* s = Find(name);
    if (!s) Debug::LogWarning("no menu screen is called \"" + std::string(name) + "\"");
    return s;
}

void MenuSystem::ShowScreen(MenuScreen* screen, float fade, Callback callback) {
    if (!screen) {
        Debug::LogWarning("Attempting to show null Menu Screen");
        return;
    }
    // Read before the new entry is added, because CurrentScreen looks at the end of the history.
    MenuScreen* previous = CurrentScreen();
    // The new screen counts as current from here on, although it stays hidden until the previous
    // one has left.
    history_.emplace_back(screen);
    if (!previous) {
        screen->Show(fade, MenuScreen::TransitionDirection::Forward, std::move(callback));
        return;
    }
    // With a fade of 0.5 the old screen takes half a second to leave and the new one another half
    // to arrive, so the callback comes after about one second. If the new screen is destroyed in
    // between, neither its Show nor the callback runs.
    previous->Hide(fade, MenuScreen::TransitionDirection::Forward,
                   [next = Ref<MenuScreen>(screen), fade, cb = std::move(callback)]() mutable {
                       if (MenuScreen* s = next.get())
                           s->Show(fade, MenuScreen::TransitionDirection::Forward, std::move(cb));
                   });
}

void MenuSystem::GoBack(float fade, Callback callback) {
    if (history_.empty()) return;
    Ref<MenuScreen> top = history_.back();
    history_.pop_back();
    // The screen below stays in the history and becomes the current one. From a history of Home,
    // Shop, the Shop entry is removed and Home is shown.
    Ref<MenuScreen> previous = history_.empty() ? Ref<MenuScreen>() : history_.back();
    // The top screen no longer exists, so there is no hide to wait for and the one below shows
    // straight away.
    if (!top) {
        if (MenuScreen* p = previous.get())
            p->Show(fade, MenuScreen::TransitionDirection::Back, std::move(callback));
        return;
    }
    // The last screen leaves with nothing beneath it, so the callback belongs to its hide.
    if (!previous) {
        top->Hide(fade, MenuScreen::TransitionDirection::Back, std::move(callback));
        return;
    }
    top->Hide(fade, MenuScreen::TransitionDirection::Back,
              [previous, fade, cb = std::move(callback)]() mutable {
                  if (MenuScreen* p = previous.get())
                      p->Show(fade, MenuScreen::TransitionDirection::Back, std::move(cb));
              });
}

void MenuSystem::ExitAll(float fade, Callback callback) {
    if (history_.empty()) return;
    // Copied out before the history is cleared. Hiding the top alone is enough, since ShowScreen
    // hides each screen as the next one goes over it.
    Ref<MenuScreen> top = history_.back();
    history_.clear();
    if (MenuScreen* t = top.get()) t->Hide(fade, MenuScreen::TransitionDirection::Back, std::move(callback));
}

void MenuSystem::HideScreen(MenuScreen* screen, float fade, MenuScreen::TransitionDirection direction) {
    if (!screen) return;
    if (IsCurrent(screen)) {
        // GoBack removes the entry itself, so this path must return before the pop below. In the
        // Forward case the entry is dropped and the screen underneath becomes current without
        // being shown.
        if (direction == MenuScreen::TransitionDirection::Back) {
            GoBack(fade);
            return;
        }
        history_.pop_back();
    }
    screen->Hide(fade, direction);
}

// ---- ScreenItem ---------------------------------------------------------------------------------------

void ScreenItem::OnEnable() {
    if (firstSelectedButton) StartCoroutine(SelectFirst());
}

void ScreenItem::Show() {
    // The parent goes on first, since an item under an inactive parent would not be active in the
    // scene.
    if (Transform* parent = transform()->parent()) parent->gameObject()->SetActive(true);
    gameObject()->SetActive(true);
    if (anim) StartCoroutine(Come());
}

void ScreenItem::Hide() {
    gameObject()->SetActive(false);
}

void ScreenItem::Hide(float after, bool instantHide) {
    if (instantHide) {
        gameObject()->SetActive(false);
        return;
    }
    if (gameObject()->activeInHierarchy()) StartCoroutine(HideAfter(after));
}

Routine ScreenItem::Come() {
    // Waits frame by frame until the animator is running before the switch is set, and gives up if
    // the animator disappears.
    while (anim && !anim->isActiveAndEnabled())
        co_await NextFrame();
    if (Animator* a = anim.get()) a->SetBool("COME", true);
}

Routine ScreenItem::HideAfter(float after) {
    if (Animator* a = anim.get()) a->SetBool("COME", false);
    co_await WaitForSecondsRealtime(after);
    gameObject()->SetActive(false);
}

Routine ScreenItem::SelectFirst() {
    co_await WaitForSecondsRealtime(0.5f);
    co_await WaitForEndOfFrame();
    // Looked up after the waits, because the button may have been destroyed meanwhile.
    Selectable* s = firstSelectedButton.get();
    if (!s) co_return;
    if (EventSystem* es = EventSystem::Of(*World::current())) es->SetSelected(s);
}

}  // namespace bexo
