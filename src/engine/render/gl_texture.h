// Uploading a picture to a GL texture, with its smaller levels when it is filtered: the one place the
// renderer and the interface overlay fill textures. Needs a current GL context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace bexo {

/// Fills the bound GL_TEXTURE_2D with the picture, `channels` bytes a texel, rows in the order
/// glTexImage2D takes them. With `mipmaps` every level below it is made too, each texel the rounded
/// average of the 2x2 above it (of the edge texel again past an odd edge), on the processor:
/// `glGenerateMipmap` under a software driver draws every level with a blit shader it must first build,
/// a few hundred milliseconds the first time. `scratch` holds those levels and is reused between calls.
void UploadTexture(GLint internalFormat, GLenum format, int width, int height, int channels,
                   const uint8_t* pixels, bool mipmaps, std::vector<uint8_t>& scratch);

}  // namespace bexo
