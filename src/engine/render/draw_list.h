// One frame's worth of drawing, worked out from the scene without touching any graphics API: the
// camera's view, the fog, sun, sky and bend in force, and the visible renderers in the order they are
// to be drawn, grouped into batches that a backend can draw with one instanced call each.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/components.h"

namespace bexo {

class World;

struct ViewParams {
    bool valid = false;  // false: no camera (or an empty viewport); only the background is drawn
    int width = 0, height = 0;
    Matrix4x4 view;        // world to view space: right-handed, camera looking along -z
    Matrix4x4 projection;  // view to clip space, OpenGL depth range
    Vector3 position;      // of the camera, in the world
    Vector3 forward, right, up;
    float nearPlane = 0.1f, farPlane = 400.0f;
    float tanHalfFovY = 0.577f, aspect = 1.0f;
    float vignette = 0.0f;         // strength of the camera's enabled Vignette; 0 without one
    Color grade = Color::white();  // ... and its tint
};

struct Environment {
    Color background = Color::black();
    bool sky = false;
    Color skyTop, skyHorizon, skyBottom;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor;
    float fogStart = 0.0f, fogEnd = 1.0f, fogDensity = 0.0f;
    Color ambient = Color(0.5f, 0.5f, 0.5f);
    Vector3 toSun = Vector3(0, 1, 0);        // unit vector toward the light
    Color sun = Color::black();              // colour times intensity; black without a light
    float bendDown = 0.0f, bendSide = 0.0f;  // the coefficients of the WorldBend formula
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Texture2D* mainTex = nullptr;
    const Texture2D* emissionMap = nullptr;
    float model[12] = {};  // the three top rows of the object's world matrix, row by row
    Color color;           // material "_Color" with "_Alpha" folded into its alpha
    Color emission;
    float depth = 0.0f;  // view depth of the bounds' centre
    bool doubleSided = false;
    bool transparent = false;
};

/// A run of consecutive items with the same mesh, textures and sidedness.
struct DrawBatch {
    uint32_t first = 0, count = 0;
    bool transparent = false;
};

class DrawList {
public:
    DrawList();
    /// Works out the frame of `world` for a viewport of width x height pixels.
    void Build(const World& world, int width, int height);

    const ViewParams& view() const { return view_; }
    const Environment& environment() const { return env_; }
    /// Opaque items by render queue, then batch, front to back within each batch; then transparent ones
    /// by queue, back to front.
    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    size_t opaqueCount() const { return opaqueCount_; }
    /// Renderers and props left out this frame because they lie outside the view or wholly beyond linear
    /// fog's end.
    size_t culledCount() const { return culled_; }

private:
    struct Key {
        int queue;
        uint32_t state, tex0, tex1, mesh;
        float depth;
        uint32_t index;
    };
    // What culling needs of the frame, worked out once per Build.
    struct Cull {
        float tanX, tanY, normX, normY, bendAbs, depthEnd;
    };
    void BuildView(const World& world, int width, int height);
    void BuildEnvironment(const World& world);
    // Adds one mesh placed by `m` unless it lies outside the view or wholly beyond linear fog's end.
    void Consider(const Mesh* mesh, const Material& mat, const Matrix4x4& m, const Cull& cull);

    ViewParams view_;
    Environment env_;
    std::vector<DrawItem> scratch_;
    std::vector<Key> opaqueKeys_, transparentKeys_;
    std::vector<DrawItem> items_;
    std::vector<DrawBatch> batches_;
    size_t opaqueCount_ = 0;
    size_t culled_ = 0;
};

}  // namespace bexo
