// Full-screen interface panels by name, with a history of the screens shown.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "game/ui/hud.h"

namespace bexo {

class MenuScreen : public Component {
public:
    enum class TransitionDirection { Forward = 0, Back = 1 };
    void Awake() override;
    virtual void Show(float fade, TransitionDirection direction);
    virtual void Hide(float fade, TransitionDirection direction);
    bool isShown() const { return gameObject()->activeSelf(); }
};

class MenuSystem : public Component, public SceneSingleton<MenuSystem> {
public:
    Ref<HUD> hud;

    void Awake() override;
    void OnDestroy() override;

    HUD* GetHUD() const { return hud.get(); }
    /// The screen whose object has this name, or null.
    MenuScreen* Find(std::string_view name) const;
    /// Replaces the current screen by `screen` (forward) and puts it on the history.
    void ShowScreen(MenuScreen* screen, float fade = 0.5f);
    /// Hides `screen`; with Back the previous screen in the history comes back.
    void HideScreen(MenuScreen* screen, float fade, MenuScreen::TransitionDirection direction);
    /// Leaves every menu: the current screen hides and the history is cleared.
    void ExitAll(float fade);
    MenuScreen* CurrentScreen() const { return history_.empty() ? nullptr : history_.back().get(); }
    bool IsCurrent(const MenuScreen* s) const { return s && CurrentScreen() == s; }

private:
    std::unordered_map<std::string, Ref<MenuScreen>> screens_;
    std::vector<Ref<MenuScreen>> history_;
};

}  // namespace bexo
