/*
 * Flattens the object trees of a world's canvases into one array, each parent before its children,
 * so a higher index lies further to the front. Build picks and sorts the canvases, then Visit
 * places each element and hands its rectangle, scale and group state down to its children. The
 * queries read only that array, so an index holds only until the next Build.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>
#include <array>

#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace bexo {

UiTree::UiTree() {
    nodes_.reserve(1024);
}

void UiTree::Build(const World& world, int width, int height) {
    nodes_.clear();
    width_ = width;
    height_ = height;
    // A handful of canvases at most; ordered by sorting order, and by when they were enabled after that.
    std::array<Canvas*, 32> canvases{};
    size_t n = 0;
    // Canvases of this world beyond the 32 that fit are not laid out.
    for (Canvas* c : Canvas::enabledCanvases())
        if (n < canvases.size() && c->gameObject()->world() == &world) canvases[n++] = c;
    // Insertion: stable, and no scratch buffer to allocate.
    for (size_t i = 1; i < n; ++i)
        for (size_t j = i; j > 0 && canvases[j]->sortingOrder < canvases[j - 1]->sortingOrder; --j)
            std::swap(canvases[j], canvases[j - 1]);
    const Rect screen = Canvas::ScreenRect(width, height);
    for (size_t i = 0; i < n; ++i) {
        const float s = canvases[i]->ScaleFor(width, height);
        Visit(canvases[i]->gameObject(), -1, screen, {s, s}, 1.0f, true, true, canvases[i]);
    }
}

void UiTree::Visit(GameObject* go, int parent, const Rect& parentRect, Vector2 unit, float alpha,
                   bool interactable, bool raycasts, const Canvas* canvas) {
    // Returning here drops the whole subtree, so an inactive element has no node and keeps the
    // rectangle of an earlier layout.
    if (!go->activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    Graphic* graphic = nullptr;
    Selectable* selectable = nullptr;
    CanvasGroup* group = nullptr;
    for (const auto& owned : go->components()) {
        Component* c = owned.get();
        if (!rt)
            if ((rt = dynamic_cast<RectTransform*>(c))) continue;
        // The RectTransform is looked up before this check, so it places the element even when
        // disabled. The other kinds count only while enabled, and the first of each kind wins.
        if (!c->enabled()) continue;
        if (!graphic)
            if ((graphic = dynamic_cast<Graphic*>(c))) continue;
        if (!selectable)
            if ((selectable = dynamic_cast<Selectable*>(c))) continue;
        if (!group) group = dynamic_cast<CanvasGroup*>(c);
    }
    // The canvas itself is the whole screen; an element without a rectangle fills its parent's.
    const bool isRoot = parent < 0;
    Rect rect = rt && !isRoot ? rt->Place(parentRect, unit) : parentRect;
    Vector2 childUnit = unit;
    if (rt && !isRoot) {
        Vector3 s = go->transform()->localScale();
        // At 2 pixels per unit, a local scale of 1.5 gives the children 3 pixels per unit.
        childUnit = {unit.x * s.x, unit.y * s.y};
    }
    if (rt) rt->SetScreenRect(rect);
    if (graphic) graphic->SetScreenRect(rect);
    if (selectable) selectable->SetScreenRect(rect);
    if (group) {
        // The reset comes before the group's own values are applied: it discards what was
        // inherited, yet this group can still fade or block its subtree.
        if (group->ignoreParentGroups) alpha = 1.0f, interactable = true, raycasts = true;
        alpha *= group->alpha;
        interactable = interactable && group->interactable;
        raycasts = raycasts && group->blocksRaycasts;
    }
    // The index is taken before the push, because the children need it as their parent.
    const int self = static_cast<int>(nodes_.size());
    UiNode node;
    node.go = go;
    node.graphic = graphic;
    node.selectable = selectable;
    node.canvas = canvas;
    node.parent = parent;
    node.rect = rect;
    node.unit = childUnit;
    node.alpha = alpha;
    node.interactable = interactable;
    node.raycasts = raycasts;
    nodes_.push_back(node);
    for (Transform* child : go->transform()->children())
        Visit(child->gameObject(), self, rect, childUnit, alpha, interactable, raycasts, canvas);
}

int UiTree::Raycast(Vector2 p) const {
    for (size_t i = nodes_.size(); i-- > 0;) {
        const UiNode& n = nodes_[i];
        // The interactable flag plays no part here, so a greyed-out button still stops the pointer
        // from reaching what lies behind it.
        if (n.graphic && n.graphic->raycastTarget && n.raycasts && n.rect.Contains(p))
            return static_cast<int>(i);
    }
    return -1;
}

Selectable* UiTree::SelectableFor(int i) const {
    for (; i >= 0; i = nodes_[static_cast<size_t>(i)].parent)
        if (Selectable* s = nodes_[static_cast<size_t>(i)].selectable) return s;
    return nullptr;
}

int UiTree::NodeOf(const Selectable* s) const {
    if (!s) return -1;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].selectable == s) return static_cast<int>(i);
    return -1;
}

}  // namespace bexo
