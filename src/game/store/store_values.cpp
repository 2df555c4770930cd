/*
 * Loads the store catalogue from JSON into typed entries and finds an outfit's entry by name. A
 * file that cannot be opened or is not an object fails the load, while a bad entry or value inside
 * it costs just that entry or value. Each record starts from the defaults in its struct, and a
 * default gives way when the file holds a usable value.
 */
#include "game/store/store_values.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace bexo {

// The first of several entries with one name wins. The pointer leads into items, so it can dangle
// once the list is changed.
const StoreItemData* StoreCatalogue::Item(std::string_view objectName) const {
    for (const StoreItemData& d : items)
        if (d.objectName == objectName) return &d;
    return nullptr;
}

namespace {

// A whole number from the file, or `fallback` (with a warning) for anything else or out of range.
int ReadInt(const nlohmann::json& j, const char* key, int lo, int hi, int fallback, const std::string& who) {
    auto it = j.find(key);
    // An absent key is normal and gives no warning.
    if (it == j.end()) return fallback;
    const std::string what = who + " " + key;
    // The JSON value 5.0 counts as a float here and is refused, unlike 5.
    if (!it->is_number_integer()) {
        Debug::LogWarning("store: " + what + " is not a whole number; using " + std::to_string(fallback));
        return fallback;
    }
    const int64_t v = it->get<int64_t>();
    // Checked in 64 bits before the cast, so a number too large for int cannot wrap into the
    // range: a price of 2000000 keeps the default 1000.
    if (v < lo || v > hi) {
        Debug::LogWarning("store: " + what + " " + std::to_string(v) + " is out of range [" +
                          std::to_string(lo) + ", " + std::to_string(hi) + "]; using " +
                          std::to_string(fallback));
        return fallback;
    }
    return static_cast<int>(v);
}

bool ReadBool(const nlohmann::json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

bool LoadStoreCatalogue(const std::string& path, StoreCatalogue& out, std::string* why) {
    out = {};
    std::ifstream in(path);
    if (!in) {
        if (why) *why = "cannot open " + path;
        return false;
    }
    // Parses without exceptions: a syntax error comes back as a discarded value, which the next
    // test catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (why) *why = path + " is not a JSON object";
        return false;
    }
    // A missing or wrongly typed list is skipped, and the load still succeeds.
    if (auto items = j.find("items"); items != j.end() && items->is_array()) {
        for (const nlohmann::json& e : *items) {
            if (!e.is_object() || !e.contains("objectName") || !e["objectName"].is_string()) continue;
            StoreItemData d;
            d.objectName = e["objectName"].get<std::string>();
            d.price = ReadInt(e, "price", 0, kStoreValueMax, d.price, d.objectName);
            d.maximumUses = ReadInt(e, "maximumUses", 1, kStoreValueMax, d.maximumUses, d.objectName);
            out.items.push_back(std::move(d));
        }
    }
    if (auto shop = j.find("shop"); shop != j.end() && shop->is_array()) {
        for (const nlohmann::json& e : *shop) {
            if (!e.is_object() || !e.contains("itemID") || !e["itemID"].is_string()) continue;
            ShopItemData d;
            d.itemID = e["itemID"].get<std::string>();
            if (d.itemID.empty()) continue;
            if (auto k = e.find("kind"); k != e.end() && k->is_string()) d.kind = k->get<std::string>();
            d.cost = ReadInt(e, "cost", 0, kStoreValueMax, d.cost, d.itemID);
            d.maxInventoryCount = ReadInt(e, "maxInventoryCount", 1, 1000, d.maxInventoryCount, d.itemID);
            d.isConsumable = ReadBool(e, "isConsumable", d.isConsumable);
            d.ownByDefault = ReadBool(e, "ownByDefault", d.ownByDefault);
            out.shop.push_back(std::move(d));
        }
    }
    return true;
}

}  // namespace bexo
