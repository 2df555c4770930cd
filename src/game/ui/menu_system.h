// Full-screen interface panels by name, with a history of the screens shown. A screen fades its canvas
// group and slides its rectangle in and out on the tween scheduler; a transition's callback runs when it
// ends, which is how one screen's hide is chained to the next one's show.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/hud.h"
#include "game/ui/simple_tween.h"

namespace bexo {

class Selectable;
class Animator;

class MenuScreen : public Component {
public:
    enum class TransitionDirection { Forward = 0, Back = 1 };
    using Callback = SimpleTween::Callback;
    /// How far below its rest position a screen starts to appear and ends up when it leaves.
    static constexpr Vector2 kSlideOffset{0.0f, -30.0f};

    Ref<CanvasGroup> canvasGroup;
    Ref<RectTransform> rectXfm;
    SimpleTween::TweenRef alphaTween, posTween;

    /// Caches the canvas group and rectangle and makes the screen transparent.
    void Awake() override;
    void OnDestroy() override;
    /// Activates the screen and fades it in while it slides up into place; with fade 0 at once, and the
    /// callback runs before the call returns. A running transition of this screen is dropped unfinished.
    virtual void Show(float fade, TransitionDirection direction, Callback callback = {});
    /// Fades the screen out while it slides down, then deactivates it and runs the callback.
    virtual void Hide(float fade, TransitionDirection direction, Callback callback = {});
    bool isShown() const { return gameObject()->activeSelf(); }
    CanvasGroup* CanvasGroupOf() const { return canvasGroup.get(); }

private:
    void StopTweens();
    float Alpha() const;
    void SetAlpha(float a);
};

class MenuSystem : public Component, public SceneSingleton<MenuSystem> {
public:
    using Callback = MenuScreen::Callback;
    Ref<HUD> hud;

    void Awake() override;
    /// Every screen that is not the current one starts hidden.
    void Start() override;
    void OnDestroy() override;

    HUD* GetHUD() const { return hud.get(); }
    /// The screen whose object has this name, or null.
    MenuScreen* Find(std::string_view name) const;
    /// The screen registered under `name`; an unknown name is logged as a warning and gives null.
    MenuScreen* GetScreen(std::string_view name) const;
    /// Forward to `screen`: it goes on the history, the current screen hides and `screen` shows once
    /// that hide is over. A null screen is logged and changes nothing.
    void ShowScreen(MenuScreen* screen, float fade = 0.5f, Callback callback = {});
    /// Back to the previous screen in the history: the current one hides, then the one below shows. With
    /// an empty history nothing happens and the callback never runs.
    void GoBack(float fade, Callback callback = {});
    /// Hides the current screen and forgets the history. Nothing happens with an empty history.
    void ExitAll(float fade, Callback callback = {});
    /// Hides `screen`; when it is the current one it leaves the history, and with Back the screen below
    /// it shows again. The pause screen, which never goes on the history, is hidden this way.
    void HideScreen(MenuScreen* screen, float fade, MenuScreen::TransitionDirection direction);
    MenuScreen* CurrentScreen() const { return history_.empty() ? nullptr : history_.back().get(); }
    bool IsCurrent(const MenuScreen* s) const { return s && CurrentScreen() == s; }
    size_t HistorySize() const { return history_.size(); }

private:
    std::unordered_map<std::string, Ref<MenuScreen>> screens_;
    std::vector<Ref<MenuScreen>> history_;
};

/// A panel inside a screen that animates in and out through its animator's "COME" switch, and hands the
/// key and gamepad selection to its first button when it opens.
class ScreenItem : public Component {
public:
    Ref<Animator> anim;
    Ref<Selectable> firstSelectedButton;

    void OnEnable() override;
    void Show();
    void Hide();
    /// Hides after `after` seconds of real time (the animator told to leave first), or at once with
    /// `instantHide`. An inactive item waiting for a delayed hide is left alone.
    void Hide(float after, bool instantHide);

private:
    Routine Come();
    Routine HideAfter(float after);
    Routine SelectFirst();
};

}  // namespace bexo
