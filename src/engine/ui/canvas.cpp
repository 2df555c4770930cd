/*
 * Fits the reference resolution to a screen and keeps one list of enabled canvases, which OnEnable
 * appends to and OnDisable removes from.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

namespace bexo {

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list = [] {
        std::vector<Canvas*> v;
        v.reserve(16);
        return v;
    }();
    return list;
}
}  // namespace

float Canvas::ScaleFor(int width, int height) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || width <= 0 || height <= 0) return 1.0f;
    // The smaller ratio wins: 1280 x 720 on a 1600 x 1200 screen gives min(1.25, 1.667) = 1.25,
    // with height to spare.
    return std::min(static_cast<float>(width) / referenceResolution.x,
                    static_cast<float>(height) / referenceResolution.y);
}

void Canvas::OnEnable() {
    Enabled().push_back(this);
}

void Canvas::OnDisable() {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<Canvas*>& Canvas::enabledCanvases() {
    return Enabled();
}

}  // namespace bexo
