/*
 * Keeps item counts in the settings store and sells the items through store rows. Each ShopItem
 * joins one shared list on Awake and leaves it on OnDestroy; GameStartedAll and OnPressed walk
 * that list, filtering by world. A ShopMenuItem copies its template on waking, then UpdateStatus
 * reads the copy's count and the credits, and OnPressed buys or activates it. Counts are read from
 * the settings each time, so items with the same itemID share one count.
 */
#include "game/store/shop_item.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/store/store_menu.h"

namespace bexo {

namespace {
// Pointers only, kept while the items live; reserved so that a run start never allocates.
std::vector<ShopItem*>& Items() {
    static std::vector<ShopItem*> items = [] {
        std::vector<ShopItem*> v;
        v.reserve(64);
        return v;
    }();
    return items;
}
}  // namespace

// ---- ShopItem -------------------------------------------------------------------------------------

void ShopItem::Awake() {
    Items().push_back(this);
}

void ShopItem::OnDestroy() {
    auto& v = Items();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::span<ShopItem* const> ShopItem::All() {
    // The span views the live list, so use it at once: an item waking or being destroyed can
    // invalidate it.
    return Items();
}

void ShopItem::GameStartedAll() {
    const World* here = World::current();
    // OnGameStarted must not create or destroy a ShopItem, since that would change the list during
    // this loop.
    for (ShopItem* s : Items())
        if (s->gameObject()->world() == here) s->OnGameStarted();
}

int ShopItem::Count() const {
    const int stored = PlayerPrefs::GetInt(itemID, 0);
    // The inner max keeps the upper bound from falling below 0, as clamp requires. With a cap of 3
    // a stored 9 reads as 3; the stored value itself is not rewritten.
    const int count = std::clamp(stored, 0, std::max(maxInventoryCount, 0));
    if (count != stored && !warned_) {
        warned_ = true;
        Debug::LogWarning("store: " + itemID + " count " + std::to_string(stored) + " read as " +
                          std::to_string(count));
    }
    return count;
}

void ShopItem::SetCount(int count) {
    PlayerPrefs::SetInt(itemID, std::clamp(count, 0, std::max(maxInventoryCount, 0)));
}

bool ShopItem::CanAfford() const {
    return GameManager::TotalCredits() >= cost;
}

bool ShopItem::TryPurchase() {
    // Both tests come before any change, so a refused purchase costs nothing. With 1500 credits
    // and a cost of 1000, 500 remain and the count rises by one.
    if (!CanAfford() || IsInventoryFull()) return false;
    GameManager::SetTotalCredits(GameManager::TotalCredits() - cost);
    if (SessionStats* s = GameManager::Stats()) {
        ++s->shopPurchases;
        s->coinsSpentInStore += cost;
    }
    SetCount(Count() + 1);
    OnActivated();
    return true;
}

void ShopItem::OnGameStarted() {
    // SetCount applies the cap, so an item with a cap of 1 is filled to 1, not 3.
    if (ownByDefault && Count() == 0) SetCount(Count() + 3);
    if (Count() <= 0) return;
    Apply();
    // Taken after Apply, so the last one still has its effect: a count of 1 applies, then becomes
    // 0.
    if (isConsumable) SetCount(Count() - 1);
}

// ---- ShopMenuItem ------------------------------------------------------------------------------------

void ShopMenuItem::Wake() {
    if (const GameObject* tpl = itemTemplate.get()) {
        GameObject* copy = World::current()->Instantiate(tpl, transform());
        copy->SetActive(true);
        item = copy->GetComponent<ShopItem>();
    }
    auto child = [&](const char* name) -> GameObject* {
        Transform* t = transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    };
    if (GameObject* g = child("StatusText")) statusText = g->GetComponent<Text>();
    if (GameObject* g = child("CostText")) costText = g->GetComponent<Text>();
    if (GameObject* g = child("CostNumber")) costNumText = g->GetComponent<Text>();
    disabledOverlay = child("DisabledOverlay");
    if (ShopItem* it = item.get())
        if (Text* t = costNumText.get()) t->SetNumber(it->cost);
}

void ShopMenuItem::UpdateStatus() {
    ShopItem* it = item.get();
    if (!it) return;
    Text* status = statusText.get();
    auto costs = [&](bool on, Color c) {
        for (Text* t : {costText.get(), costNumText.get()})
            if (t) {
                t->SetEnabled(on);
                t->color = c;
            }
    };
    auto overlay = [&](bool on) {
        if (GameObject* o = disabledOverlay.get()) o->SetActive(on);
    };
    // Ownership is tested first, so even one item reads as "OWNED" and hides the cost, whatever
    // the credits.
    if (it->Count() > 0) {
        if (status) {
            status->SetText("OWNED");
            status->color = blueText;
        }
        overlay(false);
        for (Text* t : {costText.get(), costNumText.get()})
            if (t) t->SetEnabled(false);
        return;
    }
    if (!it->CanAfford()) {
        if (status) {
            status->SetText("NOT ENOUGH CREDITS");
            status->color = Color::white();
        }
        overlay(true);
        costs(true, redText);
    } else {
        if (status) {
            status->SetText("PURCHASE");
            status->color = greenText;
        }
        overlay(false);
        costs(true, greyText);
    }
}

void ShopMenuItem::OnPressed() {
    ShopItem* it = item.get();
    if (!it) return;
    // A full item is only activated and costs nothing; below the cap each press tries to buy
    // another.
    if (it->Count() >= it->maxInventoryCount) {
        it->OnActivated();
        SoundManager::PlaySfx("ButtonPress");
    } else {
        SoundManager::PlaySfx(it->TryPurchase() ? "ButtonPress" : "ButtonInvalid");
    }
    // A purchase changes the credits that other rows are judged by, so the refresh goes through
    // the store.
    if (StoreMenu* store = StoreMenu::instance) store->RefreshItemStatus();
    // What was bought or chosen shows at once: every owned item that lasts takes effect now. A consumable
    // waits for the run it is meant for; running its start here would use it up in the store.
    for (ShopItem* s : ShopItem::All())
        if (s->gameObject()->world() == gameObject()->world() && !s->isConsumable && s->IsOwned()) s->Apply();
}

// ---- InitItemToggle -------------------------------------------------------------------------------------

void InitItemToggle::OnEnable() {
    // Only turns a switch on; a section that does not match is left as it is.
    if (PlayerPrefs::GetString("SelectedShopSection", "") == itemName)
        if (Toggle* t = toggle.get()) t->SetIsOn(true);
}

void InitItemToggle::SetInit() {
    PlayerPrefs::SetString("SelectedShopSection", itemName);
}

}  // namespace bexo
