// The store's counted inventory: an item bought with coins and kept as a count in the settings store
// (skins, the coin multiplier), the store row that sells it, and the section switches of the store.
#pragma once

#include <span>
#include <string>

#include "engine/core/math.h"
#include "engine/scene/scene.h"

namespace bexo {

class Text;
class Toggle;

/// One countable inventory item. Its count lives under `itemID` in the settings store.
class ShopItem : public Component {
public:
    std::string itemID = "UniqueID";
    int cost = 1000;
    int maxInventoryCount = 3;
    /// Used up, one at a time, at each run start.
    bool isConsumable = false;
    /// Filled to three at a run start whenever the count is 0.
    bool ownByDefault = false;

    void Awake() override;
    void OnDestroy() override;

    /// The saved count; a stored value below 0 reads as 0 and one above `maxInventoryCount` as the cap,
    /// each with one warning.
    int Count() const;
    /// Saves the count, kept within [0, maxInventoryCount].
    void SetCount(int count);
    bool IsOwned() const { return Count() > 0; }

    bool CanAfford() const;
    bool IsInventoryFull() const { return Count() >= maxInventoryCount; }
    /// With the coins and the room for it: pays, adds one and activates the item.
    bool TryPurchase();
    void RemoveFromInventory() { SetCount(0); }
    /// At a run start that is not a revive: an item owned by default is filled up when empty, then an
    /// owned item takes effect and a consumable is used once.
    void OnGameStarted();

    virtual void OnActivated() {}
    virtual void Apply() {}

    /// Every inventory item awake (the rows' copies), of every world, in the order they woke.
    static std::span<ShopItem* const> All();
    /// OnGameStarted of every item of the current world: the game manager's duty at each run start that is
    /// not a revive.
    static void GameStartedAll();

private:
    mutable bool warned_ = false;
};

/// The store row that sells one ShopItem: status, cost, and an overlay while it cannot be bought.
class ShopMenuItem : public Component {
public:
    /// An inactive object carrying the ShopItem; copied when the row wakes.
    Ref<GameObject> itemTemplate;
    Ref<ShopItem> item;
    Ref<Text> statusText, costText, costNumText;
    Ref<GameObject> disabledOverlay;

    static constexpr Color greenText{0.06f, 0.4f, 0.16f, 1.0f};
    static constexpr Color blueText{0.9f, 0.9f, 1.0f, 1.0f};
    static constexpr Color redText{1.0f, 0.14f, 0.14f, 1.0f};
    static constexpr Color greyText{1.0f, 1.0f, 1.0f, 1.0f};

    void Awake() override { Wake(); }
    void OnEnable() override { UpdateStatus(); }
    virtual void UpdateStatus();
    /// Bound to the row's button: activates a full item, otherwise tries to buy one.
    virtual void OnPressed();

protected:
    virtual void Wake();
};

/// A store section switch: shows the section last chosen, and remembers the one chosen now.
class InitItemToggle : public Component {
public:
    std::string itemName;
    Ref<Toggle> toggle;
    void OnEnable() override;
    /// Bound to the switch: this section is the one to open next time.
    void SetInit();
};

}  // namespace bexo
