// Elements the player can point at, select with keys and press: the base of Button, Toggle, Slider and
// InputField. The event system tells it what the pointer and the keys do; it shows its state by
// tinting its target graphic.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace bexo {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.94f, 0.94f, 0.94f, 1.0f};
    Color pressedColor{0.76f, 0.76f, 0.76f, 1.0f};
    Color selectedColor{0.94f, 0.94f, 0.94f, 1.0f};
    Color disabledColor{0.72f, 0.72f, 0.72f, 0.5f};
};

enum class NavigationMode : uint8_t {
    None,       // keys never select it (a button in the middle of play, where the keys steer)
    Automatic,  // the nearest selectable in the direction of the key
};

/// A direction of key navigation: one of (0, 1), (0, -1), (-1, 0), (1, 0).
struct MoveDirection {
    int x = 0, y = 0;
};

class Selectable : public Component {
public:
    enum class State : uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    /// Tinted by the state; the graphic on the same object when left empty.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    NavigationMode navigation = NavigationMode::Automatic;
    /// Neighbours for the keys; an empty one is found by direction.
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
    /// Taken by the keys when nothing is selected: the first button of its screen.
    bool selectFirst = false;

    void Awake() override;
    void OnDisable() override;

    /// Interactable, enabled, active, and every canvas group above it lets it be used.
    bool IsInteractable() const;
    State CurrentState() const;
    /// The tint of CurrentState().
    Color StateColor() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool isSelected() const { return selected_; }
    /// Where the last layout put it (its own rectangle, else its target graphic's), in screen pixels.
    const Rect& screenRect() const { return screenRect_; }
    void SetScreenRect(const Rect& r) { screenRect_ = r; }

    // What the event system tells it.
    virtual void OnPointerEnter() { pointerInside_ = true; }
    virtual void OnPointerExit() { pointerInside_ = false; }
    virtual void OnPointerDown(Vector2 /*screenPoint*/) { pointerDown_ = true; }
    virtual void OnDrag(Vector2 /*screenPoint*/) {}
    virtual void OnPointerUp() { pointerDown_ = false; }
    /// Down and up on it with the same finger.
    virtual void OnPointerClick() {}
    virtual void OnSelect() { selected_ = true; }
    virtual void OnDeselect() { selected_ = false; }
    /// Enter or the gamepad's A while it is selected.
    virtual void OnSubmit() {}
    /// A direction key while it is selected: true when it used the key itself (a slider's step), false
    /// to let the selection move on.
    virtual bool OnMove(MoveDirection /*dir*/) { return false; }
    /// Whether it takes typed text now (an input field being edited).
    virtual bool TakesText() const { return false; }
    /// Typed text: UTF-8, with '\b' for each backspace.
    virtual void OnTextTyped(std::string_view /*typed*/) {}

    /// Asks the event system of its world to select it.
    void Select();

protected:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
    Rect screenRect_;
};

class Button : public Selectable {
public:
    UiEvent<> onClick;

    /// A press by the player: onClick fires when the button can be used.
    void Press();
    void OnPointerClick() override { Press(); }
    void OnSubmit() override { Press(); }
};

}  // namespace bexo
