// The outfits the store rents and the skins it sells: one model template per catalogue name or skin id,
// each with a thumbnail picture for the store's carousel.
#pragma once

#include <span>
#include <string_view>

#include "engine/render/texture.h"
#include "engine/scene/game_object.h"

namespace bexo::look {

/// Width and height of the thumbnails, in pixels.
constexpr int kThumbnailSize = 128;

struct OutfitModel {
    /// An inactive object under the parent given to the builder, ready to be copied onto the player.
    GameObject* model = nullptr;
    /// A picture of the model on a transparent background, kThumbnailSize square; one per design, shared
    /// by every model of it, and drawn the first time its pixels are read.
    TextureHandle thumbnail;
};

/// The store's catalogue names in store order; the first is the free default outfit.
std::span<const std::string_view> OutfitNames();
/// The model of the outfit called `objectName` (one of OutfitNames()); a name it does not know gets the
/// default outfit's model. The model is the hero on his board or craft, ready for
/// PlayerControl::SetShipModel: an Animator with the hero's animations at its root, the part that rises
/// on a jump as "Body", the look under "Body/HeroLook" (with "Board", "Helmet" and the thrusters), a
/// VehicleParent pointing at "Body/VehiclePivot" and an AccessoryControl naming the headgear.
OutfitModel BuildOutfit(Transform* parent, std::string_view objectName);

/// The skin ids (hero looks and board designs) in the store's order; the first is the one worn by default.
std::span<const std::string_view> SkinIds();
/// The model of the skin `itemId` (one of SkinIds()); an id it does not know gets the first skin's model.
OutfitModel BuildSkin(Transform* parent, std::string_view itemId);

}  // namespace bexo::look
