/*
 * Decides which selectable gets each pointer, key and text event of a world. Each Update drops a
 * selection that is no longer usable, then handles touches, then keys, and last may pick a default
 * selection. The first of these steps to need the layout builds it, and laidOut_ lets the later
 * ones reuse it. A navigation or submit key sets byKeys_ and a new touch clears it; only while it
 * is set is a default picked unasked. TypeText gathers text between updates for the key step.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bexo {

namespace {
std::vector<EventSystem*>& Enabled() {
    static std::vector<EventSystem*> list = [] {
        std::vector<EventSystem*> v;
        v.reserve(8);
        return v;
    }();
    return list;
}

// While the keys drive the interface and nothing is selected, a newly shown screen's first button is
// picked up within this much real time.
constexpr float kDefaultLookEvery = 0.25f;
}  // namespace

void EventSystem::Awake() {
    selected_ = nullptr;
}

void EventSystem::OnEnable() {
    Enabled().push_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    for (Pointer& p : pointers_) {
        // A press cut short here ends with a pointer-up and no click, and the hover is left too;
        // the emptied slot then ignores the rest of that touch.
        if (Selectable* s = p.press.get()) s->OnPointerUp();
        SetHover(p, nullptr);
        p = Pointer{};
    }
}

EventSystem* EventSystem::Of(const World& world) {
    for (EventSystem* es : Enabled())
        if (es->gameObject()->world() == &world) return es;
    return nullptr;
}

const UiTree& EventSystem::Layout() {
    const InputState& in = gameObject()->world()->input;
    tree_.Build(*gameObject()->world(), in.width(), in.height());
    laidOut_ = true;
    return tree_;
}

void EventSystem::SetSelected(Selectable* s) {
    Selectable* old = selected_.get();
    if (old == s) return;
    // Stored before the handlers run, so a handler that asks for the current selection already
    // sees the new one.
    selected_ = s;
    if (old) old->OnDeselect();
    // A deselect handler may itself have chosen something else.
    if (s && selected_.get() == s) s->OnSelect();
}

bool EventSystem::IsPointerOverUI(int fingerId) const {
    for (const Pointer& p : pointers_)
        if (p.finger == fingerId) return p.overUI;
    return false;
}

void EventSystem::TypeText(std::string_view utf8) {
    const size_t room = typed_.size() - typedCount_;
    if (utf8.size() > room) return;  // more than a frame's worth of typing: dropped whole, never cut
    utf8.copy(typed_.data() + typedCount_, utf8.size());
    typedCount_ += utf8.size();
}

// Finds the slot of a finger, or claims a free one if create is set. Null means that all ten slots
// are taken or that the touch was never seen to begin; HandlePointers skips such a touch.
EventSystem::Pointer* EventSystem::PointerFor(int finger, bool create) {
    for (Pointer& p : pointers_)
        if (p.finger == finger) return &p;
    if (!create) return nullptr;
    for (Pointer& p : pointers_)
        if (p.finger < 0) {
            p.finger = finger;
            return &p;
        }
    return nullptr;
}

void EventSystem::SetHover(Pointer& p, Selectable* s) {
    Selectable* old = p.hover.get();
    if (old == s) return;
    p.hover = s;
    if (old) old->OnPointerExit();
    if (s) s->OnPointerEnter();
}

bool EventSystem::Usable(const Selectable* s) const {
    return s && s->IsInteractable();
}

void EventSystem::Update() {
    const InputState& in = gameObject()->world()->input;
    laidOut_ = false;
    bool lost = false;
    // A reference can be set while get() gives null. SetSelected(nullptr) would then return early,
    // seeing no change, so the reference is also cleared directly below.
    if (selected_.unchecked() && !Usable(selected_.get())) {
        SetSelected(nullptr);
        selected_ = nullptr;
        lost = true;
    }
    HandlePointers(in);
    HandleKeys(in);
    // Text that no field took is thrown away here, so it cannot turn up in a field selected later.
    typedCount_ = 0;
    // A selection lost in this update is replaced at once; otherwise the search, which may need a
    // layout, runs only when its timer is due.
    if (byKeys_ && sendNavigationEvents && !selected_.get() &&
        (lost || Time::unscaledTime() >= lookForDefaultAt_)) {
        lookForDefaultAt_ = Time::unscaledTime() + kDefaultLookEvery;
        if (Selectable* d = DefaultSelectable()) SetSelected(d);
    }
}

void EventSystem::HandlePointers(const InputState& in) {
    // Slots lifted in the last update are freed before the new touches are read, so a finger
    // number that comes down again starts with a fresh slot.
    for (Pointer& p : pointers_)
        if (p.lifted) p = Pointer{};
    for (int i = 0; i < in.touchCount(); ++i) {
        const Touch& t = in.GetTouch(i);
        if (t.phase == TouchPhase::Stationary) continue;
        Pointer* p = PointerFor(t.fingerId, t.phase == TouchPhase::Began);
        if (!p) continue;
        if (!laidOut_) Layout();
        Selectable* under = nullptr;
        if (t.phase != TouchPhase::Canceled) {
            int hit = tree_.Raycast(t.position);
            // Set only when the touch begins, and for any element hit, selectable or not; sliding
            // on or off the interface later does not change it.
            if (t.phase == TouchPhase::Began) p->overUI = hit >= 0;
            under = hit >= 0 ? tree_.SelectableFor(hit) : nullptr;
        }
        switch (t.phase) {
            case TouchPhase::Began:
                byKeys_ = false;
                SetHover(*p, under);
                if (Usable(under)) {
                    p->press = under;
                    // Only what the keys could reach stays selected: a button in the middle of play
                    // must not be pressed later by a key that also jumps.
                    SetSelected(under->navigation != NavigationMode::None ? under : nullptr);
                    under->OnPointerDown(t.position);
                } else {
                    p->press = nullptr;
                    SetSelected(nullptr);  // a press elsewhere ends an edit and drops the selection
                }
                break;
            case TouchPhase::Moved:
                SetHover(*p, under);
                // The drag goes to the element that was pressed, even when the finger has moved
                // off it.
                if (Selectable* s = p->press.get()) s->OnDrag(t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                SetHover(*p, under);
                Selectable* s = p->press.get();
                if (s) {
                    s->OnPointerUp();
                    // A click needs the finger to lift over the element it pressed. Usability is
                    // asked again after OnPointerUp, whose handler may have changed it. A
                    // cancelled touch never clicks.
                    if (t.phase == TouchPhase::Ended && under == s && Usable(s)) s->OnPointerClick();
                }
                SetHover(*p, nullptr);
                p->press = nullptr;
                p->lifted = true;
                break;
            }
            case TouchPhase::Stationary:
                break;
        }
    }
}

void EventSystem::HandleKeys(const InputState& in) {
    if (!sendNavigationEvents) return;
    Selectable* sel = selected_.get();
    const bool submit = in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::JoystickButton0);
    if (sel && sel->TakesText()) {
        // While a field is edited the keys belong to its text.
        if (typedCount_) sel->OnTextTyped(std::string_view(typed_.data(), typedCount_));
        // Submit follows the typed text, so characters that arrive in the same frame are in the
        // field before it is submitted.
        if (submit) sel->OnSubmit();
        return;
    }
    MoveDirection dir;
    // One direction a frame: up goes before down, then left, then right, so no diagonal move
    // arises.
    if (in.GetKeyDown(KeyCode::UpArrow))
        dir = {0, 1};
    else if (in.GetKeyDown(KeyCode::DownArrow))
        dir = {0, -1};
    else if (in.GetKeyDown(KeyCode::LeftArrow))
        dir = {-1, 0};
    else if (in.GetKeyDown(KeyCode::RightArrow))
        dir = {1, 0};
    const bool moved = dir.x != 0 || dir.y != 0;
    if (!moved && !submit) return;
    byKeys_ = true;
    if (!sel) {
        sel = DefaultSelectable();
        if (!sel) return;
        SetSelected(sel);
        if (moved) return;  // the first key shows where the selection is; the next one moves it
    }
    // OnMove returning true means the element used the direction itself, and a submit in the same
    // frame still reaches it. Otherwise the move goes to a neighbour and that submit is dropped.
    if (moved && !sel->OnMove(dir)) {
        if (Selectable* next = FindInDirection(sel, dir)) SetSelected(next);
        return;
    }
    if (submit && Usable(sel)) sel->OnSubmit();
}

// Prefers firstSelected, then the last usable element flagged selectFirst, then the first usable
// one in tree order. The loop therefore runs to the end unless it meets the preferred one.
Selectable* EventSystem::DefaultSelectable() {
    if (!laidOut_) Layout();
    Selectable* first = nullptr;
    Selectable* flagged = nullptr;
    Selectable* preferred = firstSelected.get();
    for (const UiNode& n : tree_.nodes()) {
        Selectable* s = n.selectable;
        if (!s || !n.interactable || n.alpha <= 0.01f || s->navigation == NavigationMode::None || !Usable(s))
            continue;
        if (s == preferred) return s;
        if (!first) first = s;
        if (s->selectFirst) flagged = s;  // the last one drawn: the screen in front
    }
    return flagged ? flagged : first;
}

Selectable* EventSystem::FindInDirection(Selectable* from, MoveDirection dir) {
    Selectable* explicitNext = dir.y > 0   ? from->selectOnUp.get()
                               : dir.y < 0 ? from->selectOnDown.get()
                               : dir.x < 0 ? from->selectOnLeft.get()
                                           : from->selectOnRight.get();
    // An explicit link skips the visibility and navigation tests below; one that is empty or
    // unusable falls back to the search by position.
    if (Usable(explicitNext)) return explicitNext;
    if (!laidOut_) Layout();
    const Rect& fr = from->screenRect();
    const Vector2 c = fr.center();
    const bool across = dir.x != 0;
    Selectable* best = nullptr;
    float bestCost = 0.0f;
    for (const UiNode& n : tree_.nodes()) {
        Selectable* s = n.selectable;
        if (!s || s == from || !n.interactable || n.alpha <= 0.01f || s->navigation == NavigationMode::None ||
            !Usable(s))
            continue;
        const Rect& r = s->screenRect();
        const Vector2 v = r.center() - c;
        const float along = v.x * static_cast<float>(dir.x) + v.y * static_cast<float>(dir.y);
        // Leaves out what lies behind, or level with the start to within half a pixel.
        if (along <= 0.5f) continue;
        // Straight ahead beats near but aside: what shares the row (or column) with it wins, then the
        // nearest; the distance aside counts double.
        const float side = across ? std::fabs(v.y) : std::fabs(v.x);
        const float overlap = across ? (fr.height + r.height) * 0.5f : (fr.width + r.width) * 0.5f;
        // Moving right from a 40-high element, one of the same height 300 ahead in the same row
        // costs 300. Another 200 ahead but 100 aside has an overlap of 40 and costs 200 + 2 * 60 +
        // 10 = 330, so the farther one wins. On equal costs the earlier in the tree stays.
        const float cost = along + 2.0f * std::max(0.0f, side - overlap) + 0.1f * side;
        if (!best || cost < bestCost) bestCost = cost, best = s;
    }
    return best;
}

}  // namespace bexo
