/*
 * Builds a texture's smaller levels on the processor and sends each one to the bound GL texture.
 * The first level goes up straight from the caller's pixels; the scratch buffer is then sized once
 * for all the levels below it, and each is averaged from the one before it. The size count and the
 * upload loop must halve the sides in the same way, or the writes would not fit the buffer.
 */
#include "engine/render/gl_texture.h"

#include <algorithm>

namespace bexo {

namespace {

// The level below a `width` x `height` picture.
void HalveLevel(const uint8_t* src, int width, int height, int channels, uint8_t* dst) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    const auto stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < h; ++y) {
        // The clamp matters for a side of 1, where row 0 is read twice. With height 5, h is 2 and
        // rows 0 to 3 are read.
        const uint8_t* r0 = src + static_cast<size_t>(std::min(2 * y, height - 1)) * stride;
        const uint8_t* r1 = src + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * stride;
        uint8_t* out = dst + static_cast<size_t>(y) * static_cast<size_t>(w) * static_cast<size_t>(channels);
        for (int x = 0; x < w; ++x) {
            const auto x0 = static_cast<size_t>(std::min(2 * x, width - 1)) * static_cast<size_t>(channels);
            const auto x1 =
                static_cast<size_t>(std::min(2 * x + 1, width - 1)) * static_cast<size_t>(channels);
            // Adding 2 before dividing by 4 rounds to the nearest value: 10, 10, 11 and 11 sum to
            // 42 and give 11, not 10.
            for (int c = 0; c < channels; ++c)
                out[static_cast<size_t>(x * channels + c)] =
                    static_cast<uint8_t>((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
        }
    }
}

// Texels of every level of a chain starting at `width` x `height`, the first level included.
size_t MipChainTexels(int width, int height) {
    size_t n = 0;
    // A 4x2 picture counts 8 + 2 + 1 = 11 texels; the longer side goes on halving while the
    // shorter stays at 1.
    for (int w = width, h = height;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        n += static_cast<size_t>(w) * static_cast<size_t>(h);
        if (w == 1 && h == 1) return n;
    }
}

}  // namespace

void UploadTexture(GLint internalFormat, GLenum format, int width, int height, int channels,
                   const uint8_t* pixels, bool mipmaps, std::vector<uint8_t>& scratch) {
    // Rows are packed without padding. Under an alignment of 4, a 5-texel row of 3 channels would
    // be read as 16 bytes instead of 15, so both exits put 4 back only after their last upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    if (!mipmaps) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return;
    }
    // Levels below the first, one after another in `scratch`.
    scratch.resize(
        (MipChainTexels(width, height) - static_cast<size_t>(width) * static_cast<size_t>(height)) *
        static_cast<size_t>(channels));
    const uint8_t* above = pixels;
    // Taken after the resize, which may move the buffer.
    uint8_t* level = scratch.data();
    int w = width, h = height;
    for (GLint l = 1; w > 1 || h > 1; ++l) {
        HalveLevel(above, w, h, channels, level);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, l, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, level);
        above = level;
        level += static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace bexo
