// A 2D picture in RGBA8 that materials sample ("_MainTex", "_EmissionMap").
#pragma once

#include <cstdint>
#include <functional>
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
    /// A texture of the given size whose pixels `paint` fills the first time anything reads them (it is
    /// given the empty pixel store and leaves width * height * 4 bytes in it): a picture that is never
    /// shown costs neither its memory nor the time to make it.
    Texture2D(int width, int height, std::function<void(std::vector<uint8_t>&)> paint);
    Texture2D(const Texture2D& o);
    Texture2D& operator=(const Texture2D&) = delete;

    /// Reads a PNG or JPEG file; nothing on failure, with a one-line reason in `error`.
    static std::shared_ptr<Texture2D> Load(const std::string& path, std::string* error);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Rows from the top, 4 bytes per pixel.
    std::vector<uint8_t>& pixels() {
        Paint();
        return pixels_;
    }
    const std::vector<uint8_t>& pixels() const {
        Paint();
        return pixels_;
    }
    /// False while a texture made with a painter has not had its pixels made yet (they are made when
    /// first read); true for every other texture.
    bool painted() const { return !paint_; }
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
    void Paint() const {
        if (paint_) PaintNow();
    }
    void PaintNow() const;

    int width_, height_;
    mutable std::vector<uint8_t> pixels_;
    mutable std::function<void(std::vector<uint8_t>&)> paint_;
    uint32_t serial_;
    uint32_t version_ = 1;
};

using TextureHandle = std::shared_ptr<Texture2D>;

}  // namespace bexo
