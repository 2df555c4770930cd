/*
 * Swaps the texture of every listed material: the public setters differ only in the member pointer
 * they hand to Apply, which skips empty material handles.
 */
#include "game/track/texture_replace_object.h"

namespace bexo {

void TextureReplaceObject::Apply(TextureHandle ObjectMaterial::*pick) {
    for (ObjectMaterial& m : objectMaterial) {
        Material* mat = m.material.get();
        if (!mat) continue;
        // A null pick yields an empty handle, and that clears both slots.
        TextureHandle tex = pick ? m.*pick : TextureHandle{};
        mat->SetTexture(ShaderId::MainTex, tex);
        mat->SetTexture(ShaderId::EmissionMap, tex);
    }
}

void TextureReplaceObject::SetHighRes() {
    Apply(&ObjectMaterial::highResTexture);
}

void TextureReplaceObject::SetLowRes() {
    Apply(&ObjectMaterial::lowResTexture);
}

void TextureReplaceObject::SetNone() {
    Apply(nullptr);
}

}  // namespace bexo
