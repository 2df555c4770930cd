/*
 * Keeps material properties under integer ids and turns names into those ids through one table.
 * Ids the renderer reads for a material have members of their own, so reading them needs no
 * search; other ids go into short lists of id and value pairs that are scanned from the front.
 * Global values are not held here but passed on to the renderer of the current world.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/render/render_world.h"
#include "engine/scene/world.h"

namespace bexo {

namespace {
// Process-wide on purpose: a name's number is handed out once and never changes, materials keep numbers
// rather than names, and one material may be drawn in any world, so every world must read the same
// number the same way. Nothing here belongs to a world.
std::vector<std::string>& Names() {
    // A name's position is its id, so the order must match the ShaderId constants: "_Alpha" at
    // index 1 is ShaderId::Alpha. New built-in names belong at the end, together with a constant.
    static std::vector<std::string> names = {"_Color",         "_Alpha",         "_MainTex",   "_EmissionMap",
                                             "_EmissionColor", "_CurveStrength", "_CurveSide", "_Color1",
                                             "_Color2",        "_Color3"};
    return names;
}

template <class T>
T* FindProp(std::vector<std::pair<int, T>>& props, int id) {
    for (auto& p : props)
        if (p.first == id) return &p.second;
    return nullptr;
}
template <class T>
const T* FindProp(const std::vector<std::pair<int, T>>& props, int id) {
    for (const auto& p : props)
        if (p.first == id) return &p.second;
    return nullptr;
}
// Overwrites an existing entry, so an id appears at most once in a list and the first match in
// FindProp is the only one.
template <class T>
void SetProp(std::vector<std::pair<int, T>>& props, int id, T v) {
    if (T* p = FindProp(props, id))
        *p = std::move(v);
    else
        props.emplace_back(id, std::move(v));
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    // Even a lookup such as HasProperty by name adds an unknown name here; the first one added
    // gets id 10.
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}

// The view points into the table, and a PropertyToID call that adds a name may move the strings,
// so copy the result if it must outlive such a call.
std::string_view Shader::IdToName(int id) {
    auto& names = Names();
    return id >= 0 && static_cast<size_t>(id) < names.size()
               ? std::string_view(names[static_cast<size_t>(id)])
               : std::string_view();
}

void Shader::SetGlobalFloat(int id, float value) {
    if (World* w = World::current()) w->render().SetGlobalFloat(id, value);
}

float Shader::GetGlobalFloat(int id) {
    World* w = World::current();
    return w ? w->render().GetGlobalFloat(id) : 0.0f;
}

void Shader::ResetGlobals() {
    if (World* w = World::current()) w->render().ResetGlobals();
}

Material::Material(std::string n) : name(std::move(n)) {}

void Material::SetFloat(int id, float v) {
    if (id == ShaderId::Alpha) {
        alpha_ = v;
        // alpha_ is already 1 before any call, so the flag is what lets GetFloat tell a set value
        // from an unset one and return the fallback.
        hasAlpha_ = true;
        return;
    }
    SetProp(floats_, id, v);
}

float Material::GetFloat(int id, float fallback) const {
    if (id == ShaderId::Alpha) return hasAlpha_ ? alpha_ : fallback;
    const float* p = FindProp(floats_, id);
    return p ? *p : fallback;
}

void Material::SetColor(int id, Color c) {
    if (id == ShaderId::Color) {
        color_ = c;
    } else if (id == ShaderId::EmissionColor) {
        emission_ = c;
        hasEmission_ = true;
    } else {
        SetProp(colors_, id, c);
    }
}

Color Material::GetColor(int id, Color fallback) const {
    // The fallback plays no part here, because color_ starts white and so holds a value from the
    // start.
    if (id == ShaderId::Color) return color_;
    if (id == ShaderId::EmissionColor) return hasEmission_ ? emission_ : fallback;
    const Color* p = FindProp(colors_, id);
    return p ? *p : fallback;
}

void Material::SetTexture(int id, TextureHandle t) {
    if (id == ShaderId::MainTex)
        mainTex_ = std::move(t);
    else if (id == ShaderId::EmissionMap)
        emissionMap_ = std::move(t);
    else
        SetProp(textures_, id, std::move(t));
}

const TextureHandle& Material::GetTexture(int id) const {
    // Gives the returned reference something to refer to after the call when the id has no entry.
    // A reference into textures_ lasts only until another texture property is added.
    static const TextureHandle none;
    if (id == ShaderId::MainTex) return mainTex_;
    if (id == ShaderId::EmissionMap) return emissionMap_;
    const TextureHandle* p = FindProp(textures_, id);
    return p ? *p : none;
}

bool Material::HasProperty(int id) const {
    switch (id) {
        case ShaderId::Color:
            return true;
        case ShaderId::Alpha:
            return hasAlpha_;
        case ShaderId::EmissionColor:
            return hasEmission_;
        case ShaderId::MainTex:
            return mainTex_ != nullptr;
        case ShaderId::EmissionMap:
            return emissionMap_ != nullptr;
        // An id does not record its type, so all three lists are searched. An entry holding a null
        // texture still counts here, unlike the two built-in texture slots above.
        default:
            return FindProp(floats_, id) || FindProp(colors_, id) || FindProp(textures_, id);
    }
}

}  // namespace bexo
