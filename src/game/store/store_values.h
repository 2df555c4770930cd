// The store's catalogue file: the outfits' prices and rent lengths and the shop's rows, each number checked
// as it is read, and one no player could have replaced by its default.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bexo {

/// The largest price, rent length or inventory size the store takes from its catalogue.
inline constexpr int kStoreValueMax = 1000000;

/// One outfit of the carousel as the catalogue file describes it.
struct StoreItemData {
    std::string objectName;
    int price = 1000;
    int maximumUses = 5;
};

/// One counted inventory row (a skin, the coin multiplier) as the catalogue file describes it.
struct ShopItemData {
    std::string itemID;
    std::string kind;  // "skin" or "multiplier"
    int cost = 1000;
    int maxInventoryCount = 3;
    bool isConsumable = false;
    bool ownByDefault = false;
};

struct StoreCatalogue {
    std::vector<StoreItemData> items;
    std::vector<ShopItemData> shop;
    /// The entry for `objectName`, or null.
    const StoreItemData* Item(std::string_view objectName) const;
};

/// Reads the store catalogue (a JSON object with "items" and "shop"). A price, rent length or count
/// outside its range keeps its default with one warning; a file that cannot be read leaves `out` empty
/// and says why.
bool LoadStoreCatalogue(const std::string& path, StoreCatalogue& out, std::string* why);

}  // namespace bexo
