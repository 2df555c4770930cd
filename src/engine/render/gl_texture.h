// Uploading a picture to a GL texture with its smaller levels: the one place the renderer and the
// interface overlay fill mipmapped textures. Needs a current GL context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace bexo {

/// Each level below the picture the average of 2x2 texels of the one above, made on the processor:
/// `glGenerateMipmap` under a software driver draws every level with a blit shader it must first build,
/// a few hundred milliseconds the first time. `pixels` holds `channels` bytes a texel, rows in the
/// order glTexImage2D takes them. Fills the bound GL_TEXTURE_2D; `scratch` is reused between calls.
void UploadMipmapped(GLint internalFormat, GLenum format, int width, int height, int channels,
                     const uint8_t* pixels, std::vector<uint8_t>& scratch);

/// The level below a `width` x `height` picture of `channels` bytes a texel: half the size (at least 1),
/// each texel the rounded average of the 2x2 above it (of the edge texel again past an odd edge).
void HalveLevel(const uint8_t* src, int width, int height, int channels, uint8_t* dst);

/// Texels of every level of a chain starting at `width` x `height`, the first level included.
size_t MipChainTexels(int width, int height);

}  // namespace bexo
