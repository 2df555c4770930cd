// Choosing what the hero rides: the outfit carousel of the store, the category switch and the four
// pickers of boards, crafts and hero looks, and the skins they sell.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "game/store/shop_item.h"

namespace bexo {

class Image;
class StoreItem;
class Toggle;

/// The carousel over the store's outfits: one shown at a time, with its neighbours' thumbnails.
class SelectItem : public Component, public SceneSingleton<SelectItem> {
public:
    /// The catalogue in store order; the default outfit is item 0.
    std::vector<Ref<StoreItem>> items;
    Ref<Image> homeNextImage, homePreviousImage, nextImage, previousImage;
    std::string activeBexoName;
    int selectionIndex = 0;
    /// Seconds from an arrow's press to the carousel turning.
    static constexpr float kArrowDelay = 0.5f;

    int SelectionIndex() const { return selectionIndex; }
    static int VehicleCount();
    static const std::vector<Ref<StoreItem>>* Items();
    /// The day's bonus: outfit `carIndex` gets a full rent for free and becomes the active one.
    static void SetBonusCar(int carIndex);

    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void OnEnable() override;
    void OnDisable() override;

    /// "ActiveBexoName", or "RedBexoSkate" when none is saved.
    static std::string GetActiveBexoName();
    /// Shows the saved active outfit; one without uses left, or a name the catalogue does not have,
    /// gives way to the default, item 0.
    void SelectActiveBexo();
    void CheckActiveBexo();
    /// The arrows: the carousel turns kArrowDelay seconds after the press.
    void ButtonNext();
    void ButtonPrevious();
    void ButtonItemNext();
    void ButtonItemPrevious();
    void SetNextThumb(Image* image) const;
    void SetPreviousThumb(Image* image) const;
    void EnableItem(int i);
    void DisableItem(int i);
    void EnableDailyItem(int i);
    /// The outfit shown, or null.
    StoreItem* Shown() const;

private:
    int NextIndex() const;
    int PreviousIndex() const;
    void RefreshThumbs();
};

/// The category switch of the selection panel: boards, crafts, board heroes, craft heroes.
class SelectItemType : public Component {
public:
    std::array<Ref<GameObject>, 4> items;
    void OnEnable() override { ShowPanel(0); }
    /// Bound to "ToggleSkateBoard", "ToggleSpaceCraft" and "ToggleCharacter"; acts only when switched on.
    void OnToggleActive(const Toggle* toggle);
    void ShowPanel(int index);
};

/// A skin: a hero look or a board design, bought once and then worn while it is the active one.
class ShipSkin : public ShopItem {
public:
    Ref<GameObject> modelTemplate;
    bool started = false;

    void Start() override;
    /// Shows the skin on the player until the next change of model.
    void SetTempModel();
    /// "ActiveSkin" (default "Skate01") is this skin.
    bool IsActiveSkin() const;
    void OnActivated() override;
    void Apply() override;
};

class ShipSkinMenuItem : public ShopMenuItem {
public:
    Ref<ShipSkin> skin;
    void UpdateStatus() override;

protected:
    void Wake() override;
};

/// A board of the board picker: its shop row's panel, and a second panel shown with it (none for the
/// first board).
struct VehicleItem {
    Ref<GameObject> coin, money;
};

/// What the four pickers share: an ordered list, a saved index, and arrows that wrap round.
class Picker : public Component {
public:
    void ButtonItemNext();
    void ButtonItemPrevious();
    /// The saved index, kept inside the list.
    int SavedIndex() const;

protected:
    virtual int Count() const = 0;
    virtual const char* IndexKey() const = 0;
    /// Writes the index under the picker's key and its second key.
    virtual void Save(int index) const = 0;
    virtual void EnableItem(int index) = 0;
    void ShowPanels(const std::vector<Ref<GameObject>>& panels, int index) const;
    /// ShowPanels, then the chosen panel's skin (its shop row's, or its own) previews on the hero.
    void ShowAndPreview(const std::vector<Ref<GameObject>>& panels, int index) const;
};

class SelectedSkate : public Picker {
public:
    std::vector<VehicleItem> items;
    bool willEnable = false;
    void OnEnable() override;
    void EnableItem(int index) override;

protected:
    int Count() const override { return static_cast<int>(items.size()); }
    const char* IndexKey() const override { return "SelectedSkateIndex"; }
    void Save(int index) const override;
};

class SelectedCraft : public Picker {
public:
    std::vector<Ref<GameObject>> items;
    void OnEnable() override;
    void EnableItem(int index) override { ShowAndPreview(items, index); }

protected:
    int Count() const override { return static_cast<int>(items.size()); }
    const char* IndexKey() const override { return "SelectedCraftIndex"; }
    void Save(int index) const override;
};

class SelectedSkatePlayer : public Picker {
public:
    std::vector<Ref<GameObject>> items;
    void OnEnable() override { EnableItem(SavedIndex()); }
    void EnableItem(int index) override;

protected:
    int Count() const override { return static_cast<int>(items.size()); }
    const char* IndexKey() const override { return "SelectedSkatePlayerIndex"; }
    void Save(int index) const override;
};

class SelectedCraftPlayer : public Picker {
public:
    std::vector<Ref<GameObject>> items;
    void OnEnable() override { EnableItem(SavedIndex()); }
    void EnableItem(int index) override { ShowAndPreview(items, index); }

protected:
    int Count() const override { return static_cast<int>(items.size()); }
    const char* IndexKey() const override { return "SelectedCraftPlayerIndex"; }
    void Save(int index) const override;
};

}  // namespace bexo
