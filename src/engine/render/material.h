// Materials with named float, colour and texture properties, and the global shader values every
// material of a world sees ("_CurveStrength", "_CurveSide"). Names are turned into ids once, at load;
// per-frame code keeps the ids.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace bexo {

/// Ids of the properties the renderer itself reads; PropertyToID gives these same numbers for the names.
namespace ShaderId {
constexpr int Color = 0;          // "_Color": tint multiplied with the vertex colours
constexpr int Alpha = 1;          // "_Alpha": opacity factor, clamped to 0..1 (below 1 draws transparent)
constexpr int MainTex = 2;        // "_MainTex"
constexpr int EmissionMap = 3;    // "_EmissionMap": multiplied by "_EmissionColor" (white if unset)
constexpr int EmissionColor = 4;  // "_EmissionColor": light of its own, tinted by the vertex colours
constexpr int CurveStrength = 5;  // "_CurveStrength": global, see WorldBend in components.h
constexpr int CurveSide = 6;      // "_CurveSide": global
constexpr int SkyTop = 7;         // "_Color1" of a sky material
constexpr int SkyHorizon = 8;     // "_Color2"
constexpr int SkyBottom = 9;      // "_Color3"
}  // namespace ShaderId

struct Shader {
    /// The id of a property name, the same in every world; a new name gets the next number. Cheap enough
    /// at load, not per frame.
    static int PropertyToID(std::string_view name);
    /// The name of an id; empty for one never handed out.
    static std::string_view IdToName(int id);

    /// Sets a global value of the current world (see RenderWorld); nothing with no world.
    static void SetGlobalFloat(int id, float value);
    static void SetGlobalFloat(std::string_view name, float value) {
        SetGlobalFloat(PropertyToID(name), value);
    }
    /// A global value of the current world; 0 for a value never set, or with no world.
    static float GetGlobalFloat(int id);
    static float GetGlobalFloat(std::string_view name) { return GetGlobalFloat(PropertyToID(name)); }
    /// Every global of the current world back to 0.
    static void ResetGlobals();
};

enum class RenderMode : uint8_t {
    Opaque,       // drawn front to back with depth writes (unless its alpha is below 1)
    Transparent,  // blended, drawn after the opaque world from back to front
};

class Material {
public:
    explicit Material(std::string name = "Material");
    Material(const Material&) = default;  // a copy is an independent material with the same values
    Material& operator=(const Material&) = default;

    std::string name;
    RenderMode renderMode = RenderMode::Opaque;
    /// Draw both sides of each triangle (thin signs and leaves).
    bool doubleSided = false;
    /// Order of drawing: lower queues first (2000 is ordinary geometry). Within the opaque world, things
    /// that hide much (the hero close to the camera) go early and things hidden much (the ground behind
    /// the scenery) late, so the depth test throws their pixels away before they are shaded.
    int renderQueue = 2000;

    void SetFloat(int id, float v);
    void SetFloat(std::string_view property, float v) { SetFloat(Shader::PropertyToID(property), v); }
    /// The value set, or `fallback` (the renderer's own properties default to 1 for "_Alpha").
    float GetFloat(int id, float fallback = 0.0f) const;
    float GetFloat(std::string_view property) const { return GetFloat(Shader::PropertyToID(property)); }

    void SetColor(int id, Color c);
    void SetColor(std::string_view property, Color c) { SetColor(Shader::PropertyToID(property), c); }
    Color GetColor(int id, Color fallback = Color::black()) const;
    Color GetColor(std::string_view property) const { return GetColor(Shader::PropertyToID(property)); }

    void SetTexture(int id, TextureHandle t);
    void SetTexture(std::string_view property, TextureHandle t) {
        SetTexture(Shader::PropertyToID(property), std::move(t));
    }
    const TextureHandle& GetTexture(int id) const;
    const TextureHandle& GetTexture(std::string_view property) const {
        return GetTexture(Shader::PropertyToID(property));
    }

    bool HasProperty(int id) const;
    bool HasProperty(std::string_view property) const { return HasProperty(Shader::PropertyToID(property)); }

    /// "_Color", white unless set.
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    /// "_Color" alpha times "_Alpha", in 0..1.
    float opacity() const { return Mathf::Clamp01(color_.a * alpha_); }
    Color emission() const { return emission_; }
    const TextureHandle& mainTexture() const { return mainTex_; }
    const TextureHandle& emissionMap() const { return emissionMap_; }
    /// Drawn in the transparent pass: asked for, or faded below full opacity.
    bool drawsTransparent() const { return renderMode == RenderMode::Transparent || opacity() < 0.999f; }

private:
    template <class T>
    using Props = std::vector<std::pair<int, T>>;

    Color color_ = Color::white();
    float alpha_ = 1.0f;
    Color emission_ = Color::black();
    bool hasAlpha_ = false, hasEmission_ = false;
    TextureHandle mainTex_, emissionMap_;
    Props<float> floats_;
    Props<Color> colors_;
    Props<TextureHandle> textures_;
};

using MaterialHandle = std::shared_ptr<Material>;

}  // namespace bexo
