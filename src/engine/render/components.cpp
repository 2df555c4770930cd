/*
 * Enters components in their world's render lists when they are enabled and takes them out when
 * disabled; the draw list reads those lists to build a frame. Mesh renderers and prop sets use a
 * remembered index for quick removal at the price of order, while the other kinds keep their
 * enabling order. Registration goes through the component's own object to its world, but the
 * static lookups ask World::current(), so the two can concern different worlds.
 */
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

// Renderers and prop sets come and go by the hundred as blocks are recycled: each keeps its place in its
// list in `slot`, and leaves by swapping with the last one.
template <class T>
void JoinUnordered(std::vector<T*>& list, T* c, RegistrySlot T::*slot) {
    (c->*slot).index = static_cast<uint32_t>(list.size());
    // The index was taken from the size before this push, so it is the new entry's own position.
    list.push_back(c);
}
template <class T>
void LeaveUnordered(std::vector<T*>& list, T* c, RegistrySlot T::*slot) {
    // Removing A from [A, B, C] moves C into place 0, updates C's index to 0 and leaves [C, B].
    // The slot must be reset after the swap: when c is itself the last entry, the swap writes i
    // back into it.
    const uint32_t i = (c->*slot).index;
    // A component outside the list holds UINT32_MAX and fails the range test, so leaving twice
    // changes nothing.
    if (i < list.size() && list[i] == c) {
        T* last = list.back();
        list[i] = last;
        (last->*slot).index = i;
        list.pop_back();
    }
    (c->*slot).index = UINT32_MAX;
}

// The few cameras, lights, settings and bends keep their order: "the first one" means the first enabled.
template <class T>
void RemoveOrdered(std::vector<T*>& list, T* c) {
    // Shifts later entries down without reordering them; a component that is not in the list
    // leaves it unchanged.
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
}  // namespace

MeshFilter* MeshRenderer::filter() {
    MeshFilter* f = filter_.get();
    // Covers a filter that was absent when the renderer was enabled. A miss is not remembered, so
    // an object without a filter is searched again on every call.
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f;
}

void MeshRenderer::OnEnable() {
    filter_ = GetComponent<MeshFilter>();
    JoinUnordered(RenderOf(this).renderers_, this, &MeshRenderer::slot_);
}

void MeshRenderer::OnDisable() {
    LeaveUnordered(RenderOf(this).renderers_, this, &MeshRenderer::slot_);
}

void StaticProps::Add(const char* name, MeshHandle mesh, MaterialHandle material, Vector3 position,
                      Vector3 scale, float yawDegrees) {
    const Quaternion turn = yawDegrees != 0.0f ? Quaternion::Euler(0, yawDegrees, 0) : Quaternion::identity();
    // The name is kept as a bare pointer, so its string must outlive the prop. The matrix is fixed
    // here; later changes to the arguments' sources do not reach it.
    props.push_back({name, std::move(mesh), std::move(material), Matrix4x4::TRS(position, turn, scale)});
}

void StaticProps::OnEnable() {
    JoinUnordered(RenderOf(this).propSets_, this, &StaticProps::slot_);
}

void StaticProps::OnDisable() {
    LeaveUnordered(RenderOf(this).propSets_, this, &StaticProps::slot_);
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
