// The scene's side of drawing: which mesh an object shows and with what material, the camera, the sun,
// the world's fog, ambient light and sky, and the world-bend controller.
//
// Components that draw or light register themselves with their world's RenderWorld while they are
// enabled and their object is active in the hierarchy, so the renderer never walks the scene or looks
// anything up by name.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace bexo {

/// Place of a component in a list of live components; a copy starts outside every list.
struct RegistrySlot {
    uint32_t index = UINT32_MAX;
    RegistrySlot() = default;
    RegistrySlot(const RegistrySlot&) {}
    RegistrySlot& operator=(const RegistrySlot&) { return *this; }
};

/// The (shared) mesh an object shows.
class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshHandle m) : mesh(std::move(m)) {}
    MeshHandle mesh;
};

/// Draws the MeshFilter's mesh of its object with a (shared) material.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialHandle m) : material(std::move(m)) {}

    MaterialHandle material;

    void OnEnable() final;
    void OnDisable() final;
    /// The object's MeshFilter, remembered from when the renderer was enabled.
    MeshFilter* filter();

private:
    Ref<MeshFilter> filter_;
    RegistrySlot slot_;
};

/// Scenery drawn where its object is: many meshes, none with an object of its own, for pieces that never
/// move, change or are looked for by themselves (trees, rocks, facades). While the component is enabled
/// and its object active, each piece is drawn as a MeshRenderer on a child placed there would be.
class StaticProps : public Component {
public:
    struct Prop {
        const char* name = "";  // what the piece is, for a reader of the scene: a string that lives on
        MeshHandle mesh;
        MaterialHandle material;
        Matrix4x4 place;  // from the piece's space into the object's
    };
    std::vector<Prop> props;

    /// A piece at `position` in the object's space, scaled, then turned `yawDegrees` about its up axis:
    /// the placement a child object with that local position, rotation and scale would have.
    void Add(const char* name, MeshHandle mesh, MaterialHandle material, Vector3 position,
             Vector3 scale = Vector3::one(), float yawDegrees = 0.0f);

    void OnEnable() final;
    void OnDisable() final;

private:
    RegistrySlot slot_;
};

/// What the player looks through: a perspective camera at its object's transform, looking along its
/// forward (+z). The renderer uses the camera on the object tagged "MainCamera", else the first camera
/// enabled.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 400.0f;
    /// Fills the screen behind the world when no sky material is set.
    Color backgroundColor = Color::Hex(0x87c8f0);

    void OnEnable() final;
    void OnDisable() final;

    /// The camera the renderer uses in the current world, or null.
    static Camera* main();

private:
    RegistrySlot slot_;
};

/// An image effect on a camera's object: darkens the picture toward its corners and tints it slightly
/// warm. While the component is enabled the OpenGL renderer works it into every pixel's final colour
/// (with a full-screen pass of its own only where no sky covers the background); the null renderer has
/// no picture to change.
class Vignette : public Component {
public:
    float strength = 0.45f;  // how much darker the very corners get, 0..1
    Color grade = Color(1.0f, 0.975f, 0.93f);

    void OnEnable() final;
    void OnDisable() final;
};

/// The sun: a directional light shining along its object's forward.
class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1.0f;

    void OnEnable() final;
    void OnDisable() final;
    /// The first enabled light of the current world, or null.
    static Light* sun();

private:
    RegistrySlot slot_;
};

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

/// The world's fog, ambient light and sky. The first enabled one in a world applies.
class RenderSettings : public Component {
public:
    bool fog = true;
    Color fogColor = Color::Hex(0xc8e4f4);
    FogMode fogMode = FogMode::Linear;
    float fogStartDistance = 40.0f;  // Linear: view depth where fog begins...
    float fogEndDistance = 300.0f;   // ...and where it hides everything
    float fogDensity = 0.01f;        // the exponential modes
    /// Light everywhere, added to the sun's.
    Color ambientLight = Color(0.55f, 0.55f, 0.6f);
    /// A sky material: "_Color1" at the top, "_Color2" at the horizon, "_Color3" below it. Without one
    /// the camera's background colour fills the screen.
    MaterialHandle skybox;

    void OnEnable() final;
    void OnDisable() final;
    /// The settings in force in the current world, or null.
    static RenderSettings* active();

private:
    RegistrySlot slot_;
};

/// The world-bending controller. Its two amounts, together with the global shader values
/// "_CurveStrength" and "_CurveSide", bend everything in the world in the vertex shader. In view
/// space (camera at the origin looking along -z, x right, y up), with z the view depth:
///
///     v.y -= down * z * z    where down = kCurveUnit * _CurveStrength + kBendUnit * bendY
///     v.x += side * z * z    where side = kCurveUnit * _CurveSide     + kBendUnit * bendX
///
/// Positive `_CurveStrength` or `bendY` sink the far world below the horizon, as if the road ran over
/// a crest; negative ones lift it like a road climbing a hill. Positive `_CurveSide` or `bendX` swing
/// the far road to the right of the screen. Scale: "_CurveStrength" = 0.01 drops the road 5 units at
/// 100 units ahead; bendY = 5 drops it 10 units there.
class WorldBend : public Component {
public:
    static constexpr float kCurveUnit = 0.05f;
    static constexpr float kBendUnit = 0.0002f;

    float bendX = 0.0f;
    float bendY = 0.0f;

    void OnEnable() final;
    void OnDisable() final;
    /// The controller in force in the current world, or null.
    static WorldBend* active();

private:
    RegistrySlot slot_;
};

}  // namespace bexo
