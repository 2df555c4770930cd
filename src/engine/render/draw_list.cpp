/*
 * Turns the scene into sorted, batched draw items for one frame. Build first works out the view,
 * then the environment, which falls back on the view's background colour, and only then culls,
 * since culling needs both the frustum and the bend. Surviving meshes go into a scratch list with
 * small sort keys; the sorted keys decide the order in which items are copied out and grouped.
 * Items hold bare mesh and texture pointers, so those assets must stay alive while the list is in
 * use.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace bexo {

namespace {
const Material& DefaultMaterial() {
    static const Material m("Default");
    return m;
}

uint32_t SerialOf(const Texture2D* t) {
    return t ? t->serial() : 0;
}

bool SameBatch(const DrawItem& a, const DrawItem& b) {
    // Colour, emission and model matrix are left out because they are stored per item and may
    // differ within a batch. Comparing transparency keeps a batch from running across the boundary
    // between opaque and transparent items.
    return a.transparent == b.transparent && a.mesh == b.mesh && a.mainTex == b.mainTex &&
           a.emissionMap == b.emissionMap && a.doubleSided == b.doubleSided;
}

float ColumnLength(const Matrix4x4& m, int c) {
    // Matrices are stored column by column, so the length of column c is the scale along local
    // axis c.
    return std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] +
                     m.m[c * 4 + 2] * m.m[c * 4 + 2]);
}
}  // namespace

DrawList::DrawList() {
    // Build clears these vectors without giving up their memory, so the reserved room serves later
    // frames too.
    scratch_.reserve(2048);
    items_.reserve(2048);
    opaqueKeys_.reserve(2048);
    transparentKeys_.reserve(512);
    batches_.reserve(512);
}

void DrawList::BuildView(const World& world, int width, int height) {
    // Starting from defaults leaves valid false on the early return below. The background is set
    // before that return because it is drawn even without a view.
    view_ = ViewParams{};
    view_.width = width;
    view_.height = height;
    const Camera* cam = world.render().mainCamera();
    env_.background = cam ? cam->backgroundColor : Color::black();
    if (!cam || width <= 0 || height <= 0) return;

    // The first enabled vignette on the camera's own object wins; those on other objects are
    // ignored.
    for (const Vignette* fx : world.render().vignettes())
        if (fx->gameObject() == cam->gameObject()) {
            view_.vignette = Mathf::Clamp01(fx->strength);
            view_.grade = fx->grade;
            break;
        }

    const Transform* t = cam->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation().normalized();
    Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    float* v = view_.view.m;
    // The view matrix is the inverse of the camera's pose: its rows are the camera's axes, and the
    // last column takes off its position. The third row uses the negated forward, so a point 10
    // units ahead gets view z = -10. This needs unit axes, hence the normalized rotation above.
    v[0] = r.x, v[4] = r.y, v[8] = r.z, v[12] = -Vector3::Dot(r, p);
    v[1] = u.x, v[5] = u.y, v[9] = u.z, v[13] = -Vector3::Dot(u, p);
    v[2] = -f.x, v[6] = -f.y, v[10] = -f.z, v[14] = Vector3::Dot(f, p);
    v[3] = v[7] = v[11] = 0.0f, v[15] = 1.0f;

    // These limits keep the projection's divisors away from zero: the near plane stays positive,
    // the far plane lies beyond it, and the angle's half-tangent is neither zero nor infinite.
    float nearPlane = std::max(cam->nearClipPlane, 1e-3f);
    float farPlane = std::max(cam->farClipPlane, nearPlane * 1.001f);
    float fov = Mathf::Clamp(cam->fieldOfView, 1.0f, 179.0f);
    view_.tanHalfFovY = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    view_.aspect = static_cast<float>(width) / static_cast<float>(height);
    float* pr = view_.projection.m;
    std::fill(pr, pr + 16, 0.0f);
    // A 60 degree field of view has a half-tangent of about 0.577, so y is scaled by about 1.732;
    // x is further divided by the aspect ratio.
    pr[0] = 1.0f / (view_.tanHalfFovY * view_.aspect);
    pr[5] = 1.0f / view_.tanHalfFovY;
    // After division by w, which pr[11] sets to the view depth, the near plane lands at -1 and the
    // far plane at +1.
    pr[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    pr[11] = -1.0f;
    pr[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);

    view_.position = p;
    view_.forward = f;
    view_.right = r;
    view_.up = u;
    view_.nearPlane = nearPlane;
    view_.farPlane = farPlane;
    view_.valid = true;
}

void DrawList::BuildEnvironment(const World& world) {
    const RenderWorld& render = world.render();
    const RenderSettings* rs = render.activeSettings();
    const Light* light = render.sun();
    const WorldBend* bend = render.activeBend();

    if (light) {
        // The light shines along its forward, so the direction toward it is the opposite.
        env_.toSun = -(light->transform()->forward().normalized());
        env_.sun = light->color * light->intensity;
    } else {
        env_.toSun = Vector3::up();
        env_.sun = Color::black();
    }
    env_.sky = false;
    env_.fog = false;
    if (rs) {
        env_.ambient = rs->ambientLight;
        env_.fog = rs->fog;
        env_.fogMode = rs->fogMode;
        env_.fogColor = rs->fogColor;
        env_.fogStart = rs->fogStartDistance;
        // Keeps the fog range from being empty or reversed: start 50 and end 50 give an end of
        // 50.001.
        env_.fogEnd = std::max(rs->fogEndDistance, rs->fogStartDistance + 1e-3f);
        env_.fogDensity = std::max(rs->fogDensity, 0.0f);
        if (rs->skybox) {
            env_.sky = true;
            // Each sky colour falls back on the one before it, starting from the camera's
            // background, so these three lines must keep their order.
            env_.skyTop = rs->skybox->GetColor(ShaderId::SkyTop, env_.background);
            env_.skyHorizon = rs->skybox->GetColor(ShaderId::SkyHorizon, env_.skyTop);
            env_.skyBottom = rs->skybox->GetColor(ShaderId::SkyBottom, env_.skyHorizon);
        }
    } else {
        // A bare scene shows its colours as they are, or as the sun's fill light alone would.
        env_.ambient = light ? Color(0.55f, 0.55f, 0.6f) : Color::white();
    }
    // The global value and the controller add up: a curve strength of 0.01 and bendY of 5 give
    // 0.0005 + 0.001 = 0.0015, a drop of 15 units at depth 100. Without a controller the global
    // value still bends the world.
    env_.bendDown = WorldBend::kCurveUnit * render.GetGlobalFloat(ShaderId::CurveStrength) +
                    (bend ? WorldBend::kBendUnit * bend->bendY : 0.0f);
    env_.bendSide = WorldBend::kCurveUnit * render.GetGlobalFloat(ShaderId::CurveSide) +
                    (bend ? WorldBend::kBendUnit * bend->bendX : 0.0f);
}

void DrawList::Consider(const Mesh* mesh, const Material& mat, const Matrix4x4& m, const Cull& cull) {
    const float* v = view_.view.m;
    const float tanX = cull.tanX, tanY = cull.tanY, normX = cull.normX, normY = cull.normY;
    const float bendAbs = cull.bendAbs, cullDepth = cull.depthEnd;
    const Bounds& b = mesh->bounds();
    Vector3 c = m.MultiplyPoint(b.center);
    // Taking the largest axis scale lets the sphere hold the box under rotation and uneven
    // scaling: extents (1, 2, 2) have length 3, so a largest scale of 2 gives radius 6.
    float scale = std::max({ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2)});
    float radius = b.extents.magnitude() * scale;

    // The bounding sphere in view space, moved as the bend moves its centre and grown by how much
    // the bend can differ across it.
    float vx = v[0] * c.x + v[4] * c.y + v[8] * c.z + v[12];
    float vy = v[1] * c.x + v[5] * c.y + v[9] * c.z + v[13];
    float vz = v[2] * c.x + v[6] * c.y + v[10] * c.z + v[14];
    float depth = -vz;
    // The bend shifts only x and y, so depth can be tested before it is applied. A sphere that
    // merely touches the range stays: at depth 401 with radius 2 it still reaches inside an end of
    // 400.
    if (depth + radius < view_.nearPlane || depth - radius > cullDepth) {
        ++culled_;
        return;
    }
    float z2 = vz * vz;
    vy -= env_.bendDown * z2;
    vx += env_.bendSide * z2;
    // Across the sphere, squared depth differs from the centre's by at most 2|z|r + r². At depth
    // 100 with radius 2 that is 404, so a total bend of 0.0015 grows the radius by about 0.61.
    float rb = radius + bendAbs * (2.0f * std::fabs(vz) * radius + radius * radius);
    // Distance to a slanted side plane is the left side divided by the norm; multiplying the
    // radius instead saves the division. With tanX = 1, depth 10 and radius 2 the limit is about
    // 2.83, so x = 13 is culled and x = 12 stays.
    if ((std::fabs(vx) - depth * tanX) > rb * normX || (std::fabs(vy) - depth * tanY) > rb * normY) {
        ++culled_;
        return;
    }

    DrawItem item;
    item.mesh = mesh;
    item.mainTex = mat.mainTexture().get();
    item.emissionMap = mat.emissionMap().get();
    // Transposes column storage into rows and drops the fourth row; the translation ends up in
    // elements 3, 7 and 11.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            item.model[row * 4 + col] = m.m[col * 4 + row];
    item.color = mat.color();
    item.color.a = mat.opacity();
    // With an emission map the fallback is white, so the map shows unchanged; without one it is
    // black, so nothing glows.
    item.emission = mat.GetColor(ShaderId::EmissionColor, item.emissionMap ? Color::white() : Color::black());
    item.depth = depth;
    item.doubleSided = mat.doubleSided;
    item.transparent = mat.drawsTransparent();

    // State uses bit 0 for textured and bit 1 for double-sided, so an item with both has 3. The
    // index is the scratch list's size before the item is pushed, and so its position there.
    Key k{mat.renderQueue,
          (item.mainTex || item.emissionMap ? 1u : 0u) | (item.doubleSided ? 2u : 0u),
          SerialOf(item.mainTex),
          SerialOf(item.emissionMap),
          mesh->serial(),
          depth,
          static_cast<uint32_t>(scratch_.size())};
    (item.transparent ? transparentKeys_ : opaqueKeys_).push_back(k);
    scratch_.push_back(item);
}

void DrawList::Build(const World& world, int width, int height) {
    scratch_.clear();
    items_.clear();
    batches_.clear();
    opaqueKeys_.clear();
    transparentKeys_.clear();
    opaqueCount_ = 0;
    culled_ = 0;

    BuildView(world, width, height);
    BuildEnvironment(world);
    // The environment is already filled in, so a frame without a valid view still has its
    // background, with no items or batches.
    if (!view_.valid) return;

    const float tanY = view_.tanHalfFovY, tanX = tanY * view_.aspect;
    Cull cull{
        tanX, tanY, std::sqrt(1.0f + tanX * tanX), std::sqrt(1.0f + tanY * tanY),
        std::fabs(env_.bendDown) + std::fabs(env_.bendSide),
        // Past the end of linear fog a thing is drawn in the fog colour, which is the horizon's:
        // leave it out.
        env_.fog && env_.fogMode == FogMode::Linear ? std::min(view_.farPlane, env_.fogEnd) : view_.farPlane};

    for (MeshRenderer* r : world.render().renderers()) {
        MeshFilter* f = r->filter();
        const Mesh* mesh = f ? f->mesh.get() : nullptr;
        if (!mesh || mesh->indexCount() == 0) continue;
        Consider(mesh, r->material ? *r->material : DefaultMaterial(), r->transform()->localToWorldMatrix(),
                 cull);
    }
    for (const StaticProps* set : world.render().propSets()) {
        const Matrix4x4& owner = set->transform()->localToWorldMatrix();
        for (const StaticProps::Prop& p : set->props) {
            if (!p.mesh || p.mesh->indexCount() == 0) continue;
            // The piece's placement applies first and the owner's second, taking it from piece
            // space through object space to the world.
            Consider(p.mesh.get(), p.material ? *p.material : DefaultMaterial(), owner * p.place, cull);
        }
    }

    // Putting state, textures and mesh ahead of depth brings like items together for batching;
    // nearer ones then come first within a group. The index settles ties, because std::sort does
    // not keep equal entries in order.
    std::sort(opaqueKeys_.begin(), opaqueKeys_.end(), [](const Key& a, const Key& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.state != b.state) return a.state < b.state;
        if (a.tex0 != b.tex0) return a.tex0 < b.tex0;
        if (a.tex1 != b.tex1) return a.tex1 < b.tex1;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.index < b.index;
    });
    // Blending needs farther surfaces drawn first, so depth outranks likeness here and transparent
    // items share a batch only when neighbours happen to match.
    std::sort(transparentKeys_.begin(), transparentKeys_.end(), [](const Key& a, const Key& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.index < b.index;
    });
    for (const Key& k : opaqueKeys_)
        items_.push_back(scratch_[k.index]);
    // Taken between the two copies, this count is also the position of the first transparent item.
    opaqueCount_ = items_.size();
    for (const Key& k : transparentKeys_)
        items_.push_back(scratch_[k.index]);

    // Only neighbours are joined, which preserves the sorted order: items A A B A give batches (0,
    // 2), (2, 1) and (3, 1) as first and count. Comparing with a batch's first item is enough,
    // since all its members match that one.
    for (uint32_t i = 0; i < items_.size(); ++i) {
        if (!batches_.empty() && SameBatch(items_[batches_.back().first], items_[i])) {
            ++batches_.back().count;
            continue;
        }
        batches_.push_back({i, 1, items_[i].transparent});
    }
}

}  // namespace bexo
