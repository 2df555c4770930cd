#include "engine/render/components.h"

#include <algorithm>

#include "engine/render/render_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace bexo {

namespace {
RenderWorld& RenderOf(const Component* c) {
    return c->gameObject()->world()->render();
}

// The few cameras, lights, settings and bends keep their order: "the first one" means the first enabled.
template <class T>
void RemoveOrdered(std::vector<T*>& list, T* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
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

// Renderers come and go by the hundred as blocks are recycled: swap with the last one.
void MeshRenderer::OnEnable() {
    filter_ = GetComponent<MeshFilter>();
    auto& list = RenderOf(this).renderers_;
    slot_.index = static_cast<uint32_t>(list.size());
    list.push_back(this);
}

void MeshRenderer::OnDisable() {
    auto& list = RenderOf(this).renderers_;
    uint32_t i = slot_.index;
    if (i < list.size() && list[i] == this) {
        MeshRenderer* last = list.back();
        list[i] = last;
        last->slot_.index = i;
        list.pop_back();
    }
    slot_.index = UINT32_MAX;
}

void StaticProps::Add(const char* name, MeshHandle mesh, MaterialHandle material, Vector3 position,
                      Vector3 scale, float yawDegrees) {
    const Quaternion turn = yawDegrees != 0.0f ? Quaternion::Euler(0, yawDegrees, 0) : Quaternion::identity();
    props.push_back({name, std::move(mesh), std::move(material), Matrix4x4::TRS(position, turn, scale)});
}

void StaticProps::OnEnable() {
    auto& list = RenderOf(this).propSets_;
    slot_.index = static_cast<uint32_t>(list.size());
    list.push_back(this);
}

void StaticProps::OnDisable() {
    auto& list = RenderOf(this).propSets_;
    uint32_t i = slot_.index;
    if (i < list.size() && list[i] == this) {
        StaticProps* last = list.back();
        list[i] = last;
        last->slot_.index = i;
        list.pop_back();
    }
    slot_.index = UINT32_MAX;
}

void Camera::OnEnable() {
    RenderOf(this).cameras_.push_back(this);
}
void Camera::OnDisable() {
    RemoveOrdered(RenderOf(this).cameras_, this);
}
Camera* Camera::main() {
    World* w = World::current();
    return w ? w->render().mainCamera() : nullptr;
}

void Vignette::OnEnable() {
    RenderOf(this).vignettes_.push_back(this);
}
void Vignette::OnDisable() {
    RemoveOrdered(RenderOf(this).vignettes_, this);
}

void Light::OnEnable() {
    RenderOf(this).lights_.push_back(this);
}
void Light::OnDisable() {
    RemoveOrdered(RenderOf(this).lights_, this);
}
Light* Light::sun() {
    World* w = World::current();
    return w ? w->render().sun() : nullptr;
}

void RenderSettings::OnEnable() {
    RenderOf(this).settings_.push_back(this);
}
void RenderSettings::OnDisable() {
    RemoveOrdered(RenderOf(this).settings_, this);
}
RenderSettings* RenderSettings::active() {
    World* w = World::current();
    return w ? w->render().activeSettings() : nullptr;
}

void WorldBend::OnEnable() {
    RenderOf(this).bends_.push_back(this);
}
void WorldBend::OnDisable() {
    RemoveOrdered(RenderOf(this).bends_, this);
}
WorldBend* WorldBend::active() {
    World* w = World::current();
    return w ? w->render().activeBend() : nullptr;
}
}  // namespace bexo
