// A developer's switch between the detailed and the light textures of a set of materials.
#pragma once

#include <vector>

#include "engine/render/material.h"

namespace bexo {

/// One material whose textures can be switched between a detailed and a light version.
struct ObjectMaterial {
    MaterialHandle material;
    TextureHandle highResTexture;
    TextureHandle lowResTexture;
};

/// A list of materials with two texture sets each, switched all at once from the developer's tools
/// (nothing in the game calls it): main texture and emission map both take the chosen texture.
class TextureReplaceObject {
public:
    std::vector<ObjectMaterial> objectMaterial;

    void SetHighRes();
    void SetLowRes();
    void SetNone();

private:
    void Apply(TextureHandle ObjectMaterial::*pick);
};

}  // namespace bexo
