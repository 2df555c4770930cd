// The laid-out interface of one world for one screen size: every active element under the enabled
// canvases, in drawing order (back to front), with its rectangle in pixels, its opacity, and whether
// its canvas groups let it be used and hit. Drawing and hit-testing both read it.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace bexo {

class World;
class GameObject;
class Canvas;
class Graphic;
class Selectable;

struct UiNode {
    GameObject* go = nullptr;
    Graphic* graphic = nullptr;        // an enabled one, or null
    Selectable* selectable = nullptr;  // an enabled one, or null
    const Canvas* canvas = nullptr;
    int parent = -1;  // index of the nearest element above it, -1 for a canvas
    Rect rect;        // pixels from the bottom left
    Vector2 unit;     // pixels per canvas unit, across and up (the canvas's scale times local scales)
    float alpha = 1.0f;
    bool interactable = true;  // every canvas group above lets it be used
    bool raycasts = true;      // every canvas group above lets pointers reach it
};

class UiTree {
public:
    UiTree();
    /// Lays out every enabled canvas of `world` for a screen of width x height pixels, lower sorting
    /// orders first; writes each element's rectangle into its RectTransform, Graphic and Selectable.
    void Build(const World& world, int width, int height);

    const std::vector<UiNode>& nodes() const { return nodes_; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// The front-most graphic under `p` that pointers stop at, or -1.
    int Raycast(Vector2 p) const;
    /// The selectable a hit on node `i` goes to: its own or the nearest above it; null for none.
    Selectable* SelectableFor(int i) const;
    /// The node of a selectable, or -1 when it is not laid out (inactive, or under no canvas).
    int NodeOf(const Selectable* s) const;

private:
    void Visit(GameObject* go, int parent, const Rect& parentRect, Vector2 unit, float alpha,
               bool interactable, bool raycasts, const Canvas* canvas);

    std::vector<UiNode> nodes_;
    int width_ = 0, height_ = 0;
};

}  // namespace bexo
