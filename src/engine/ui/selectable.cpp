/*
 * Works out a widget's state on demand from its pointer and selection flags and the canvas groups
 * above it. StateColor asks CurrentState, which asks IsInteractable first, so being unusable
 * outranks every other state, and no result is cached.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"

namespace bexo {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    // Otherwise an element disabled in mid-press would come back as Pressed. The selection flag is
    // left as it is.
    pointerInside_ = pointerDown_ = false;
}

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // The walk starts at this object itself. A blocking group refuses before its
    // ignoreParentGroups is looked at, and that flag then hides whatever groups sit higher up.
    for (const Transform* t = transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    if (selected_) return State::Selected;
    return State::Normal;
}

Color Selectable::StateColor() const {
    switch (CurrentState()) {
        case State::Highlighted:
            return colors.highlightedColor;
        case State::Pressed:
            return colors.pressedColor;
        case State::Selected:
            return colors.selectedColor;
        case State::Disabled:
            return colors.disabledColor;
        case State::Normal:
            break;
    }
    return colors.normalColor;
}

void Selectable::Select() {
    if (GameObject* go = gameObject())
        if (World* w = go->world())
            if (EventSystem* es = EventSystem::Of(*w)) es->SetSelected(this);
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace bexo
