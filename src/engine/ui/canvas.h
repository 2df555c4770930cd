// The root of an interface drawn over the world. Its layout is made for a reference resolution and
// scaled to fit the screen: the reference rectangle always fits inside, and the canvas reaches every
// edge, so elements anchored to an edge stay on it whatever the window's shape.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"

namespace bexo {

class Canvas : public Component {
public:
    Vector2 referenceResolution{1280.0f, 720.0f};
    /// Canvases with a higher order are drawn over, and hit before, lower ones.
    int sortingOrder = 0;

    /// Pixels per canvas unit on a screen of width x height pixels.
    float ScaleFor(int width, int height) const;
    /// The canvas itself on that screen, in pixels from the bottom left: the whole screen.
    static Rect ScreenRect(int width, int height) {
        return {0, 0, static_cast<float>(width), static_cast<float>(height)};
    }

    void OnEnable() override;
    void OnDisable() override;
    /// Every enabled canvas of every world, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases();
};

}  // namespace bexo
