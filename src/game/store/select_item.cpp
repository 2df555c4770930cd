/*
 * Drives the store's choice of outfit, vehicle and hero look. SelectItem keeps one StoreItem shown
 * at selectionIndex; its arrows move that index without saving the active name. The pickers
 * instead save on each arrow press, then show the matching panel and put any skin found there on
 * the hero. SelectedSkate and SelectedCraft also share the key "LastVehicleIndex", which
 * SelectItemType reads to decide which hero panel to open. Skins preview through SetTempModel,
 * while Apply wears only the one named by "ActiveSkin".
 */
#include "game/store/select_item.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle.h"
#include "game/player/player_control.h"
#include "game/store/store_item.h"

namespace bexo {

namespace {
constexpr const char* kDefaultBexo = "RedBexoSkate";

void SetActiveIf(GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// The skin a picker's panel shows on the hero: the one its shop row sells, else one the panel carries.
ShipSkin* SkinOf(GameObject* panel) {
    if (!panel) return nullptr;
    if (auto* row = panel->GetComponentInChildren<ShopMenuItem>(true))
        if (const GameObject* tpl = row->itemTemplate.get())
            if (auto* skin = tpl->GetComponent<ShipSkin>()) return skin;
    return panel->GetComponentInChildren<ShipSkin>(true);
}
}  // namespace

// ---- SelectItem ------------------------------------------------------------------------------------------

int SelectItem::VehicleCount() {
    return instance ? static_cast<int>(instance->items.size()) : 0;
}

const std::vector<Ref<StoreItem>>* SelectItem::Items() {
    return instance ? &instance->items : nullptr;
}

void SelectItem::SetBonusCar(int carIndex) {
    SelectItem* s = instance;
    if (!s || carIndex < 0 || carIndex >= static_cast<int>(s->items.size())) return;
    if (StoreItem* item = s->items[static_cast<size_t>(carIndex)].get()) item->MakeThisBonusCar();
}

std::string SelectItem::GetActiveBexoName() {
    return PlayerPrefs::GetString("ActiveBexoName", kDefaultBexo);
}

void SelectItem::OnEnable() {
    // The selection is settled first because the thumbnails are worked out from selectionIndex.
    SelectActiveBexo();
    SetNextThumb(homeNextImage.get());
    SetPreviousThumb(homePreviousImage.get());
    RefreshThumbs();
}

void SelectItem::OnDisable() {
    for (const Ref<StoreItem>& r : items)
        if (StoreItem* item = r.get()) item->gameObject()->SetActive(false);
}

StoreItem* SelectItem::Shown() const {
    if (selectionIndex < 0 || selectionIndex >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<size_t>(selectionIndex)].get();
}

// Visits every item, so that all but the chosen one end up inactive. If the saved outfit is item 3
// with no uses left, items 0 to 2 are disabled, then 3 is disabled and 0 enabled again; the later
// items are compared with the default name and disabled too.
void SelectItem::SelectActiveBexo() {
    activeBexoName = GetActiveBexoName();
    bool found = false;
    for (size_t i = 0; i < items.size(); ++i) {
        StoreItem* item = items[i].get();
        if (!item) continue;
        if (item->objectName != activeBexoName) {
            DisableItem(static_cast<int>(i));
            continue;
        }
        // Set before the uses check, so the unknown-name fallback below does not run for an outfit
        // that is merely used up.
        found = true;
        if (item->GetUsesLeft() < 1) {
            selectionIndex = 0;
            PlayerPrefs::SetString("ActiveBexoName", kDefaultBexo);
            activeBexoName = kDefaultBexo;
            if (i != 0) DisableItem(static_cast<int>(i));
            EnableItem(0);
            if (StoreItem* first = items.empty() ? nullptr : items[0].get()) first->ShowDemo();
        } else {
            EnableItem(static_cast<int>(i));
            selectionIndex = static_cast<int>(i);
            PlayerPrefs::SetString("ActiveBexoName", activeBexoName);
            item->ShowDemo();
        }
    }
    // A saved name the catalogue does not know (a hand-edited or older save) would leave the carousel
    // empty: the default outfit takes its place.
    if (!found && !items.empty()) {
        // The warning comes before activeBexoName is overwritten, so that it still reports the
        // unknown name.
        Debug::LogWarning("store: no outfit \"" + activeBexoName + "\"; the default outfit is active");
        selectionIndex = 0;
        activeBexoName = kDefaultBexo;
        PlayerPrefs::SetString("ActiveBexoName", kDefaultBexo);
        EnableItem(0);
        if (StoreItem* first = items[0].get()) first->ShowDemo();
    }
    RefreshThumbs();
}

// Moves the saved name to the default once its outfit is used up, and hides every item.
// selectionIndex and activeBexoName stay as they were until SelectActiveBexo runs again.
void SelectItem::CheckActiveBexo() {
    const std::string name = GetActiveBexoName();
    for (const Ref<StoreItem>& r : items) {
        StoreItem* item = r.get();
        if (!item) continue;
        if (item->objectName == name && item->GetUsesLeft() < 1) {
            item->ShowDemo();
            PlayerPrefs::SetString("ActiveBexoName", kDefaultBexo);
        }
        item->gameObject()->SetActive(false);
    }
}

void SelectItem::EnableItem(int i) {
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    if (StoreItem* item = items[static_cast<size_t>(i)].get()) {
        item->gameObject()->SetActive(true);
        item->ShowAppropriateButton();
    }
}

void SelectItem::DisableItem(int i) {
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    if (StoreItem* item = items[static_cast<size_t>(i)].get()) item->gameObject()->SetActive(false);
}

void SelectItem::EnableDailyItem(int i) {
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    if (StoreItem* item = items[static_cast<size_t>(i)].get()) {
        item->gameObject()->SetActive(true);
        item->BonusGiftBexo();
    }
}

// The neighbour is worked out when the delayed call runs, not at the press.
void SelectItem::ButtonNext() {
    Invoke(&SelectItem::ButtonItemNext, kArrowDelay);
}

void SelectItem::ButtonPrevious() {
    Invoke(&SelectItem::ButtonItemPrevious, kArrowDelay);
}

// Wraps past the end: with 5 items, 3 gives 4 and 4 gives 0. An empty list also gives 0, which is
// no valid index there, so callers check for empty first.
int SelectItem::NextIndex() const {
    const int n = static_cast<int>(items.size());
    return n == 0 ? 0 : (selectionIndex + 1 >= n ? 0 : selectionIndex + 1);
}

int SelectItem::PreviousIndex() const {
    const int n = static_cast<int>(items.size());
    return n == 0 ? 0 : (selectionIndex <= 0 ? n - 1 : selectionIndex - 1);
}

void SelectItem::ButtonItemNext() {
    if (items.empty()) return;
    // Must run before selectionIndex changes, or the old outfit would stay active beside the new
    // one.
    DisableItem(selectionIndex);
    selectionIndex = NextIndex();
    EnableItem(selectionIndex);
    RefreshThumbs();
}

void SelectItem::ButtonItemPrevious() {
    if (items.empty()) return;
    DisableItem(selectionIndex);
    selectionIndex = PreviousIndex();
    EnableItem(selectionIndex);
    RefreshThumbs();
}

void SelectItem::SetNextThumb(Image* image) const {
    if (!image || items.empty()) return;
    // An empty slot leaves the image's current sprite in place.
    if (const StoreItem* item = items[static_cast<size_t>(NextIndex())].get())
        image->sprite = item->vehicleThumb;
}

void SelectItem::SetPreviousThumb(Image* image) const {
    if (!image || items.empty()) return;
    if (const StoreItem* item = items[static_cast<size_t>(PreviousIndex())].get())
        image->sprite = item->vehicleThumb;
}

void SelectItem::RefreshThumbs() {
    SetNextThumb(nextImage.get());
    SetPreviousThumb(previousImage.get());
}

// ---- SelectItemType
// ----------------------------------------------------------------------------------------

void SelectItemType::ShowPanel(int index) {
    for (size_t i = 0; i < items.size(); ++i)
        SetActiveIf(items[i].get(), static_cast<int>(i) == index);
}

void SelectItemType::OnToggleActive(const Toggle* toggle) {
    if (!toggle || !toggle->isOn()) return;
    const std::string& name = toggle->gameObject()->name;
    // Heroes have two panels. "LastVehicleIndex" holds 0 to 2 for boards and 3 upwards for crafts,
    // so craft 0, saved as 3, opens panel 3. The split holds only while there are at most three
    // boards.
    if (name == "ToggleSkateBoard")
        ShowPanel(0);
    else if (name == "ToggleSpaceCraft")
        ShowPanel(1);
    else if (name == "ToggleCharacter")
        ShowPanel(PlayerPrefs::GetInt("LastVehicleIndex", 0) < 3 ? 2 : 3);
}

// ---- skins
// -------------------------------------------------------------------------------------------------

void ShipSkin::Start() {
    if (started) return;
    started = true;
    OnGameStarted();
}

// Neither checks ownership nor writes "ActiveSkin", so a later Apply of the active skin replaces
// the preview.
void ShipSkin::SetTempModel() {
    WearModel(modelTemplate.get());
}

bool ShipSkin::IsActiveSkin() const {
    return PlayerPrefs::GetString("ActiveSkin", "Skate01") == itemID;
}

// TryPurchase and a press on a full row both call this, so buying a skin also selects it.
void ShipSkin::OnActivated() {
    PlayerPrefs::SetString("ActiveSkin", itemID);
}

void ShipSkin::Apply() {
    // The store applies every owned item in turn; without this check the last owned skin would
    // win.
    if (IsActiveSkin()) WearModel(modelTemplate.get());
}

void ShipSkinMenuItem::Wake() {
    // The base creates the item copy that the cast reads; skin is null when that item is of
    // another kind.
    ShopMenuItem::Wake();
    skin = dynamic_cast<ShipSkin*>(item.get());
}

void ShipSkinMenuItem::UpdateStatus() {
    // The base rewrites the text as "OWNED" on each refresh, so "ACTIVE" has to be written after
    // it.
    ShopMenuItem::UpdateStatus();
    ShipSkin* s = skin.get();
    // Only a skin the player owns is worn, so only an owned one reads as active.
    if (Text* t = statusText.get(); s && t && s->IsOwned() && s->IsActiveSkin()) t->SetText("ACTIVE");
}

// ---- pickers
// -----------------------------------------------------------------------------------------------

int Picker::SavedIndex() const {
    const int n = Count();
    // Returning early also protects the clamp, whose upper bound would be -1 for an empty list.
    // With 3 entries a saved 7 reads as 2.
    if (n <= 0) return 0;
    return std::clamp(PlayerPrefs::GetInt(IndexKey(), 0), 0, n - 1);
}

void Picker::ButtonItemNext() {
    const int n = Count();
    if (n <= 0) return;
    // The saved index is the picker's only position, so Save is what lets the next press move on.
    // With 3 entries, 2 goes to 0.
    const int i = SavedIndex();
    const int next = i + 1 >= n ? 0 : i + 1;
    Save(next);
    EnableItem(next);
}

void Picker::ButtonItemPrevious() {
    const int n = Count();
    if (n <= 0) return;
    const int i = SavedIndex();
    const int prev = i <= 0 ? n - 1 : i - 1;
    Save(prev);
    EnableItem(prev);
}

void Picker::ShowPanels(const std::vector<Ref<GameObject>>& panels, int index) const {
    for (size_t i = 0; i < panels.size(); ++i)
        SetActiveIf(panels[i].get(), static_cast<int>(i) == index);
}

void SelectedSkate::Save(int index) const {
    PlayerPrefs::SetInt("SelectedSkateIndex", index);
    PlayerPrefs::SetInt("LastVehicleIndex", index);
}

void SelectedSkate::OnEnable() {
    // The first enabling only arms the picker; from the second on it shows and saves the saved board.
    if (!willEnable) {
        willEnable = true;
        return;
    }
    const int i = SavedIndex();
    // Stores the clamped index and marks a board as the last vehicle, even before an arrow is
    // pressed.
    Save(i);
    EnableItem(i);
}

void SelectedSkate::EnableItem(int index) {
    for (size_t i = 0; i < items.size(); ++i) {
        const bool chosen = static_cast<int>(i) == index;
        SetActiveIf(items[i].coin.get(), chosen);
        if (i != 0) SetActiveIf(items[i].money.get(), chosen);
        if (!chosen) continue;
        if (GameObject* coin = items[i].coin.get())
            if (auto* row = coin->GetComponentInChildren<ShopMenuItem>(true))
                if (const GameObject* tpl = row->itemTemplate.get())
                    if (auto* skin = tpl->GetComponent<ShipSkin>()) skin->SetTempModel();
    }
}

void Picker::ShowAndPreview(const std::vector<Ref<GameObject>>& panels, int index) const {
    // Runs before the range check so that a bad index still hides all the panels.
    ShowPanels(panels, index);
    if (index < 0 || index >= static_cast<int>(panels.size())) return;
    if (ShipSkin* skin = SkinOf(panels[static_cast<size_t>(index)].get())) skin->SetTempModel();
}

void SelectedCraft::Save(int index) const {
    PlayerPrefs::SetInt("SelectedCraftIndex", index);
    // The offset keeps crafts apart from boards: craft 1 is saved as 4.
    PlayerPrefs::SetInt("LastVehicleIndex", index + 3);
}

void SelectedCraft::OnEnable() {
    const int i = SavedIndex();
    Save(i);
    EnableItem(i);
}

void SelectedSkatePlayer::Save(int index) const {
    PlayerPrefs::SetInt("SelectedSkatePlayerIndex", index);
    PlayerPrefs::SetInt("SelectedPlayerIndex", index);
}

void SelectedSkatePlayer::EnableItem(int index) {
    ShowPanels(items, index);
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    if (GameObject* panel = items[static_cast<size_t>(index)].get())
        if (auto* skin = panel->GetComponentInChildren<ShipSkin>(true)) {
            // Unlike ShowAndPreview, this also writes "ActiveSkin", so the look shown here, even
            // on enabling, becomes the active one.
            skin->OnActivated();
            skin->SetTempModel();
        }
}

void SelectedCraftPlayer::Save(int index) const {
    PlayerPrefs::SetInt("SelectedCraftPlayerIndex", index);
    // Craft heroes follow the board heroes in the shared "SelectedPlayerIndex": hero 2 is saved as
    // 5.
    PlayerPrefs::SetInt("SelectedPlayerIndex", index + 3);
}

}  // namespace bexo
