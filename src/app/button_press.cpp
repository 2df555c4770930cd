#include "app/button_press.h"

#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"

namespace bexo {

bool PressPoint(World& w, Component* c, Vector2* at) {
    auto* b = dynamic_cast<Button*>(c);
    EventSystem* es = EventSystem::Of(w);
    if (!b || !es || !b->IsInteractable()) return false;
    const UiTree& tree = es->Layout();
    const int node = tree.NodeOf(b);
    if (node < 0) return false;
    const Vector2 p = tree.nodes()[static_cast<size_t>(node)].rect.center();
    const int hit = tree.Raycast(p);
    if (hit < 0 || tree.SelectableFor(hit) != b) return false;
    *at = p;
    return true;
}

Component* ButtonAt(Transform* root, std::string_view path) {
    Transform* t = root ? root->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
}

}  // namespace bexo
