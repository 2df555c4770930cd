#include "engine/render/components.h"

#include <algorithm>
#include <type_traits>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace bexo {

namespace {
template <class T>
std::vector<T*>& List() {
    static std::vector<T*> list = [] {
        std::vector<T*> v;
        v.reserve(std::is_same_v<T, MeshRenderer> ? 4096 : 16);
        return v;
    }();
    return list;
}

// Renderers come and go by the hundred as blocks are recycled: swap with the last one.
void AddUnordered(MeshRenderer* r, RegistrySlot& slot) {
    auto& list = List<MeshRenderer>();
    slot.index = static_cast<uint32_t>(list.size());
    list.push_back(r);
}

// The rest are few, and "the first one" must mean the first enabled.
template <class T>
void AddOrdered(T* c) {
    List<T>().push_back(c);
}
template <class T>
void RemoveOrdered(T* c) {
    auto& list = List<T>();
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

template <class T>
T* FirstInCurrentWorld() {
    World* w = World::current();
    for (T* c : List<T>())
        if (c->gameObject()->world() == w) return c;
    return nullptr;
}
}  // namespace

MeshFilter* MeshRenderer::filter() {
    MeshFilter* f = filter_.get();
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f;
}

void MeshRenderer::OnEnable() {
    filter_ = GetComponent<MeshFilter>();
    AddUnordered(this, slot_);
}

void MeshRenderer::OnDisable() {
    auto& list = List<MeshRenderer>();
    uint32_t i = slot_.index;
    if (i < list.size() && list[i] == this) {
        MeshRenderer* last = list.back();
        list[i] = last;
        last->slot_.index = i;
        list.pop_back();
    }
    slot_.index = UINT32_MAX;
}

void Camera::OnEnable() {
    AddOrdered(this);
}
void Camera::OnDisable() {
    RemoveOrdered(this);
}
Camera* Camera::main() {
    World* w = World::current();
    Camera* first = nullptr;
    for (Camera* c : List<Camera>()) {
        if (c->gameObject()->world() != w) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void Vignette::OnEnable() {
    AddOrdered(this);
}
void Vignette::OnDisable() {
    RemoveOrdered(this);
}

void Light::OnEnable() {
    AddOrdered(this);
}
void Light::OnDisable() {
    RemoveOrdered(this);
}
Light* Light::sun() {
    return FirstInCurrentWorld<Light>();
}

void RenderSettings::OnEnable() {
    AddOrdered(this);
}
void RenderSettings::OnDisable() {
    RemoveOrdered(this);
}
RenderSettings* RenderSettings::active() {
    return FirstInCurrentWorld<RenderSettings>();
}

void WorldBend::OnEnable() {
    AddOrdered(this);
}
void WorldBend::OnDisable() {
    RemoveOrdered(this);
}
WorldBend* WorldBend::active() {
    return FirstInCurrentWorld<WorldBend>();
}

const std::vector<MeshRenderer*>& RenderLists::renderers() {
    return List<MeshRenderer>();
}
const std::vector<Camera*>& RenderLists::cameras() {
    return List<Camera>();
}
const std::vector<Light*>& RenderLists::lights() {
    return List<Light>();
}
const std::vector<RenderSettings*>& RenderLists::settings() {
    return List<RenderSettings>();
}
const std::vector<WorldBend*>& RenderLists::bends() {
    return List<WorldBend>();
}
const std::vector<Vignette*>& RenderLists::vignettes() {
    return List<Vignette>();
}

}  // namespace bexo
