// The store on the real scene: outfits rented with coins or by video and counted down run by run, the
// carousel and its arrows, the counted shop rows and the coin multiplier, the pickers, and the store's
// answer to numbers no player could have.
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/runner.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/render/ui_overlay.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/missions/mission_control.h"
#include "game/pickups/coins.h"
#include "game/services/ads_manager.h"
#include "game/store/select_item.h"
#include "game/store/shop_item.h"
#include "game/store/store_item.h"
#include "game/store/store_menu.h"
#include "game/store/store_values.h"
#include "game_fixture.h"
#include "patterns_fixture.h"

using namespace bexo;

namespace {

// Drives the store through its own buttons where it can, and reads results from the labels, the
// saved prefs and the session stats. A typical test sets a balance or a saved outfit, opens the
// store, turns the carousel, presses a button, leaves, and plays runs to see uses counted down.
// Waits are in game time and must outlast the menus' delays, so a check made straight after a
// press may still see the old state.
class StoreTest : public bexo::testing::GameFixture {
protected:
    SelectItem& carousel() { return *SelectItem::instance; }
    StoreItem& Item(int i) { return *carousel().items[static_cast<size_t>(i)]; }
    StoreMenu& store() { return *StoreMenu::instance; }

    void OpenStore() {
        gm().OnShowStorePressed();
        Seconds(1.0);
    }
    void LeaveStore() {
        store().ExitStore();
        Seconds(1.0);
    }
    /// Turns the carousel to item `index` with its arrow, each press given its half second.
    void TurnTo(int index) {
        // The turn goes forward alone, so reaching item 0 from item 1 takes eleven presses of a
        // twelve-item carousel. The guard of 20 allows a full round and ends the loop if the arrow
        // does nothing.
        for (int guard = 0; carousel().SelectionIndex() != index && guard < 20; ++guard) {
            Press(Find("StoreMenu/Card/Carousel/ButtonNext"));
            Seconds(0.6);
        }
        // A failed ASSERT returns from this helper alone, and the calling test carries on with the
        // wrong outfit showing.
        ASSERT_EQ(carousel().SelectionIndex(), index);
    }
    // The path is relative to the canvas. A path that leads nowhere gives null, which Press
    // reports as a failure instead of dereferencing it.
    Button* Find(const std::string& path) {
        Transform* t = world->Find("/Canvas")->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<Button>() : nullptr;
    }
    static void Press(Button* b) {
        ASSERT_NE(b, nullptr);
        b->Press();
    }
    /// Which of the shown outfit's action buttons shows: "play", "ad", "coin", "none" or "several".
    static std::string Action(StoreItem& item) {
        std::string shown = "none";
        // Names pair by position with what GetButtons() returns, so a change of order there must
        // be repeated here. An active fourth or fifth button comes back as "noad" or "tilt".
        const char* names[] = {"play", "ad", "coin", "noad", "tilt"};
        int n = 0;
        const auto buttons = item.activeButton.GetButtons();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] && buttons[i]->activeSelf()) {
                shown = names[i];
                ++n;
            }
        // With several active buttons the last name found would hide the others, so the count
        // decides.
        return n > 1 ? "several" : shown;
    }
    static std::string UsesText(StoreItem& item) { return item.textUsesLeft->text; }
    /// A whole run: from home into play, then home again from the pause screen.
    void PlayRun() {
        // Leaving through the pause screen ends the run without a crash. Uses are taken at the
        // start of a run, so one call costs the active outfit one use.
        StartRun();
        gm().GamePauseHome();
        gm().OnShowMainMenu();
        Seconds(1.5);
    }
    ShopMenuItem* Row(const std::string& itemID) {
        Transform* t = world->Find("/Canvas")->transform()->Find("StoreMenu/ShopItems/Row_" + itemID);
        return t ? t->gameObject()->GetComponent<ShopMenuItem>() : nullptr;
    }
    // A sound that has not been played has no entry and reads as 0. Tests compare the figure
    // before and after a press, since the counts may already hold earlier plays.
    static uint64_t Played(const char* sound) {
        const auto& counts = Audio::PlayCounts();
        auto it = counts.find(sound);
        return it == counts.end() ? 0 : it->second;
    }
};

}  // namespace

// ---- rentals
// ------------------------------------------------------------------------------------------------

TEST_F(StoreTest, TheDefaultOutfitStaysFreeAndUnlimitedAfterTenRuns) {
    for (int i = 0; i < 10; ++i)
        PlayRun();
    // The default outfit is counted like a rented one but goes below zero: ten runs from 0 leave
    // -10. The label and the play button must ignore that number.
    EXPECT_EQ(PlayerPrefs::GetInt("RedBexoSkate_Uses_Left", 0), -10);
    OpenStore();
    EXPECT_EQ(carousel().SelectionIndex(), 0);
    EXPECT_EQ(UsesText(Item(0)), "UNLIMITED USES LEFT");
    EXPECT_EQ(Item(0).textPrice->text, "FREE");
    EXPECT_EQ(Action(Item(0)), "play");
    EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), "RedBexoSkate");
}

// Follows one rental from 5 uses to 0. The first run leaves 4, the run with the crash and revive
// leaves 3, and three more leave 0. A revive that took a use would show 2 at the check after the
// crash.
TEST_F(StoreTest, ARentalCountsDownOneUseARunNotARevive) {
    // Exactly the price is the smallest balance that can rent, so a comparison that demanded more
    // would fail here.
    GameManager::SetTotalCredits(Item(1).price);
    OpenStore();
    TurnTo(1);
    ASSERT_EQ(Action(Item(1)), "coin");
    Press(Find("StoreMenu/Card/Carousel/Items/Item_BlueBexoSkate/CoinRentButton"));
    EXPECT_EQ(GameManager::TotalCredits(), 0) << "bought with exactly the price";
    EXPECT_EQ(UsesText(Item(1)), "5 / 5 USES LEFT");
    EXPECT_EQ(Action(Item(1)), "play");
    EXPECT_EQ(gm().stats.storeRentals["BlueBexoSkate"], 1);
    EXPECT_EQ(gm().stats.coinsSpentInStore, Item(1).price);
    LeaveStore();

    PlayRun();
    // A crash and a revive: the run goes on and no use is taken.
    StartRun();
    EXPECT_EQ(gm().playerID, 1) << "the outfit's difficulty";
    hero().Crash();
    Seconds(1.5);
    gm().HasRevived();
    Seconds(4.5);
    EXPECT_EQ(PlayerPrefs::GetInt("BlueBexoSkate_Uses_Left", 0), 3);
    gm().GamePauseHome();
    gm().OnShowMainMenu();
    Seconds(1.5);
    OpenStore();
    EXPECT_EQ(carousel().SelectionIndex(), 1);
    EXPECT_EQ(UsesText(Item(1)), "3 / 5 USES LEFT");
    LeaveStore();

    for (int i = 0; i < 3; ++i)
        PlayRun();
    // Read before the store is opened again, which proves that the fallback does not depend on the
    // store screen.
    EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), "RedBexoSkate")
        << "used up on the way home: the default takes over";
    OpenStore();
    EXPECT_EQ(carousel().SelectionIndex(), 0);
    TurnTo(1);
    EXPECT_EQ(UsesText(Item(1)), "0 / 5 USES LEFT");
    EXPECT_EQ(Action(Item(1)), "coin") << "rented again with coins, as its place in the catalogue says";
    LeaveStore();
    // The saved outfit is the default again after leaving the store, so this run must not touch
    // the spent rental's 0.
    PlayRun();
    EXPECT_EQ(PlayerPrefs::GetInt("BlueBexoSkate_Uses_Left", 0), 0) << "not counted below nothing";
}

// The use is taken as the run starts, so the last ride goes on with 0 left and keeps its own
// playerID of 2. The restart begins a new run, and that is where the default outfit must take
// over.
TEST_F(StoreTest, ARestartAfterTheLastUseRidesTheDefaultOutfit) {
    PlayerPrefs::SetString("ActiveBexoName", "PurpleBexoSkate");
    PlayerPrefs::SetInt("PurpleBexoSkate_Uses_Left", 1);
    // The prefs were changed behind the game's back, so home is restarted before the run to have
    // them taken up.
    gm().RestartHome();
    Seconds(2);
    StartRun();
    EXPECT_EQ(gm().playerID, 2);
    EXPECT_EQ(PlayerPrefs::GetInt("PurpleBexoSkate_Uses_Left", 0), 0);
    hero().Crash();
    Seconds(1.5);
    gm().RestartGame();
    Seconds(4.5);
    EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), "RedBexoSkate");
    EXPECT_EQ(gm().playerID, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("PurpleBexoSkate_Uses_Left", 0), 0);
}

// The button depends on the outfit's place and on its bonus flag. Item 7 appears twice: it asks
// for a video normally and for coins when it is the bonus outfit.
TEST_F(StoreTest, AnOutfitWithoutUsesShowsTheButtonOfItsPlace) {
    struct Case {
        int index;
        bool bonus;
        const char* action;
    } cases[] = {{1, false, "coin"}, {5, false, "coin"}, {6, false, "ad"},
                 {7, false, "ad"},   {7, true, "coin"},  {11, false, "ad"}};
    OpenStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Item(c.index).isThisBonusCar = c.bonus;
        // The outfit now showing must be hidden before selectionIndex is overwritten, because the
        // index is what identifies it. The bonus flag is set ahead of EnableItem so that it counts
        // when the buttons are chosen.
        carousel().DisableItem(carousel().SelectionIndex());
        carousel().selectionIndex = c.index;
        carousel().EnableItem(c.index);
        EXPECT_EQ(Action(Item(c.index)), c.action);
        // Cleared so that the flag does not carry over into later cases.
        Item(c.index).isThisBonusCar = false;
    }
}

// The gift is written to the prefs before the store opens: a full set of uses and the active name.
// The store then has to open at item 7 with its play button, and the stats must show no coins
// spent.
TEST_F(StoreTest, TheDaysBonusOutfitIsGiftedInFullAndBecomesActive) {
    SelectItem::SetBonusCar(7);
    EXPECT_TRUE(Item(7).isThisBonusCar);
    EXPECT_EQ(PlayerPrefs::GetInt("VBRedSkate01_New_A_Uses_Left", 0), Item(7).maximumUses);
    EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), "VBRedSkate01_New_A");
    OpenStore();
    EXPECT_EQ(carousel().SelectionIndex(), 7);
    EXPECT_EQ(Action(Item(7)), "play");
    EXPECT_EQ(gm().stats.coinsSpentInStore, 0);
}

// The reward arrives when the video ends, so the uses are checked just after its length has
// passed. The run starts later, once the store has closed, which is why the run count has a wait
// of its own.
TEST_F(StoreTest, AVideoRentsTheOutfitInFullAndStartsTheRun) {
    OpenStore();
    TurnTo(8);
    ASSERT_EQ(Action(Item(8)), "ad");
    // Taken before the press, so the later check shows that exactly one run was started by the
    // rental.
    const int runs = gm().runsStarted;
    Press(Find("StoreMenu/Card/Carousel/Items/Item_VBRedSkate01_New_B/AdButton"));
    Seconds(AdsManager::instance->videoSeconds + 0.2);
    EXPECT_EQ(PlayerPrefs::GetInt("VBRedSkate01_New_B_Uses_Left", 0), Item(8).maximumUses);
    EXPECT_EQ(gm().stats.storeRentals["VBRedSkate01_New_B"], 1);
    EXPECT_EQ(gm().stats.coinsSpentInStore, 0) << "a video costs no coins";
    EXPECT_FALSE(gm().menuSystem->CurrentScreen()) << "the store makes way for the road";
    Seconds(10);
    EXPECT_EQ(gm().runsStarted, runs + 1) << "the rent starts a run";
    EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), "VBRedSkate01_New_B");
}

// One coin short tests the limit from below. The same outfit with exactly the price must light the
// button again, so the refusal comes from the balance and not from the outfit.
TEST_F(StoreTest, TheRentButtonIsDimmedAndDoesNothingWithoutTheCoins) {
    GameManager::SetTotalCredits(Item(2).price - 1);
    OpenStore();
    TurnTo(2);
    Button* rent = Find("StoreMenu/Card/Carousel/Items/Item_PurpleBexoSkate/CoinRentButton");
    ASSERT_NE(rent, nullptr);
    EXPECT_FALSE(rent->IsInteractable());
    // Calling the handler directly skips the button's own check, so the balance must be checked
    // inside it as well. Without that the player could get uses for too few coins.
    Item(2).ButtonMakeActive();  // even when called past the dimmed button
    EXPECT_EQ(GameManager::TotalCredits(), Item(2).price - 1);
    EXPECT_EQ(PlayerPrefs::GetInt("PurpleBexoSkate_Uses_Left", 0), 0);
    GameManager::SetTotalCredits(Item(2).price);
    // The button's state is worked out on a refresh, so the new balance is followed by one before
    // the button is read.
    Item(2).UpdateUsesLeft();
    EXPECT_TRUE(rent->IsInteractable());
}

TEST_F(StoreTest, LeavingTheStoreGoesBackToTheSavedOutfitAndByTheBackKeyToo) {
    OpenStore();
    TurnTo(3);  // showing an outfit's rent button makes it the active one for now
    EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), "RedBexoCraft");
    // The key is held for one frame so that the menu's update can see it go down.
    world->input.KeyDown(KeyCode::Escape);
    Frames(1);
    world->input.KeyUp(KeyCode::Escape);
    Seconds(1.0);
    EXPECT_TRUE(gm().menuSystem->IsCurrent(gm().mainMenu.get()));
    EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), "RedBexoSkate") << "it has no uses";
    EXPECT_EQ(carousel().SelectionIndex(), 0);
}

// ---- the carousel
// -------------------------------------------------------------------------------------------

TEST_F(StoreTest, TheSavedActiveNameOpensTheCarouselOrGivesWayToTheDefault) {
    // A saved name is honoured when the outfit exists and has uses left. BlueBexoCraft opens at
    // index 4 with 2 uses but gives way to index 0 with none. An unknown name falls back even
    // though a count of 3 is stored for it.
    struct Case {
        const char* name;
        int uses;
        int index;
        const char* after;
    } cases[] = {{"BlueBexoCraft", 2, 4, "BlueBexoCraft"},
                 {"BlueBexoCraft", 0, 0, "RedBexoSkate"},
                 {"SpecialBexoCraft", 1, 6, "SpecialBexoCraft"},
                 {"NoSuchOutfit", 3, 0, "RedBexoSkate"},
                 {"", 0, 0, "RedBexoSkate"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetString("ActiveBexoName", c.name);
        // A count is written just for names that have characters, so if the bare "_Uses_Left" key
        // turns up after the loop, the game wrote it.
        if (*c.name) PlayerPrefs::SetInt(std::string(c.name) + "_Uses_Left", c.uses);
        OpenStore();
        EXPECT_EQ(carousel().SelectionIndex(), c.index);
        EXPECT_EQ(PlayerPrefs::GetString("ActiveBexoName", ""), c.after);
        int shown = 0;
        // Counts the active outfits instead of checking the selected one, which would miss a
        // previous outfit left showing.
        for (const Ref<StoreItem>& item : carousel().items)
            shown += item->gameObject()->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1) << "one outfit at a time";
        LeaveStore();
    }
    EXPECT_FALSE(PlayerPrefs::Store()->HasKey("_Uses_Left"));
}

// With twelve outfits, stepping back from 0 must give 11, with 10 and 0 as its neighbours.
// Stepping forward again returns to 0.
TEST_F(StoreTest, TheCarouselWrapsRoundAndShowsItsNeighboursThumbnails) {
    const int n = SelectItem::VehicleCount();
    ASSERT_EQ(n, 12);
    // A separate texture for each outfit makes the pointer comparisons below tell which neighbour
    // is shown.
    for (int i = 0; i < n; ++i)
        Item(i).vehicleThumb = std::make_shared<Texture2D>(2, 2);
    OpenStore();
    Image* next = carousel().nextImage.get();
    Image* previous = carousel().previousImage.get();
    ASSERT_TRUE(next && previous);
    // The thumbnails were given out after the scene was built. One step forward and one back makes
    // the arrows pick them up and leaves the selection at 0.
    carousel().ButtonItemNext();  // the thumbnails follow every turn
    carousel().ButtonItemPrevious();
    EXPECT_EQ(previous->sprite, Item(n - 1).vehicleThumb) << "before the first, the last";
    EXPECT_EQ(next->sprite, Item(1).vehicleThumb);
    carousel().ButtonItemPrevious();
    EXPECT_EQ(carousel().SelectionIndex(), n - 1);
    EXPECT_EQ(next->sprite, Item(0).vehicleThumb) << "after the last, the first";
    EXPECT_EQ(previous->sprite, Item(n - 2).vehicleThumb);
    carousel().ButtonItemNext();
    EXPECT_EQ(carousel().SelectionIndex(), 0);
    EXPECT_TRUE(Item(0).gameObject()->activeSelf());
    EXPECT_FALSE(Item(n - 1).gameObject()->activeSelf());
}

// Checks both sides of the half second: no turn after 0.45 s, a turn by 0.55 s.
TEST_F(StoreTest, AnArrowTurnsTheCarouselHalfASecondAfterItsPress) {
    OpenStore();
    Button* next = Find("StoreMenu/Card/Carousel/ButtonNext");
    Press(next);
    Seconds(0.45);
    EXPECT_EQ(carousel().SelectionIndex(), 0);
    Seconds(0.1);
    EXPECT_EQ(carousel().SelectionIndex(), 1);
    // The second press comes 0.2 s into the first one's delay. After another 0.6 s both delays
    // have run out, so the selection goes from 1 to 3. A press that replaced the waiting one would
    // stop at 2.
    Press(next);
    Seconds(0.2);
    Press(next);
    Seconds(0.6);
    EXPECT_EQ(carousel().SelectionIndex(), 3) << "two presses within the delay turn it twice";
    Press(Find("StoreMenu/Card/Carousel/ButtonPrevious"));
    Seconds(0.6);
    EXPECT_EQ(carousel().SelectionIndex(), 2);
}

// ---- the shop rows
// ------------------------------------------------------------------------------------------

TEST_F(StoreTest, AShopRowBuysWithExactlyItsCostAndNotOneCoinLess) {
    OpenStore();
    ShopMenuItem* row = Row("CreditMultiplier");
    ASSERT_NE(row, nullptr);
    ShopItem* item = row->item.get();
    ASSERT_NE(item, nullptr);
    // A round cost is set here so that 999 and 1000 lie either side of it, whatever the catalogue
    // charges.
    item->cost = 1000;
    GameManager::SetTotalCredits(999);
    // The row's label and overlay are worked out on a refresh, so changing the balance alone would
    // leave the old words on screen.
    store().RefreshItemStatus();
    EXPECT_EQ(row->statusText->text, "NOT ENOUGH CREDITS");
    EXPECT_TRUE(row->disabledOverlay->activeSelf());
    const uint64_t invalid = Played("ButtonInvalid");
    // A refused press still has an effect, the invalid sound, while the count, the balance and the
    // purchase stats must stay as they were.
    row->OnPressed();
    EXPECT_EQ(Played("ButtonInvalid"), invalid + 1);
    EXPECT_EQ(item->Count(), 0);
    EXPECT_EQ(GameManager::TotalCredits(), 999);
    EXPECT_EQ(gm().stats.shopPurchases, 0);

    GameManager::SetTotalCredits(1000);
    store().RefreshItemStatus();
    EXPECT_EQ(row->statusText->text, "PURCHASE");
    row->OnPressed();
    EXPECT_EQ(item->Count(), 1);
    EXPECT_EQ(GameManager::TotalCredits(), 0);
    EXPECT_EQ(row->statusText->text, "OWNED");
    EXPECT_EQ(gm().stats.shopPurchases, 1);
    EXPECT_EQ(gm().stats.coinsSpentInStore, 1000);
    EXPECT_EQ(item->Count(), 1) << "a consumable bought in the store waits for its run";
}

// This row holds one item at most, so the first press fills it and the second must take the
// activation path.
TEST_F(StoreTest, AFullRowActivatesItsItemInsteadOfBuyingIt) {
    OpenStore();
    ShipSkinMenuItem* row = dynamic_cast<ShipSkinMenuItem*>(Row("Skate02"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->skin.get(), nullptr);
    // Enough for three purchases, so an unchanged balance after the second press cannot be put
    // down to a lack of coins.
    GameManager::SetTotalCredits(row->item->cost * 3);
    row->OnPressed();
    EXPECT_EQ(row->item->Count(), 1);
    EXPECT_EQ(PlayerPrefs::GetString("ActiveSkin", ""), "Skate02") << "bought: worn at once";
    EXPECT_EQ(row->statusText->text, "ACTIVE");
    // Another skin is made active first. Otherwise the second press could do nothing and the check
    // on ActiveSkin would still pass.
    PlayerPrefs::SetString("ActiveSkin", "Skate01");
    const int balance = GameManager::TotalCredits();
    row->OnPressed();
    EXPECT_EQ(GameManager::TotalCredits(), balance) << "full: nothing more to pay";
    EXPECT_EQ(PlayerPrefs::GetString("ActiveSkin", ""), "Skate02");
}

// The item is added to the world by hand, so it has no shop row and no purchase. The run start
// alone must fill it, apply it and use one up.
TEST_F(StoreTest, AConsumableOwnedByDefaultIsFilledAppliedAndUsedAtARunStart) {
    GameObject* go = world->CreateObject("FreeDoubler");
    auto* doubler = go->AddComponent<CreditMultiplier>();
    doubler->itemID = "FreeDoubler";
    doubler->isConsumable = true;
    doubler->ownByDefault = true;
    ASSERT_EQ(doubler->Count(), 0);
    StartRun();
    // Two remain after one was used, which matches a filled stock of 3.
    EXPECT_EQ(doubler->Count(), 2);
    EXPECT_FLOAT_EQ(gm().creditMultiplier, 2.0f);
    // The run may already hold coins, so the award is measured as a difference.
    const int before = gm().creditsThisRace;
    GameManager::AwardCredits(1);
    EXPECT_EQ(gm().creditsThisRace, before + 2) << "a coin worth 1 brings 2";
}

// Follows one multiplier from purchase to the run after the one that used it, and checks the coin
// accounts along the way.
TEST_F(StoreTest, TheBoughtCoinMultiplierDoublesOneRunsCoinsAndTheBooksBalance) {
    ShopMenuItem* row = Row("CreditMultiplier");
    ASSERT_NE(row, nullptr);
    const int cost = row->item->cost;
    GameManager::SetTotalCredits(cost);
    gm().coinsBanked = cost;  // as though the balance came from a run
    OpenStore();
    row->OnPressed();
    ASSERT_EQ(row->item->Count(), 1);
    LeaveStore();

    StartRun();
    EXPECT_FLOAT_EQ(gm().creditMultiplier, 2.0f);
    EXPECT_EQ(row->item->Count(), 0) << "used by this run";
    // Five coins worth 1 bring 10 on top of whatever the run already held.
    const int held = gm().creditsThisRace;
    for (int i = 0; i < 5; ++i)
        GameManager::AwardCredits(1);
    EXPECT_EQ(gm().creditsThisRace, held + 10);
    gm().GamePauseHome();
    gm().OnShowMainMenu();
    Seconds(1.5);
    // The purchase took the balance to 0, so what is left is the run's coins alone. In the sum
    // below, cost + held + 10 were banked, nothing was paid for revives and cost was spent, which
    // gives held + 10.
    EXPECT_EQ(GameManager::TotalCredits(), held + 10);
    EXPECT_EQ(GameManager::TotalCredits(),
              gm().coinsBanked - gm().reviveCoinsPaid - gm().stats.coinsSpentInStore);

    // The multiplier must be reset between runs. If it stayed at 2, one purchase would double
    // every later run.
    StartRun();
    EXPECT_FLOAT_EQ(gm().creditMultiplier, 1.0f) << "the next run pays coins at face value";
    const int next = gm().creditsThisRace;
    GameManager::AwardCredits(1);
    EXPECT_EQ(gm().creditsThisRace, next + 1);
}

// ---- the pickers
// --------------------------------------------------------------------------------------------

TEST_F(StoreTest, ThePickersSaveTheirIndexAndTheCategorySwitchFollowsTheLastVehicle) {
    auto panels = [&](const char* prefix, int n) {
        std::vector<Ref<GameObject>> v;
        for (int i = 0; i < n; ++i)
            v.emplace_back(world->CreateObject(std::string(prefix) + std::to_string(i)));
        return v;
    };
    GameObject* host = world->CreateObject("Pickers");
    // The host stays inactive while the pickers are filled, so that their first enabling finds the
    // items already in place.
    host->SetActive(false);
    auto* crafts = host->AddComponent<SelectedCraft>();
    crafts->items = panels("Craft", 3);
    auto* boards = host->AddComponent<SelectedSkate>();
    const auto coins = panels("Board", 3), money = panels("Price", 3);
    // The first board has no price panel, so the picker has to cope with an empty reference when
    // it shows or hides that entry.
    for (size_t i = 0; i < coins.size(); ++i)
        boards->items.push_back({coins[i], i == 0 ? Ref<GameObject>() : money[i]});
    host->SetActive(true);
    EXPECT_TRUE(boards->willEnable) << "the first enabling only arms the board picker";
    EXPECT_FALSE(PlayerPrefs::HasKey("SelectedSkateIndex"));
    crafts->ButtonItemNext();
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedCraftIndex", -1), 1);
    // Boards and crafts share one saved number, with the three boards first. Craft 1 is saved as 3
    // + 1 = 4, while board 2 is saved as plain 2.
    EXPECT_EQ(PlayerPrefs::GetInt("LastVehicleIndex", -1), 4);
    EXPECT_TRUE(crafts->items[1]->activeSelf());
    EXPECT_FALSE(crafts->items[0]->activeSelf());
    // Two steps back from craft 1 go to 0 and then round to 2.
    crafts->ButtonItemPrevious();
    crafts->ButtonItemPrevious();
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedCraftIndex", -1), 2) << "before the first, the last";

    boards->ButtonItemPrevious();
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedSkateIndex", -1), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("LastVehicleIndex", -1), 2);
    // Turning the host off and on gives the board picker its second enabling, the one that reads
    // the saved index.
    host->SetActive(false);
    host->SetActive(true);
    EXPECT_TRUE(boards->items[2].coin->activeSelf()) << "from the second enabling on, the saved board";
    EXPECT_TRUE(boards->items[2].money->activeSelf());
    EXPECT_FALSE(boards->items[1].coin->activeSelf());
    EXPECT_FALSE(boards->items[1].money->activeSelf());

    GameObject* types = world->CreateObject("Types");
    auto* type = types->AddComponent<SelectItemType>();
    for (int i = 0; i < 4; ++i)
        type->items[static_cast<size_t>(i)] = world->CreateObject("Panel" + std::to_string(i));
    auto* toggleGo = world->CreateObject("ToggleCharacter");
    auto* toggle = toggleGo->AddComponent<Toggle>();
    // Set without notifying, so that the handler runs just when the test calls it.
    toggle->SetIsOnWithoutNotify(true);
    struct Case {
        int lastVehicle;
        // Saved numbers 0 to 2 are boards and open panel 2; from 3 up they are crafts and open
        // panel 3. The pair 2 and 3 checks the border.
        int panel;
    } cases[] = {{2, 2}, {3, 3}, {0, 2}, {5, 3}};
    for (const Case& c : cases) {
        PlayerPrefs::SetInt("LastVehicleIndex", c.lastVehicle);
        type->OnToggleActive(toggle);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(type->items[static_cast<size_t>(i)]->activeSelf(), i == c.panel) << c.lastVehicle;
    }
    toggle->SetIsOnWithoutNotify(false);
    // Panel 0 is not one the handler picks in the cases above, so if the handler wrongly acted on
    // a switch that is off, this panel would close.
    type->ShowPanel(0);
    type->OnToggleActive(toggle);
    EXPECT_TRUE(type->items[0]->activeSelf()) << "a switch turned off changes nothing";
}

// ---- numbers no player could have
// ------------------------------------------------------------------------------

TEST_F(StoreTest, StoredUsesAndCountsOutOfRangeReadAsSafeValuesWithOneWarning) {
    std::vector<std::string> warnings;
    // Keeps warnings that mention "store:", so unrelated log lines cannot upset the counts.
    Debug::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning && line.find("store:") != std::string_view::npos)
            warnings.emplace_back(line);
    });
    struct Case {
        // The range is 0 to maximumUses, ends included. A count above it reads as 0 and not as 5,
        // so a tampered number cannot turn into a full rental.
        int stored, reads;
    } uses[] = {{-5, 0}, {1000000, 0}, {INT_MIN, 0}, {INT_MAX, 0}, {3, 3}, {5, 5}};
    for (const Case& c : uses) {
        SCOPED_TRACE(c.stored);
        warnings.clear();
        GameObject* go = world->CreateObject("Probe");
        go->SetActive(false);
        auto* probe = go->AddComponent<StoreItem>();
        probe->objectName = "BlueBexoSkate";
        probe->maximumUses = 5;
        PlayerPrefs::SetInt("BlueBexoSkate_Uses_Left", c.stored);
        EXPECT_EQ(probe->GetUsesLeft(), c.reads);
        probe->UpdateUsesLeft();
        // The fallback of -1 differs from all the expected values, so a missing key would be
        // noticed.
        EXPECT_EQ(PlayerPrefs::GetInt("BlueBexoSkate_Uses_Left", -1), c.reads) << "written back as read";
        // The count was read by GetUsesLeft and again by UpdateUsesLeft, yet a bad value may warn
        // just once.
        EXPECT_EQ(warnings.size(), c.reads == c.stored ? 0u : 1u);
        world->Destroy(go);
    }
    struct Count {
        // Shop counts are held to the nearest end of the range, unlike uses: 99 reads as 3, the
        // default maximum, and negative numbers read as 0.
        int stored, reads;
    } counts[] = {{-3, 0}, {99, 3}, {INT_MIN, 0}, {2, 2}};
    for (const Count& c : counts) {
        SCOPED_TRACE(c.stored);
        warnings.clear();
        GameObject* go = world->CreateObject("Probe");
        auto* item = go->AddComponent<ShopItem>();
        item->itemID = "ProbeItem";
        PlayerPrefs::SetInt("ProbeItem", c.stored);
        EXPECT_EQ(item->Count(), c.reads);
        EXPECT_EQ(item->IsInventoryFull(), c.reads >= 3);
        // A repeated read must not log a second warning, since rows read their counts again on a
        // refresh.
        item->Count();
        EXPECT_EQ(warnings.size(), c.reads == c.stored ? 0u : 1u);
        world->Destroy(go);
        Frames(1);
    }
    // The sink holds a reference to the local vector, so it has to be removed before the vector is
    // destroyed.
    Debug::SetSink({});
}

// The default outfit's count falls by one a run without a floor, and taking one from INT_MIN would
// overflow a signed int. The run must therefore leave the number where it is.
TEST_F(StoreTest, TheDefaultOutfitsCountStopsAtTheSmallestNumber) {
    PlayerPrefs::SetString("ActiveBexoName", "RedBexoSkate");
    PlayerPrefs::SetInt("RedBexoSkate_Uses_Left", INT_MIN);
    PlayRun();
    EXPECT_EQ(PlayerPrefs::GetInt("RedBexoSkate_Uses_Left", 0), INT_MIN);
    OpenStore();
    EXPECT_EQ(UsesText(Item(0)), "UNLIMITED USES LEFT");
}

// One bad value must not cost its neighbours: an entry keeps its good numbers and falls back on
// the default for the bad one.
TEST(StoreCatalogue, PricesAndCountsOutOfRangeKeepTheirDefaultsWithOneWarningEach) {
    bexo::testing::TempDir dir;
    // Seven values are unusable: price -50, maximumUses 0, a price too large for a 32-bit int, a
    // price given as text, cost -1, and the stock limits 100000 and -2. The fourth outfit leaves
    // maximumUses out, which is allowed and draws no warning.
    dir.Write("store.json", R"({
      "items": [
        {"objectName": "BlueBexoSkate", "price": -50, "maximumUses": 0},
        {"objectName": "RedBexoCraft", "price": 99999999999, "maximumUses": 7},
        {"objectName": "PurpleBexoSkate", "price": "cheap", "maximumUses": 4},
        {"objectName": "BlueBexoCraft", "price": 1500}
      ],
      "shop": [
        {"itemID": "Skate02", "kind": "skin", "cost": -1, "maxInventoryCount": 100000},
        {"itemID": "CreditMultiplier", "kind": "multiplier", "cost": 800, "maxInventoryCount": -2}
      ]})");
    int warnings = 0;
    Debug::SetSink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    StoreCatalogue c;
    std::string why;
    ASSERT_TRUE(LoadStoreCatalogue((dir.path() / "store.json").string(), c, &why)) << why;
    Debug::SetSink({});
    // The expected defaults come from freshly built structs, so changing a default does not break
    // this test.
    const StoreItemData defaults;
    const ShopItemData shopDefaults;
    ASSERT_EQ(c.items.size(), 4u);
    EXPECT_EQ(c.items[0].price, defaults.price);
    EXPECT_EQ(c.items[0].maximumUses, defaults.maximumUses);
    EXPECT_EQ(c.items[1].price, defaults.price);
    EXPECT_EQ(c.items[1].maximumUses, 7);
    EXPECT_EQ(c.items[2].price, defaults.price);
    EXPECT_EQ(c.items[2].maximumUses, 4);
    EXPECT_EQ(c.items[3].price, 1500);
    EXPECT_EQ(c.items[3].maximumUses, defaults.maximumUses) << "missing: the default, quietly";
    ASSERT_EQ(c.shop.size(), 2u);
    EXPECT_EQ(c.shop[0].cost, shopDefaults.cost);
    EXPECT_EQ(c.shop[0].maxInventoryCount, shopDefaults.maxInventoryCount);
    EXPECT_EQ(c.shop[1].cost, 800);
    EXPECT_EQ(c.shop[1].maxInventoryCount, shopDefaults.maxInventoryCount);
    EXPECT_EQ(warnings, 7) << "one line for each value turned down";

    dir.Write("broken.json", "{ not json");
    // The catalogue still holds the four outfits loaded above. A file that cannot be parsed must
    // empty it and give a reason, so that a caller is not left with old entries.
    EXPECT_FALSE(LoadStoreCatalogue((dir.path() / "broken.json").string(), c, &why));
    EXPECT_TRUE(c.items.empty());
    EXPECT_FALSE(why.empty());
}

// Guards the data file itself: a price or count out of range would raise a warning here. The first
// entry must be the default outfit, since the store falls back on index 0.
TEST(StoreCatalogue, TheShippedCatalogueNamesEveryOutfitWithSaneNumbers) {
    StoreCatalogue c;
    std::string why;
    int warnings = 0;
    Debug::SetSink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    ASSERT_TRUE(LoadStoreCatalogue(std::string(BEXO_ASSET_DIR) + "/data/store.json", c, &why)) << why;
    Debug::SetSink({});
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(c.items.size(), 12u);
    ASSERT_FALSE(c.items.empty());
    EXPECT_EQ(c.items[0].objectName, "RedBexoSkate");
    bool multiplier = false;
    for (const ShopItemData& d : c.shop)
        multiplier |= d.kind == "multiplier";
    EXPECT_TRUE(multiplier);
}

// The report of a headless demo from an empty data folder: the store's sales and the screens shown, the
// same for one seed twice, and a balance that is what was banked less revives and the store's takings.
TEST(StoreReport, TheBalanceIsTheBankedCoinsLessRevivesAndTheStore) {
    Debug::SetQuiet(true);
    auto run = [] {
        // Both runs get an empty folder of their own, so the second cannot start from the first
        // one's save and differ for that reason.
        bexo::testing::TempDir dir;
        Options o;
        o.headless = true;
        o.autoplay = true;
        o.seconds = 900;
        o.seed = 1;
        o.dataDir = dir.path().string();
        o.report = "json";
        std::ostringstream out;
        // EXPECT is used because a fatal ASSERT cannot return from a lambda that gives back a
        // value.
        EXPECT_EQ(RunHeadless(o, out), 0);
        return nlohmann::json::parse(out.str());
    };
    const nlohmann::json a = run(), b = run();
    Debug::SetQuiet(false);
    // Compares what the store, missions and menus did, and not the whole report, which may hold
    // figures that vary between runs.
    for (const char* key : {"missions_completed", "mission_now", "store_rentals", "shop_purchases",
                            "coins_spent_in_store", "screens_shown"}) {
        ASSERT_TRUE(a.contains(key)) << key;
        EXPECT_EQ(a[key], b[key]) << key;
    }
    EXPECT_EQ(a["credits_balance"].get<int64_t>(), a["coins_banked"].get<int64_t>() -
                                                       a["revive_coins_paid"].get<int64_t>() -
                                                       a["coins_spent_in_store"].get<int64_t>());
    // Without a sale the sum above could hold with the store's part at 0, so the demo must have
    // spent something.
    EXPECT_GT(a["coins_spent_in_store"].get<int64_t>(), 0);
    EXPECT_FALSE(a["store_rentals"].empty());
    EXPECT_GT(a["screens_shown"]["StoreMenu"].get<int>(), 0);
    EXPECT_GE(a["screens_shown"]["MainMenu"].get<int>(), a["screens_shown"]["StoreMenu"].get<int>())
        << "every visit to the store starts from home";
    EXPECT_FALSE(a["mission_now"].get<std::string>().empty());
    // Compared with exactly 0, so even one allocation in a measured frame fails the test.
    EXPECT_EQ(a["heap_allocations_per_frame"].get<double>(), 0.0);
}

// ---- how the screens read
// ----------------------------------------------------------------------------------

namespace {
// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at x = 10 and another starting there are clear of each other.
bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}
}  // namespace

TEST_F(StoreTest, TheStoresWordsStayClearOfItsArrowsAndOfEachOther) {
    // The measurements are of the glyphs' ink, which needs a real font.
    if (!Font::Get(FontStyle::Bold)) GTEST_SKIP() << "no DejaVu font installed";
    OpenStore();
    auto overlay = CreateNullUiOverlay();
    Button* previous = Find("StoreMenu/Card/Carousel/ButtonPrevious");
    Button* next = Find("StoreMenu/Card/Carousel/ButtonNext");
    ASSERT_TRUE(previous && next);
    for (int i = 0; i < SelectItem::VehicleCount(); ++i) {
        // The outfit is switched directly, without the arrow's delay, hiding the old one before
        // the index changes so that two names are never measured together.
        carousel().DisableItem(carousel().SelectionIndex());
        carousel().selectionIndex = i;
        carousel().EnableItem(i);
        overlay->Render(*world, 1280, 720);
        const Rect name =
            overlay->lastFrame().InkOf(Item(i).transform()->Find("Name")->gameObject()->GetComponent<Text>());
        SCOPED_TRACE(Item(i).objectName);
        // A name that drew nothing would pass the overlap checks, so it must have some width
        // first.
        EXPECT_GT(name.width, 0.0f);
        EXPECT_FALSE(Overlap(name, previous->screenRect()));
        EXPECT_FALSE(Overlap(name, next->screenRect()));
    }
    for (const char* id : {"CreditMultiplier", "Skate01", "Craft03"}) {
        SCOPED_TRACE(id);
        ShopMenuItem* row = Row(id);
        ASSERT_NE(row, nullptr);
        // The rows are measured in the frame drawn for the last outfit. They are the same
        // whichever outfit is showing, so no new render is needed.
        const UiDrawList& frame = overlay->lastFrame();
        const Rect name = frame.InkOf(row->transform()->Find("Name")->gameObject()->GetComponent<Text>());
        const Rect status = frame.InkOf(row->statusText.get());
        const Rect cost = frame.InkOf(row->costNumText.get());
        const Rect costWord = frame.InkOf(row->costText.get());
        EXPECT_GT(status.width, 0.0f);
        EXPECT_FALSE(Overlap(name, status));
        EXPECT_FALSE(Overlap(name, cost));
        EXPECT_FALSE(Overlap(name, costWord));
        EXPECT_FALSE(Overlap(status, cost));
    }
}

// Compares the line on the pause card with the current mission's description, then measures where
// its ink falls in a 1280 by 720 frame.
TEST_F(StoreTest, ThePauseScreenNamesTheMissionAboveItsButtons) {
    if (!Font::Get(FontStyle::Bold)) GTEST_SKIP() << "no DejaVu font installed";
    MissionControl* mc = MissionControl::instance;
    ASSERT_NE(mc, nullptr);
    const Mission* m = mc->CurrentMission();
    ASSERT_NE(m, nullptr);
    StartRun();
    gm().PauseGame();
    // Gives the pause screen time to appear and fill in its text before it is read.
    Frames(2);
    Transform* card = world->Find("/Canvas")->transform()->Find("PauseMenu/Card");
    Text* line = card->Find("Mission")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(line->text, m->description);
    auto overlay = CreateNullUiOverlay();
    overlay->Render(*world, 1280, 720);
    const Rect ink = overlay->lastFrame().InkOf(line);
    EXPECT_GT(ink.width, 0.0f);
    for (const char* button : {"ButtonResume", "ButtonHome"}) {
        Button* b = card->Find(button)->gameObject()->GetComponent<Button>();
        EXPECT_FALSE(Overlap(ink, b->screenRect())) << button;
        // The y axis points up, so the lowest ink must lie above the button's top edge. This is
        // stricter than the overlap check, which text below or beside the button would also pass.
        EXPECT_GT(ink.yMin(), b->screenRect().yMax()) << button;
    }
}
