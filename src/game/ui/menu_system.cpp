#include "game/ui/menu_system.h"

namespace bexo {

void MenuScreen::Awake() {}

void MenuScreen::Show(float, TransitionDirection) {
    gameObject()->SetActive(true);
}
void MenuScreen::Hide(float, TransitionDirection) {
    gameObject()->SetActive(false);
}

void MenuSystem::Awake() {
    Claim(this);
    std::vector<MenuScreen*> found;
    gameObject()->GetComponentsInChildren(found, true);
    if (GameObject* canvas = World::current()->Find("Canvas")) canvas->GetComponentsInChildren(found, true);
    for (MenuScreen* s : found)
        screens_[s->gameObject()->name] = s;
    history_.reserve(16);
}

void MenuSystem::OnDestroy() {
    Release(this);
}

MenuScreen* MenuSystem::Find(std::string_view name) const {
    auto it = screens_.find(std::string(name));
    return it == screens_.end() ? nullptr : it->second.get();
}

void MenuSystem::ShowScreen(MenuScreen* screen, float fade) {
    if (!screen) return;
    if (MenuScreen* cur = CurrentScreen(); cur && cur != screen)
        cur->Hide(fade, MenuScreen::TransitionDirection::Forward);
    if (!IsCurrent(screen)) history_.emplace_back(screen);
    screen->Show(fade, MenuScreen::TransitionDirection::Forward);
}

void MenuSystem::HideScreen(MenuScreen* screen, float fade, MenuScreen::TransitionDirection direction) {
    if (!screen) return;
    screen->Hide(fade, direction);
    if (IsCurrent(screen)) {
        history_.pop_back();
        if (direction == MenuScreen::TransitionDirection::Back)
            if (MenuScreen* prev = CurrentScreen()) prev->Show(fade, direction);
    }
}

void MenuSystem::ExitAll(float fade) {
    if (MenuScreen* cur = CurrentScreen()) cur->Hide(fade, MenuScreen::TransitionDirection::Back);
    for (auto& s : screens_)
        if (MenuScreen* m = s.second.get()) m->gameObject()->SetActive(false);
    history_.clear();
}

}  // namespace bexo
