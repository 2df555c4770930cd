// A line of text the player types: a click or Enter starts editing, typed characters and backspace
// change it, Enter (or selecting something else) ends it.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/selectable.h"

namespace bexo {

class InputField : public Selectable {
public:
    InputField() { text.reserve(63); }
    InputField(const InputField&) = default;

    /// The value; change it through SetText so the label follows.
    std::string text;
    /// Most characters (code points) it holds; 0 for no limit.
    int characterLimit = 0;
    /// The label that shows the text, and what shows while it is empty; both optional.
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    UiEvent<const std::string&> onValueChanged;
    /// Editing ended (Enter, or the selection moved on) with this text.
    UiEvent<const std::string&> onEndEdit;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    /// Cut to the limit; handlers hear a change.
    void SetText(std::string_view s);
    void SetTextWithoutNotify(std::string_view s);

    void OnEnable() override { ShowText(); }
    void OnDisable() override;
    void OnPointerClick() override { ActivateInputField(); }
    void OnSubmit() override;
    void OnDeselect() override;
    bool TakesText() const override { return focused_; }
    void OnTextTyped(std::string_view typed) override;

private:
    void ShowText();
    std::string_view Limit(std::string_view s) const;
    bool focused_ = false;
};

}  // namespace bexo
