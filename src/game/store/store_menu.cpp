/*
 * Refreshes the store screen's balance and shop rows, restores the carousel that an outfit hid
 * when it started a run, and leads back out of the store. Showing the screen and renting an outfit
 * both pass through RefreshItemStatus, so the balance is written in one place. The screen claims
 * the singleton slot when it wakes and releases it when destroyed, which is how outfits reach it.
 */
#include "game/store/store_menu.h"

#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/store/select_item.h"
#include "game/store/shop_item.h"

namespace bexo {

void StoreMenu::Awake() {
    Claim(this);
    MenuScreen::Awake();
    if (Transform* t = transform()->Find("ImageRCBG/CreditText"))
        availableFunds = t->gameObject()->GetComponent<Text>();
}

void StoreMenu::OnDestroy() {
    Release(this);
    MenuScreen::OnDestroy();
}

void StoreMenu::Show(float fade, TransitionDirection direction, Callback callback) {
    RefreshItemStatus();
    if (GameObject* c = carousel.get()) {
        // Undoes StoreItem::ExitStoreAndStartGame, which sets the alpha to 0 as well as switching
        // the object off; activating alone would leave it invisible.
        if (CanvasGroup* g = c->GetComponent<CanvasGroup>()) g->alpha = 1.0f;
        c->SetActive(true);
    }
    MenuScreen::Show(fade, direction, std::move(callback));
}

void StoreMenu::RefreshItemStatus() {
    if (Text* t = availableFunds.get()) t->SetNumber(GameManager::TotalCredits());
    // While the screen is hidden the balance is still written, but the rows are skipped.
    if (!gameObject()->activeInHierarchy()) return;
    std::vector<ShopMenuItem*> rows;
    gameObject()->GetComponentsInChildren(rows, false);
    for (ShopMenuItem* r : rows)
        r->UpdateStatus();
}

void StoreMenu::ExitStore() {
    if (SelectItem* s = SelectItem::instance) s->SelectActiveBexo();
    SoundManager::PlaySfx("ButtonPress");
    if (MenuSystem* ms = MenuSystem::instance) {
        ms->GoBack(0);
        // Opened with no screen under it: home is where the store leads back to.
        if (!ms->CurrentScreen())
            if (GameManager* gm = GameManager::instance) ms->ShowScreen(gm->mainMenu.get(), 0);
    }
}

}  // namespace bexo
