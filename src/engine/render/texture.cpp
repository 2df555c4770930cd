/*
 * Holds RGBA8 pixels that are either made at once or left to a painter function. Whatever touches
 * the pixels goes through Paint first, which runs a waiting painter once and then drops it. Each
 * constructed texture, copies included, takes a fresh serial from one atomic counter, so two
 * textures can be told apart.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace bexo {

namespace {
std::atomic<uint32_t> nextTextureSerial{1};
constexpr int kMaxSide = 8192;
}  // namespace

Texture2D::Texture2D(int width, int height)
    : width_(std::clamp(width, 1, kMaxSide)),
      height_(std::clamp(height, 1, kMaxSide)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0xff),
      serial_(nextTextureSerial++) {}

Texture2D::Texture2D(int width, int height, std::function<void(std::vector<uint8_t>&)> paint)
    : width_(std::clamp(width, 1, kMaxSide)),
      height_(std::clamp(height, 1, kMaxSide)),
      paint_(std::move(paint)),
      serial_(nextTextureSerial++) {}

// Reading o.pixels() runs a painter still waiting in the source, so the copy starts with real
// pixels and no painter of its own.
Texture2D::Texture2D(const Texture2D& o)
    : filterMode(o.filterMode),
      wrapMode(o.wrapMode),
      width_(o.width_),
      height_(o.height_),
      pixels_(o.pixels()),
      serial_(nextTextureSerial++) {}

void Texture2D::PaintNow() const {
    // The painter is taken out before it runs, so pixel reads made while painting do not start it
    // again. A moved-from std::function has an unspecified state, hence the explicit null.
    auto paint = std::move(paint_);
    paint_ = nullptr;
    pixels_.clear();
    paint(pixels_);
    // Whatever the painter left, the texture keeps its size: short is filled with clear pixels.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = "cannot read picture '" + path + "': " + stbi_failure_reason();
        return nullptr;
    }
    // Checked before the texture is made, because the constructor would clamp the side and the
    // copied rows would no longer line up.
    if (w > kMaxSide || h > kMaxSide) {
        stbi_image_free(data);
        if (error) *error = "picture '" + path + "' is larger than 8192 pixels a side";
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(w, h);
    std::memcpy(tex->pixels_.data(), data, tex->pixels_.size());
    stbi_image_free(data);
    return tex;
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // A waiting painter must run before the write, since PaintNow clears the store.
    Paint();
    uint32_t v = PackColor(c);
    std::memcpy(&pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4],
                &v, 4);
}

Color Texture2D::GetPixel(int x, int y) const {
    Paint();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    uint32_t v;
    std::memcpy(
        &v, &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4], 4);
    return UnpackColor(v);
}

}  // namespace bexo
