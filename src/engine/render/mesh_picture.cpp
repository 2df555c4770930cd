/*
 * Draws a still picture of a model in software, without the GPU. Collect walks an object tree into
 * a flat list of parts, each a mesh with its placement and material. DrawPicture turns the parts'
 * triangles into lit, view-space ones, scales their extent to fit a square grid of samples, fills
 * the grid keeping the nearest surface, and averages it down to a texture, with an outline if
 * asked for. DrawPictureWhenRead gathers its parts at once and leaves the drawing to a function it
 * gives the texture.
 */
#include "engine/render/mesh_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/render/components.h"

namespace bexo {

namespace {

// `meshes`, when given, gets a handle to each part's mesh.
void Collect(const Transform* t, const Matrix4x4& place, std::vector<PicturePart>& out,
             std::vector<MeshHandle>* meshes) {
    const GameObject* go = t->gameObject();
    const MeshRenderer* renderer = go->GetComponent<MeshRenderer>();
    const MeshFilter* filter = go->GetComponent<MeshFilter>();
    if (renderer && renderer->enabled() && filter && filter->mesh && renderer->material &&
        !renderer->material->drawsTransparent()) {
        // The part holds bare pointers, so the mesh and material must outlive the list; the
        // handles in `meshes` keep the meshes alive.
        out.push_back({filter->mesh.get(), place, renderer->material.get()});
        if (meshes) meshes->push_back(filter->mesh);
    }
    if (const StaticProps* set = go->GetComponent<StaticProps>(); set && set->enabled())
        for (const StaticProps::Prop& p : set->props)
            if (p.mesh && p.material && !p.material->drawsTransparent()) {
                out.push_back({p.mesh.get(), place * p.place, p.material.get()});
                if (meshes) meshes->push_back(p.mesh);
            }
    for (int i = 0; i < t->childCount(); ++i) {
        const Transform* c = t->GetChild(i);
        // An inactive child takes its whole subtree out. The root's own active flag is not looked
        // at, so a switched-off model can still be pictured.
        if (!c->gameObject()->activeSelf()) continue;
        // Parent placement times local placement. The root starts from the identity, so its own
        // position, turn and scale do not show in the picture.
        Collect(c, place * Matrix4x4::TRS(c->localPosition(), c->localRotation(), c->localScale()), out,
                meshes);
    }
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

struct Sample {
    float r, g, b;
    float depth;
    bool covered;
};

}  // namespace

void CollectPictureParts(const GameObject* root, std::vector<PicturePart>& out) {
    // Parts are added to `out` without clearing it, and a null root adds none.
    if (root) Collect(root->transform(), Matrix4x4{}, out, nullptr);
}

TextureHandle DrawPictureWhenRead(const GameObject* root, const PictureView& view) {
    if (view.size < 1 || view.size > 2048) return nullptr;
    struct Taken {
        std::vector<PicturePart> parts;
        std::vector<MeshHandle> meshes;
        // Copies of the materials, so that changes made to the originals before the drawing do not
        // reach the picture; the meshes are shared, not copied.
        std::vector<Material> looks;
    };
    auto taken = std::make_shared<Taken>();
    if (root) Collect(root->transform(), Matrix4x4{}, taken->parts, &taken->meshes);
    // Room for every look up front: p.material points into this vector, and a reallocation would
    // leave the earlier pointers dangling.
    taken->looks.reserve(taken->parts.size());
    for (PicturePart& p : taken->parts) {
        taken->looks.push_back(*p.material);
        p.material = &taken->looks.back();
    }
    // The function owns a share of `taken` and a copy of the view, so the objects may be gone by
    // the time it runs.
    auto tex = std::make_shared<Texture2D>(view.size, view.size, [taken, view](std::vector<uint8_t>& px) {
        if (TextureHandle drawn = DrawPicture(taken->parts, view)) px = std::move(drawn->pixels());
    });
    tex->filterMode = FilterMode::Bilinear;
    tex->wrapMode = WrapMode::Clamp;
    return tex;
}

TextureHandle DrawPicture(const GameObject* root, const PictureView& view) {
    std::vector<PicturePart> parts;
    CollectPictureParts(root, parts);
    return DrawPicture(parts, view);
}

TextureHandle DrawPicture(const std::vector<PicturePart>& parts, const PictureView& view) {
    if (view.size < 1 || view.size > 2048) return nullptr;
    // Samples stay within 2048 along each side, so a large picture is smoothed less rather than costing
    // hundreds of megabytes.
    int ss = std::clamp(view.supersample, 1, 4);
    // Size 1000 at supersample 4 steps down to 2, giving 2000 samples a side; size 512 keeps its
    // 4, exactly 2048.
    while (ss > 1 && view.size * ss > 2048)
        --ss;
    const int n = view.size * ss;

    // The camera: looking along -toViewer, up as near +y as it can be.
    const Vector3 f = (view.toViewer * -1.0f).normalized();
    // Looking nearly straight up or down, +y would be almost parallel to f and the cross product
    // close to zero, so +z takes its place.
    Vector3 up = std::fabs(f.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    const Vector3 r = Vector3::Cross(up, f).normalized();
    up = Vector3::Cross(f, r);
    const Vector3 toSun = view.toSun.normalized();

    // Every triangle in view space first (x right, y up, depth along f), with its corners' colours:
    // vertex colour times material colour under the light, plus the glow, which light does not touch.
    struct Tri {
        Vector3 v[3];
        Color c[3];
    };
    std::vector<Tri> tris;
    size_t total = 0;
    for (const PicturePart& p : parts)
        if (p.mesh) {
            // Brings back arrays a keeper may hold, before the loop below reads them.
            p.mesh->EnsureReadable();
            total += p.mesh->triangleCount();
        }
    tris.reserve(total);
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (const PicturePart& p : parts) {
        if (!p.mesh || !p.material) continue;
        const Color tint = p.material->color();
        const Color glow = p.material->emission();
        // A mirroring placement turns every triangle inside out.
        const float* m = p.place.m;
        const bool mirrored = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                                  m[8] * (m[1] * m[6] - m[5] * m[2]) <
                              0.0f;
        const std::vector<Vertex>& vs = p.mesh->vertices;
        const std::vector<uint32_t>& is = p.mesh->indices;
        for (size_t i = 0; i + 2 < is.size(); i += 3) {
            if (is[i] >= vs.size() || is[i + 1] >= vs.size() || is[i + 2] >= vs.size()) continue;
            Vector3 w[3];
            for (size_t k = 0; k < 3; ++k)
                w[k] = p.place.MultiplyPoint(vs[is[i + k]].position);
            Vector3 normal = Vector3::Cross(w[1] - w[0], w[2] - w[0]);
            if (Vector3::Dot(normal, normal) < 1e-20f) continue;
            normal = normal.normalized() * (mirrored ? -1.0f : 1.0f);
            // A face turned away is hidden behind the front of its shape, unless its material shows
            // both sides (a leaf, a sign): then the other side is what is seen.
            if (Vector3::Dot(normal, f) >= 0.0f) {
                if (!p.material->doubleSided) continue;
                normal = normal * -1.0f;
            }
            const float sun = std::max(Vector3::Dot(normal, toSun), 0.0f);
            const Color light{view.ambient.r + view.sun.r * sun, view.ambient.g + view.sun.g * sun,
                              view.ambient.b + view.sun.b * sun, 1.0f};
            // Comparisons with NaN are false, so a triangle with a NaN normal passes the tests
            // above. It is dropped here, before its corners can spoil the extent that scales the
            // whole picture.
            if (!std::isfinite(normal.x + normal.y + normal.z)) continue;
            Tri t;
            for (size_t k = 0; k < 3; ++k) {
                // Depth does not affect x and y: the view has no perspective, which lets depth and
                // colour be interpolated linearly below.
                t.v[k] = {Vector3::Dot(w[k], r), Vector3::Dot(w[k], up), Vector3::Dot(w[k], f)};
                minX = std::min(minX, t.v[k].x), maxX = std::max(maxX, t.v[k].x);
                minY = std::min(minY, t.v[k].y), maxY = std::max(maxY, t.v[k].y);
                const Color vc = UnpackColor(vs[is[i + k]].color);
                // Vertex colour scales the glow too: 0.5 * (0.8 * 1.25 + 0.2) = 0.6. Results above
                // 1 are kept until Byte clamps them.
                t.c[k] = {vc.r * (tint.r * light.r + glow.r), vc.g * (tint.g * light.g + glow.g),
                          vc.b * (tint.b * light.b + glow.b), 1.0f};
            }
            tris.push_back(t);
        }
    }

    auto tex = std::make_shared<Texture2D>(view.size, view.size);
    std::fill(tex->pixels().begin(), tex->pixels().end(), uint8_t{0});
    tex->filterMode = FilterMode::Bilinear;
    tex->wrapMode = WrapMode::Clamp;
    // With no triangles the extent is still inside out, so the blank, fully transparent picture is
    // returned before the fit.
    if (tris.empty()) return tex;

    // Fit the model's extent into the picture less its margin, centred, keeping its proportions.
    const float span = std::max({maxX - minX, maxY - minY, 1e-6f});
    // A margin of 0.1 leaves 80% of the side for the model's longer extent; the clamp at 0.45
    // keeps at least 10%.
    const float usable = static_cast<float>(n) * (1.0f - 2.0f * std::clamp(view.margin, 0.0f, 0.45f));
    const float scale = usable / span;
    const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
    const float half = static_cast<float>(n) * 0.5f;

    std::vector<Sample> samples(static_cast<size_t>(n) * static_cast<size_t>(n),
                                {0, 0, 0, std::numeric_limits<float>::max(), false});
    for (const Tri& t : tris) {
        float sx[3], sy[3];
        for (int k = 0; k < 3; ++k) {
            sx[k] = half + (t.v[k].x - cx) * scale;
            sy[k] = half - (t.v[k].y - cy) * scale;  // rows run down
        }
        // Twice the signed area. Dividing the weights by it makes them positive inside for either
        // winding.
        const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (std::fabs(area) < 1e-9f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
        const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
        const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
        const float inv = 1.0f / area;
        for (int y = y0; y <= y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            // Along the row each barycentric weight is a line in x, w = a x + b; the triangle covers
            // the stretch where all three are at least 0, so only its own samples are visited.
            const float a0 = (sy[1] - sy[2]) * inv, b0 = (sx[1] * (sy[2] - py) - sx[2] * (sy[1] - py)) * inv;
            const float a1 = (sy[2] - sy[0]) * inv, b1 = (sx[2] * (sy[0] - py) - sx[0] * (sy[2] - py)) * inv;
            const float a2 = -(a0 + a1), b2 = 1.0f - b0 - b1;
            float lo = static_cast<float>(x0), hi = static_cast<float>(x1) + 1.0f;
            bool empty = false;
            for (auto [ak, bk] : {std::pair{a0, b0}, std::pair{a1, b1}, std::pair{a2, b2}}) {
                // A rising weight bounds the stretch on the left, a falling one on the right: a =
                // 0.25, b = -0.5 needs x >= 2. A level weight below 0 rules the whole row out.
                if (ak > 0.0f)
                    lo = std::max(lo, -bk / ak);
                else if (ak < 0.0f)
                    hi = std::min(hi, -bk / ak);
                else if (bk < 0.0f)
                    empty = true;
            }
            if (empty || lo > hi) continue;
            // First and last samples whose centres, at x + 0.5, lie in the stretch: lo = 2.2 and
            // hi = 4.4 give samples 2 and 3. The test above leaves lo and hi within the triangle's
            // box, so the casts stay in range.
            const int from = std::max(x0, static_cast<int>(std::ceil(lo - 0.5f)));
            const int to = std::min(x1, static_cast<int>(std::floor(hi - 0.5f)));
            Sample* row = &samples[static_cast<size_t>(y) * static_cast<size_t>(n)];
            for (int x = from; x <= to; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float w0 = std::max(a0 * px + b0, 0.0f), w1 = std::max(a1 * px + b1, 0.0f);
                const float w2 = std::max(1.0f - w0 - w1, 0.0f);
                const float z = w0 * t.v[0].z + w1 * t.v[1].z + w2 * t.v[2].z;
                Sample& s = row[x];
                // At equal depth the triangle drawn first stays, so the order of parts decides.
                if (z >= s.depth) continue;
                s.depth = z;
                s.covered = true;
                s.r = w0 * t.c[0].r + w1 * t.c[1].r + w2 * t.c[2].r;
                s.g = w0 * t.c[0].g + w1 * t.c[1].g + w2 * t.c[2].g;
                s.b = w0 * t.c[0].b + w1 * t.c[1].b + w2 * t.c[2].b;
            }
        }
    }

    // Down to the picture: each pixel the average of its samples, its cover the share of them covered.
    const int size = view.size;
    // Kept apart from the alpha in px, so the outline pass reads the model's cover even after it
    // has changed a neighbour's alpha; otherwise the line would spread from itself.
    std::vector<float> cover(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f);
    std::vector<uint8_t>& px = tex->pixels();
    const float per = 1.0f / static_cast<float>(ss * ss);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float rr = 0, gg = 0, bb = 0, cov = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const Sample& s = samples[static_cast<size_t>(y * ss + j) * static_cast<size_t>(n) +
                                              static_cast<size_t>(x * ss + i)];
                    if (!s.covered) continue;
                    rr += s.r, gg += s.g, bb += s.b, cov += 1.0f;
                }
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
            cover[at] = cov * per;
            // A bare pixel stays transparent black, and the divisions below do not meet 0.
            if (cov == 0.0f) continue;
            // Divided by the covered samples, not all of them, so an edge keeps its full colour
            // and alpha alone carries the share: one of four covered gives alpha 0.25, byte 64.
            px[at * 4 + 0] = Byte(rr / cov);
            px[at * 4 + 1] = Byte(gg / cov);
            px[at * 4 + 2] = Byte(bb / cov);
            px[at * 4 + 3] = Byte(cover[at]);
        }
    if (view.outline) {
        // A pixel the model leaves (partly) bare, beside one it covers, is darkened toward the line.
        const Color line = Color::Hex(0x1a1d24);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                // The tolerance allows for rounding in cov * per.
                if (cover[at] >= 0.999f) continue;
                float near = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int ax = x + dx, ay = y + dy;
                        if ((dx == 0 && dy == 0) || ax < 0 || ay < 0 || ax >= size || ay >= size) continue;
                        near = std::max(near, cover[static_cast<size_t>(ay) * static_cast<size_t>(size) +
                                                    static_cast<size_t>(ax)]);
                    }
                // A bare pixel beside a full one gets alpha 0.85 and the line's colour alone; one
                // half covered goes from 0.5 to 0.85 and keeps 0.5 / 0.85, about 59%, of its own
                // colour.
                const float a = cover[at], lineA = std::max(a, near * 0.85f);
                // Past this test lineA is above a, hence above 0, so the division below has a
                // nonzero divisor.
                if (lineA <= a) continue;
                // The line lies behind the model's own edge: mix by how much of the pixel the model holds.
                const float keep = a / lineA;
                for (int k = 0; k < 3; ++k) {
                    const float own = static_cast<float>(px[at * 4 + static_cast<size_t>(k)]) / 255.0f;
                    const float lc = k == 0 ? line.r : k == 1 ? line.g : line.b;
                    px[at * 4 + static_cast<size_t>(k)] = Byte(own * keep + lc * (1.0f - keep));
                }
                px[at * 4 + 3] = Byte(lineA);
            }
    }
    return tex;
}

}  // namespace bexo
