/*
 * Holds the run's display state: the HUD switches its children as a group, and the popup keeps one
 * message until its time runs out.
 */
#include "game/ui/hud.h"

namespace bexo {

void HUD::SetShown(bool on) {
    shown = on;
    for (Transform* c : transform()->children())
        c->gameObject()->SetActive(on);
}

void InfoPopup::ShowMessage(const std::string& msg, float duration, float fadeTime) {
    message = msg;
    countdown = false;
    hideAt = Time::time() + duration + fadeTime;
}

void InfoPopup::ShowCountdown(const std::string& msg, float duration, float fadeTime) {
    ShowMessage(msg, duration, fadeTime);
    // Set after ShowMessage, which clears the flag.
    countdown = true;
}

void InfoPopup::HideCountdown() {
    // A plain message that has replaced a countdown is left standing.
    if (countdown) message.clear();
    countdown = false;
}

void InfoPopup::Update() {
    if (!message.empty() && Time::time() >= hideAt) message.clear();
}

}  // namespace bexo
