/*
 * Keeps global shader values in a vector indexed by property id and picks the active camera,
 * light, settings and bend from the component lists. Those lists are filled by the components
 * themselves, so the pickers only read them, and where several entries compete the earliest in the
 * list wins.
 */
#include "engine/render/render_world.h"

#include <algorithm>

#include "engine/render/components.h"

namespace bexo {

RenderWorld::RenderWorld() {
    // Sized for a full game scene, so that a running game never grows them.
    globals_.reserve(64);
    renderers_.reserve(4096);
    propSets_.reserve(512);
    cameras_.reserve(16);
    lights_.reserve(16);
    settings_.reserve(16);
    bends_.reserve(16);
    particles_.reserve(64);
    vignettes_.reserve(4);
}

void RenderWorld::SetGlobalFloat(int id, float value) {
    if (id < 0) return;
    // Setting id 9 first makes ten slots, of which 0 to 8 read as 0.
    if (static_cast<size_t>(id) >= globals_.size()) globals_.resize(static_cast<size_t>(id) + 1, 0.0f);
    globals_[static_cast<size_t>(id)] = value;
}

float RenderWorld::GetGlobalFloat(int id) const {
    return id >= 0 && static_cast<size_t>(id) < globals_.size() ? globals_[static_cast<size_t>(id)] : 0.0f;
}

void RenderWorld::ResetGlobals() {
    // The slots stay, so setting a known id again allocates nothing.
    std::fill(globals_.begin(), globals_.end(), 0.0f);
}

Camera* RenderWorld::mainCamera() const {
    for (Camera* c : cameras_)
        if (c->CompareTag("MainCamera")) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

Light* RenderWorld::sun() const {
    return lights_.empty() ? nullptr : lights_.front();
}

RenderSettings* RenderWorld::activeSettings() const {
    return settings_.empty() ? nullptr : settings_.front();
}

WorldBend* RenderWorld::activeBend() const {
    return bends_.empty() ? nullptr : bends_.front();
}

}  // namespace bexo
