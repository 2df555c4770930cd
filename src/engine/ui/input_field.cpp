/*
 * Holds an editable value and keeps its label and placeholder in step with it. Submitting toggles
 * focus, and typed text is accepted only while the field is focused and interactable. Each change
 * to the value is shown before onValueChanged is raised, and ending an edit raises onEndEdit.
 */
#include "engine/ui/input_field.h"

namespace bexo {

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (!selected_) Select();
    focused_ = true;
    ShowText();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that calls this again returns at the check above.
    focused_ = false;
    ShowText();
    onEndEdit.Invoke(text);
}

void InputField::OnSubmit() {
    if (focused_)
        DeactivateInputField();
    else
        ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    focused_ = false;
}

std::string_view InputField::Limit(std::string_view s) const {
    if (characterLimit <= 0) return s;
    size_t i = 0;
    // Steps by code point so the cut never splits one: with a limit of 2, "éab" keeps 3 bytes.
    for (int n = 0; n < characterLimit && i < s.size(); ++n)
        NextCodePoint(s, i);
    return s.substr(0, i);
}

void InputField::SetTextWithoutNotify(std::string_view s) {
    s = Limit(s);
    text.assign(s.data(), s.size());
    ShowText();
}

void InputField::SetText(std::string_view s) {
    s = Limit(s);
    // Compared after the cut, so text that differs only past the limit raises no event.
    if (std::string_view(text) == s) return;
    SetTextWithoutNotify(s);
    onValueChanged.Invoke(text);
}

void InputField::OnTextTyped(std::string_view typed) {
    if (!focused_ || !IsInteractable()) return;
    bool changed = false;
    size_t count = CodePointCount(text);
    for (size_t i = 0; i < typed.size();) {
        const size_t at = i;
        uint32_t cp = NextCodePoint(typed, i);
        if (cp == '\b') {
            if (!text.empty()) {
                text.erase(PreviousCodePointStart(text, text.size()));
                --count;
                changed = true;
            }
            continue;
        }
        // Control characters and broken sequences never get into the value.
        if (cp < 0x20 || cp == 0x7f || cp == 0xfffd) continue;
        // Skips rather than stops, so a later backspace still counts: at limit 3, "abc" given 'd',
        // backspace, 'e' becomes "abe".
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) continue;
        text.append(typed.substr(at, i - at));
        ++count;
        changed = true;
    }
    if (!changed) return;
    ShowText();
    onValueChanged.Invoke(text);
}

void InputField::ShowText() {
    if (Text* t = textComponent.get()) t->SetText(text);
    if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty() && !focused_);
}

}  // namespace bexo
