/*
 * Works out what a finger could press on the current screen, without pressing anything itself.
 * Buttons are looked up by path or game object, and the store is read into one snapshot. A lookup
 * that finds nothing gives null, which PressPoint turns down, so results can be passed on
 * unchecked.
 */
#include "app/button_press.h"

#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "game/core/game_manager.h"
#include "game/store/select_item.h"
#include "game/store/shop_item.h"
#include "game/store/store_item.h"
#include "game/store/store_menu.h"

namespace bexo {

// Writes `at` only on success; on false the caller's point is left as it was.
bool PressPoint(World& w, Component* c, Vector2* at) {
    auto* b = dynamic_cast<Button*>(c);
    EventSystem* es = EventSystem::Of(w);
    if (!b || !es || !b->IsInteractable()) return false;
    const UiTree& tree = es->Layout();
    const int node = tree.NodeOf(b);
    if (node < 0) return false;
    const Vector2 p = tree.nodes()[static_cast<size_t>(node)].rect.center();
    // Being laid out is not enough: a panel drawn over the button's centre would take the press,
    // so the front-most hit there must resolve back to this button.
    const int hit = tree.Raycast(p);
    if (hit < 0 || tree.SelectableFor(hit) != b) return false;
    *at = p;
    return true;
}

Component* ButtonAt(Transform* root, std::string_view path) {
    Transform* t = root ? root->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
}

Component* ButtonBeside(const Component* c) {
    return c ? ButtonOn(c->gameObject()) : nullptr;
}

Component* ButtonOn(const GameObject* go) {
    return go ? go->GetComponent<Button>() : nullptr;
}

StoreSight LookAtStore() {
    StoreSight s;
    SelectItem* carousel = SelectItem::instance;
    // Without a carousel the snapshot stays at its defaults, and the shop rows are not read
    // either.
    if (!carousel) return s;
    s.shown = carousel->SelectionIndex();
    s.count = SelectItem::VehicleCount();
    const int balance = GameManager::TotalCredits();
    // Starts at 1, so item 0 is never offered. Carousel indices are packed from the front: if only
    // items 1 and 3 qualify, affordable begins 1, 3 and affordableCount is 2.
    for (size_t i = 1; i < carousel->items.size() && i < s.affordable.size(); ++i)
        if (StoreItem* item = carousel->items[i].get();
            item && item->GetUsesLeft() <= 0 && item->price <= balance)
            s.affordable[static_cast<size_t>(s.affordableCount++)] = static_cast<int>(i);
    if (StoreItem* item = carousel->Shown()) s.rentButton = ButtonOn(item->activeButton.coinRentButton.get());
    // Rows beyond the array's size are dropped, and a row with no button of its own still takes a
    // slot, as null.
    if (StoreMenu* store = StoreMenu::instance) {
        std::vector<ShopMenuItem*> rows;
        store->gameObject()->GetComponentsInChildren(rows, false);
        for (ShopMenuItem* r : rows)
            if (ShopItem* it = r->item.get(); it && s.rowCount < static_cast<int>(s.rows.size()) &&
                                              it->CanAfford() && !it->IsInventoryFull())
                s.rows[static_cast<size_t>(s.rowCount++)] = ButtonBeside(r);
    }
    return s;
}

}  // namespace bexo
