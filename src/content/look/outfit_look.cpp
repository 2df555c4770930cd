// Outfit and skin models. Today every outfit and every skin wears the hero's own model, and none has a
// thumbnail yet.
#include "content/look/outfit_look.h"

#include <array>

#include "content/look/look.h"
#include "engine/scene/world.h"

namespace bexo::look {

namespace {

constexpr std::array<std::string_view, 12> kOutfits = {
    "RedBexoSkate",       "BlueBexoSkate",      "PurpleBexoSkate",    "RedBexoCraft",
    "BlueBexoCraft",      "PurpleBexoCraft",    "SpecialBexoCraft",   "VBRedSkate01_New_A",
    "VBRedSkate01_New_B", "VBRedSkate01_New_C", "VBRedSkate01_New_D", "VBRedSkate01_New_E"};

constexpr std::array<std::string_view, 6> kSkins = {"Skate01", "Skate02", "Skate03",
                                                    "Craft01", "Craft02", "Craft03"};

OutfitModel HeroModel(Transform* parent, std::string_view name) {
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* root = w->CreateObject(std::string(name), parent);
    BuildHero(root->transform());
    w->CreateObject("VehiclePivot", root->transform());
    root->SetActive(false);
    return {root, {}};
}

}  // namespace

std::span<const std::string_view> OutfitNames() {
    return kOutfits;
}

OutfitModel BuildOutfit(Transform* parent, std::string_view objectName) {
    return HeroModel(parent, objectName);
}

std::span<const std::string_view> SkinIds() {
    return kSkins;
}

OutfitModel BuildSkin(Transform* parent, std::string_view itemId) {
    return HeroModel(parent, itemId);
}

}  // namespace bexo::look
