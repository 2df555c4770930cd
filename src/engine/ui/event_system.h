// Turns the player's touches, keys and typing into interface events: one per world. Pointers (touches
// and the mouse, which is finger 0) enter, leave, press, drag and click the front-most element under
// them; the arrow keys and the gamepad's d-pad move the selection to the nearest selectable in their
// direction; Enter and the gamepad's A submit (click) the selected one; typed text goes to the input
// field being edited. Canvas groups that are not interactable, and inactive objects, take no part.
#pragma once

#include <array>
#include <string_view>

#include "engine/scene/scene.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tree.h"

namespace bexo {

class EventSystem : public Component {
public:
    /// Selected when the keys are first used, if it can be; otherwise the screen's `selectFirst`
    /// selectable, or the first one laid out.
    Ref<Selectable> firstSelected;
    /// Whether the keys move the selection and submit.
    bool sendNavigationEvents = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// The event system of `world` (the first one enabled there), or null.
    static EventSystem* Of(const World& world);

    Selectable* currentSelected() const { return selected_.get(); }
    /// Selects `s` (null: nothing), telling the old and the new one.
    void SetSelected(Selectable* s);
    /// Whether the player is using the keys (the selection is shown with a ring).
    bool navigatingByKeys() const { return byKeys_; }
    /// Whether finger `fingerId` went down on an element that takes pointers: the game leaves that
    /// touch to the interface for its whole life, the frame it ends or is cancelled in included.
    /// Answers for this frame once the event system has updated, which it does before the game's
    /// scripts (it is made with the interface, ahead of them).
    bool IsPointerOverUI(int fingerId) const;

    /// Typed text for the input field being edited, UTF-8, '\b' for a backspace; taken next frame.
    void TypeText(std::string_view utf8);

    /// The layout the last events were worked out on.
    const UiTree& tree() const { return tree_; }
    /// Lays the interface out again for the world's screen (done by itself whenever events need it).
    const UiTree& Layout();

private:
    struct Pointer {
        int finger = -1;  // -1: free
        Ref<Selectable> hover, press;
        bool overUI = false;
        bool lifted = false;  // ended this frame: freed next frame, so its mark lasts the frame out
    };
    Pointer* PointerFor(int finger, bool create);
    void HandlePointers(const InputState& in);
    void HandleKeys(const InputState& in);
    void SetHover(Pointer& p, Selectable* s);
    bool Usable(const Selectable* s) const;
    Selectable* DefaultSelectable();
    Selectable* FindInDirection(Selectable* from, MoveDirection dir);

    UiTree tree_;
    bool laidOut_ = false;  // in this Update
    Ref<Selectable> selected_;
    std::array<Pointer, 10> pointers_{};
    bool byKeys_ = false;
    float lookForDefaultAt_ = 0.0f;
    std::array<char, 256> typed_{};
    size_t typedCount_ = 0;
};

}  // namespace bexo
