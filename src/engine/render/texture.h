// A 2D picture in RGBA8 that materials sample ("_MainTex", "_EmissionMap").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace bexo {

enum class FilterMode : uint8_t { Point, Bilinear };
enum class WrapMode : uint8_t { Repeat, Clamp };

class Texture2D {
public:
    /// A texture of the given size, filled with opaque white.
    Texture2D(int width, int height);
    Texture2D(const Texture2D& o);
    Texture2D& operator=(const Texture2D&) = delete;

    /// Reads a PNG or JPEG file; nothing on failure, with a one-line reason in `error`.
    static std::shared_ptr<Texture2D> Load(const std::string& path, std::string* error);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Rows from the top, 4 bytes per pixel.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    /// Call after changing pixels of a texture already drawn, so the backend uploads it again.
    void Apply() { ++version_; }
    uint32_t version() const { return version_; }
    uint32_t serial() const { return serial_; }

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    mutable GpuCache gpu;

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint32_t serial_;
    uint32_t version_ = 1;
};

using TextureHandle = std::shared_ptr<Texture2D>;

}  // namespace bexo
