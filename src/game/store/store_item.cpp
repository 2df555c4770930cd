/*
 * Runs one carousel outfit's rental: reads its saved run count, chooses which action button shows,
 * and grants a full rent through coins, a rewarded video or a gift. Enabling it refreshes the
 * labels, puts its model on the player and picks the button, in that order. The saved count is the
 * source of truth and usesLeft a copy of it, so a grant saves the count before the labels are
 * redrawn. The record of which copy the store put on the player is shared by the outfits through
 * two file-level variables.
 */
#include "game/store/store_item.h"

#include <climits>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/services/ads_manager.h"
#include "game/store/select_item.h"
#include "game/store/store_menu.h"

namespace bexo {

namespace {

// Turns 0 to 255 channel values into the 0 to 1 floats of Color: 149 becomes about 0.584.
constexpr Color Bytes(int r, int g, int b, int a) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

// The model the store last put on the player, and the template it was copied from. Compared only while
// that copy is still the one he wears.
Ref<GameObject> wornCopy;
const GameObject* wornFrom = nullptr;

// Also false when something else has replaced the player's model since, which makes the next
// WearModel copy again even for the same template.
bool WearsStoreModel(const PlayerControl* p) {
    return p && wornCopy && wornCopy.get() == p->shipModel.get();
}

void SetActiveIf(GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

void WearModel(const GameObject* model) {
    PlayerControl* p = PlayerControl::instance;
    if (!p || !model) return;
    if (WearsStoreModel(p) && wornFrom == model) return;
    std::shared_ptr<const AnimatorController> controller;
    // Taken before SetShipModel, because p->anim may belong to the old model; the shared pointer
    // keeps the controller alive through the swap.
    if (Animator* a = p->anim.get()) controller = a->controller;
    p->SetShipModel(model);
    GameObject* copy = p->shipModel.get();
    if (!copy) return;
    copy->SetActive(true);  // the templates wait inactive
    // The search includes inactive children, so an animator that is switched off still counts as
    // the model's own.
    if (!copy->GetComponentInChildren<Animator>(true) && controller) {
        auto* a = copy->AddComponent<Animator>();
        a->controller = controller;
        p->anim = a;
    }
    // Bound now, between runs, so that its first frame in play allocates nothing.
    std::vector<Animator*> animators;
    copy->GetComponentsInChildren(animators, true);
    for (Animator* a : animators)
        a->EnsureBound();
    // Recorded last, so a swap that yields no model leaves the earlier record alone.
    wornCopy = copy;
    wornFrom = model;
}

// ---- StoreButton / BuyButton ----------------------------------------------------------------------------

std::array<GameObject*, 5> StoreButton::GetButtons() const {
    return {playButton.get(), adButton.get(), coinRentButton.get(), noInternet.get(), playTiltButton.get()};
}

void BuyButton::Activate() {
    if (Button* b = button.get()) b->interactable = true;
    if (Image* i = buttonImage.get()) i->color = Bytes(0, 149, 255, 255);
    if (Image* i = imageCoin.get()) i->color = Bytes(255, 255, 255, 255);
    if (Text* t = priceText.get()) t->color = Color::white();
}

void BuyButton::Deactivate() {
    if (Button* b = button.get()) b->interactable = false;
    if (Image* i = buttonImage.get()) i->color = Bytes(0, 49, 155, 128);
    if (Image* i = imageCoin.get()) i->color = Bytes(128, 128, 128, 128);
    if (Text* t = priceText.get()) t->color = Bytes(128, 128, 128, 128);
}

// ---- StoreItem --------------------------------------------------------------------------------------------

const std::string& StoreItem::UsesKey() {
    // The key is cached and rebuilt when the name no longer matches. 10 is the length of
    // "_Uses_Left", so for a 4-letter name the cached key must have 14 characters and begin with
    // that name.
    if (objectName.empty()) {
        usesKey_.clear();
    } else if (usesKey_.size() != objectName.size() + 10 ||
               usesKey_.compare(0, objectName.size(), objectName)) {
        usesKey_ = objectName + "_Uses_Left";
    }
    return usesKey_;
}

void StoreItem::OnEnable() {
    UpdateUsesLeft();
    ShowDemo();
    ShowAppropriateButton();
}

int StoreItem::GetUsesLeft() {
    const std::string& key = UsesKey();
    if (key.empty()) return usesLeft = 0;
    const int stored = PlayerPrefs::GetInt(key, 0);
    usesLeft = stored;
    // The default outfit's count runs below 0 and means nothing; a rental holds at most one rent's worth.
    if (!isDefault && (stored < 0 || stored > maximumUses)) {
        // With maximumUses at 5, a stored 7 or -1 gives 0, while 0 to 5 pass unchanged. The saved
        // value stays as it is until UpdateUsesLeft writes the 0 back.
        usesLeft = 0;
        if (!warned_) {
            warned_ = true;
            Debug::LogWarning("store: " + key + " " + std::to_string(stored) + " is out of range [0, " +
                              std::to_string(maximumUses) + "]; read as 0");
        }
    }
    return usesLeft;
}

void StoreItem::SetUses(int uses) {
    usesLeft = uses;
    if (const std::string& key = UsesKey(); !key.empty()) PlayerPrefs::SetInt(key, uses);
}

void StoreItem::UpdateUsesLeft() {
    // A value read as something else (out of range) is stored as read; an unchanged one is left alone.
    const std::string& key = UsesKey();
    if (GetUsesLeft() != PlayerPrefs::GetInt(key, 0)) SetUses(usesLeft);
    Text* uses = textUsesLeft.get();
    Text* cost = textPrice.get();
    if (isDefault) {
        for (Text* t : {uses, cost})
            if (t) t->color = hasColor;
        if (uses) uses->SetText("UNLIMITED USES LEFT");
        if (cost) cost->SetText("FREE");
        return;
    }
    if (uses) {
        uses->color = usesLeft <= 0 ? hasNotColor : hasColor;
        const std::string line = (usesLeft < 0 ? std::string("0") : std::to_string(usesLeft)) + " / " +
                                 std::to_string(maximumUses) + " USES LEFT";
        uses->SetText(line);
    }
    // A balance equal to the price counts as enough, the same test ButtonMakeActive makes before
    // it buys.
    if (BuyButton* b = buyButton.get()) GameManager::TotalCredits() < price ? b->Deactivate() : b->Activate();
    if (cost) cost->SetNumber(price);
}

void StoreItem::ShowDemo() {
    // The hero as the scene builds him wears the default outfit already.
    if (isDefault && !WearsStoreModel(PlayerControl::instance)) return;
    // For the default outfit this replaces a rental's copy still on the player.
    WearModel(bexoModel.get());
}

void StoreItem::RecordActive() {
    if (!objectName.empty()) PlayerPrefs::SetString("ActiveBexoName", objectName);
}

// Leaves one button showing; a null button hides the whole set. The name is saved whichever button
// is chosen, a rent button included.
void StoreItem::MakeActive(GameObject* button) {
    for (GameObject* b : activeButton.GetButtons())
        SetActiveIf(b, b == button);
    RecordActive();
}

void StoreItem::MakeDeactive(GameObject* button) {
    if (!button) return;
    for (GameObject* b : activeButton.GetButtons())
        if (b == button) SetActiveIf(b, false);
}

void StoreItem::ShowAppropriateButton() {
    const int daily = PlayerPrefs::GetInt("VehicleDailyIndex", 0);
    GetUsesLeft();
    MakeDeactive(activeButton.playButton.get());
    MakeDeactive(activeButton.playTiltButton.get());
    if (usesLeft > 0 || isDefault) {
        MakeActive(activeButton.playButton.get());
        // MakeActive has just hidden the tilt button with the rest, so it is switched on
        // afterwards.
        SetActiveIf(activeButton.playTiltButton.get(), true);
    } else {
        const int i = SelectItem::instance ? SelectItem::instance->SelectionIndex() : 0;
        // Out of uses, positions 0 to 5 rent for coins. From 6 on the ad button shows while the
        // daily index is below the position plus 6: position 7 offers the video at daily 12 and
        // coins from 13 on. The bonus outfit takes coins at every position.
        if (i < 6)
            MakeActive(activeButton.coinRentButton.get());
        else if (daily < i + 6 && !isThisBonusCar)
            MakeActive(activeButton.adButton.get());
        else
            MakeActive(activeButton.coinRentButton.get());
    }
    // Comes after a purchase has taken its coins, so the balance label and the shop rows follow
    // it.
    if (StoreMenu* s = StoreMenu::instance) s->RefreshItemStatus();
}

void StoreItem::ButtonMakeActive() {
    if (GetUsesLeft() > 0) {
        WearModel(bexoModel.get());
        RecordActive();
        ShowAppropriateButton();
    } else if (GameManager::TotalCredits() >= price) {
        PurchaseThisBexo();
    }
}

// The balance is not tested here; ButtonMakeActive does that before calling. With 1200 coins and a
// price of 1000, 200 remain.
void StoreItem::PurchaseThisBexo() {
    WearModel(bexoModel.get());
    GameManager::SetTotalCredits(GameManager::TotalCredits() - price);
    if (SessionStats* s = GameManager::Stats()) {
        s->CountRental(objectName);
        s->coinsSpentInStore += price;
    }
    // Saved before UpdateUsesLeft, which reads the count back from the preferences and would
    // otherwise show the old one.
    SetUses(maximumUses);
    RecordActive();
    UpdateUsesLeft();
    ShowAppropriateButton();
}

void StoreItem::WatchVideoToRent() {
    AdsManager* ads = AdsManager::instance;
    if (!ads) {
        ShowNoInternet();
        return;
    }
    // The reward may come after this object is gone, so the callback holds a Ref and asks it again
    // when it runs.
    ads->ShowRewardedVideo("RENT", [self = Ref<StoreItem>(this)] {
        if (StoreItem* item = self.get()) item->RentThisBexo();
    });
}

void StoreItem::RentThisBexo() {
    WearModel(bexoModel.get());
    SetUses(maximumUses);
    if (SessionStats* s = GameManager::Stats()) s->CountRental(objectName);
    RecordActive();
    UpdateUsesLeft();
    ShowAppropriateButton();
    // Comes last because it switches off the hierarchy this outfit sits in.
    ExitStoreAndStartGame();
}

// Grants the rent without putting the model on or choosing a button, so the buttons keep their
// state until the next ShowAppropriateButton.
void StoreItem::BonusGiftBexo() {
    SetUses(maximumUses);
    RecordActive();
    UpdateUsesLeft();
}

void StoreItem::MakeThisBonusCar() {
    // Once the gifted uses run out, the flag makes ShowAppropriateButton offer coins instead of a
    // video.
    isThisBonusCar = true;
    BonusGiftBexo();
}

void StoreItem::ForceShowPlayButton() {
    SetActiveIf(activeButton.playButton.get(), true);
    SetActiveIf(activeButton.playTiltButton.get(), true);
}

void StoreItem::ShowNoInternet() {
    MakeActive(activeButton.noInternet.get());
    // Takes the place of the uses label until UpdateUsesLeft next writes it.
    if (Text* t = textUsesLeft.get()) t->SetText("NO AD AVAILABLE");
}

void StoreItem::ExitStoreAndStartGame() {
    if (GameManager* gm = GameManager::instance) gm->HideMenuSystem();
    Transform* parent = transform()->parent();
    Transform* grand = parent ? parent->parent() : nullptr;
    // With fewer than two ancestors the hiding is skipped, and the play button is still looked for
    // under the parent.
    if (grand) {
        if (CanvasGroup* g = grand->gameObject()->GetComponent<CanvasGroup>()) g->alpha = 0.0f;
        grand->gameObject()->SetActive(false);
    }
    // The click itself, as the scene's wiring gives it: the button sits in the carousel just put away.
    if (Transform* play = parent ? parent->Find("PlayButtonDrive") : nullptr)
        if (Button* b = play->gameObject()->GetComponent<Button>()) b->onClick.Invoke();
}

}  // namespace bexo
