// Small pictures of a model drawn on the CPU: the meshes of an object tree, flat-shaded with their
// vertex and material colours under one sun, on a transparent background. Thumbnails for menus come
// from here, so they exist headless too.
#pragma once

#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"

namespace bexo {

struct PictureView {
    /// Width and height of the picture in pixels.
    int size = 128;
    /// Direction from the model toward the viewer, in the model's own space; the view is orthographic.
    Vector3 toViewer{0.55f, 0.45f, 0.7f};
    /// Direction toward the sun, in the model's own space.
    Vector3 toSun{0.35f, 0.8f, 0.45f};
    Color ambient{0.55f, 0.57f, 0.62f};
    Color sun{0.55f, 0.53f, 0.5f};
    /// Empty border around the model, as a share of the picture's size.
    float margin = 0.06f;
    /// Samples per pixel along each axis, 1 to 4: the edges are smoothed by drawing this much larger
    /// (less when that would pass 2048 samples a side).
    int supersample = 2;
    /// A thin dark line round the model, so it reads on any background.
    bool outline = true;
};

/// One mesh of a picture, placed in model space, with the material it is drawn with.
struct PicturePart {
    const Mesh* mesh = nullptr;
    Matrix4x4 place;
    const Material* material = nullptr;
};

/// The parts of the tree under `root` that a camera would draw: every MeshRenderer with a mesh, and every
/// piece of StaticProps, whose object and whose ancestors up to `root` are active by themselves (the
/// root's own activation does not count: a template waiting inactive still has a picture). Transparent
/// materials (shadows, shields) are left out. Placed relative to `root`.
void CollectPictureParts(const GameObject* root, std::vector<PicturePart>& out);

/// The parts drawn into a new size × size picture, the model fitted to it with the margin round it;
/// pixels no part covers are fully transparent. Faces turned away from the viewer are left out unless
/// their material is double-sided, and so are triangles with a corner that is not a finite number.
/// Null when the size is not between 1 and 2048.
TextureHandle DrawPicture(const std::vector<PicturePart>& parts, const PictureView& view = {});

/// CollectPictureParts then DrawPicture.
TextureHandle DrawPicture(const GameObject* root, const PictureView& view = {});

/// The same picture, drawn only when its pixels are first read: the parts are taken now, with their
/// meshes held and their materials' looks copied, so later changes to the tree do not reach it.
TextureHandle DrawPictureWhenRead(const GameObject* root, const PictureView& view = {});

}  // namespace bexo
