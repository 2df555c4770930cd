// The store's customise screen on the real scene: reached from the store by keys and by a click, its
// category switches and their panels, the pickers' arrows saving the pick and dressing the hero, its shop
// rows, and the way back to the store.
#include <string>

#include "engine/render/ui_overlay.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/store/select_item.h"
#include "game/store/shop_item.h"
#include "game/store/store_menu.h"
#include "game/ui/menu_system.h"
#include "game_ui_fixture.h"

namespace bexo::testing {
namespace {

// The tests work the screen as a player would, with Click and Key, and then read back which panels
// show, what was saved and which model the hero wears.
class PickersTest : public GameUiFixture {
protected:
    void SetUp() override {
        GameUiFixture::SetUp();
        Seconds(1.0);
    }
    MenuSystem& menus() { return *gm().menuSystem; }
    MenuScreen* Customise() { return menus().Find("CustomiseMenu"); }
    // Paths are relative to the canvas. A path that matches nothing gives null, but the canvas
    // itself must exist because it is used unchecked.
    GameObject* At(const std::string& path) {
        Transform* t = world->Find("/Canvas")->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // Null when either the object or the component is missing. The default type serves buttons and
    // switches alike, since both can be clicked as a Selectable.
    template <class T = Selectable>
    T* Get(const std::string& path) {
        GameObject* go = At(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The wait lets the change of screen finish before it is checked. A failed assertion here ends
    // only this helper, so the calling test carries on.
    void OpenStore() {
        gm().OnShowStorePressed();
        Seconds(1.0);
        ASSERT_TRUE(menus().IsCurrent(StoreMenu::instance));
    }
    void OpenCustomise() {
        OpenStore();
        Click(Get("StoreMenu/ButtonCustomise"));
        Seconds(1.0);
        ASSERT_TRUE(menus().IsCurrent(Customise()));
    }
    /// The name of the model the hero wears (copies keep their template's name).
    std::string Worn() {
        const GameObject* m = hero().shipModel.get();
        return m ? m->name : "<none>";
    }
    // Tests visibility through all parents, so an item inside a hidden panel is not shown. A
    // missing object also gives false; use At to tell the two apart.
    bool Shown(const char* panel) {
        GameObject* go = At(std::string("CustomiseMenu/Card/") + panel);
        return go && go->activeInHierarchy();
    }
};

TEST_F(PickersTest, TheKeysAndAClickReachTheCustomiseScreenAndItsBackReturnsToTheStore) {
    OpenStore();
    EventSystem* es = EventSystem::Of(*world);
    // The limit of six presses ends the loop if the focus does not get to the back button; the
    // check after the right arrow then fails.
    for (int i = 0; i < 6 && es->currentSelected() != Get("StoreMenu/BackButton"); ++i)
        Key(KeyCode::DownArrow);
    Key(KeyCode::RightArrow);
    ASSERT_EQ(es->currentSelected(), Get("StoreMenu/ButtonCustomise"))
        << "down to the way out, and beside it";
    EXPECT_TRUE(es->navigatingByKeys());
    Key(KeyCode::Return);
    Seconds(1.0);
    ASSERT_TRUE(menus().IsCurrent(Customise()));
    EXPECT_TRUE(Shown("Boards")) << "the boards first";
    EXPECT_TRUE(Get<Toggle>("CustomiseMenu/Card/ToggleSkateBoard")->isOn());
    // Focus reaches the picker only after this further wait, not as soon as the screen becomes
    // current.
    Seconds(0.5);
    EXPECT_EQ(es->currentSelected(), Get("CustomiseMenu/Card/Boards/ButtonItemNext")) << "the picker's arrow";
    Key(KeyCode::Escape);
    Seconds(1.0);
    EXPECT_TRUE(menus().IsCurrent(StoreMenu::instance)) << "the back key goes back to the store";

    // The second visit uses clicks both ways, so the mouse route is covered separately from the
    // keys.
    Click(Get("StoreMenu/ButtonCustomise"));
    Seconds(1.0);
    ASSERT_TRUE(menus().IsCurrent(Customise()));
    Click(Get("CustomiseMenu/BackButton"));
    Seconds(1.0);
    EXPECT_TRUE(menus().IsCurrent(StoreMenu::instance));
    EXPECT_TRUE(SelectItem::instance->gameObject()->activeInHierarchy()) << "the carousel is back";
    // The customise screen dresses the hero in its own pick, so leaving it has to put the store's
    // outfit back.
    EXPECT_EQ(Worn(), "RedBexoSkate") << "and the hero wears the store's outfit again";
    StoreMenu::instance->ExitStore();
    Seconds(1.0);
    EXPECT_TRUE(menus().IsCurrent(gm().mainMenu.get())) << "and the store still leads home";
}

TEST_F(PickersTest, EachSwitchShowsItsPanelAndTheHeroSwitchFollowsTheLastVehicle) {
    OpenCustomise();
    // The rows run in order and each starts from the switch left on by the one before. Last
    // vehicle 4 is a craft and 2 is a board, which decides the panel the hero switch opens.
    struct Case {
        const char* toggle;
        int lastVehicle;  // -1: left as it is
        const char* panel;
    } cases[] = {{"ToggleSpaceCraft", -1, "Crafts"},
                 {"ToggleCharacter", 4, "CraftHeroes"},
                 {"ToggleSkateBoard", -1, "Boards"},
                 {"ToggleCharacter", 2, "BoardHeroes"},
                 {"ToggleCharacter", 2, "BoardHeroes"}};  // pressed while on: it stays on
    const char* panels[] = {"Boards", "Crafts", "BoardHeroes", "CraftHeroes"};
    const char* toggles[] = {"ToggleSkateBoard", "ToggleSpaceCraft", "ToggleCharacter"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.toggle) + " " + std::to_string(c.lastVehicle));
        // Saved before the click, because the hero switch picks its panel when it is pressed.
        if (c.lastVehicle >= 0) PlayerPrefs::SetInt("LastVehicleIndex", c.lastVehicle);
        Click(Get(std::string("CustomiseMenu/Card/") + c.toggle));
        // Each panel is checked, not only the expected one, so two panels showing at once would
        // fail.
        for (const char* p : panels)
            EXPECT_EQ(Shown(p), std::string(p) == c.panel) << p;
        for (const char* t : toggles)
            EXPECT_EQ(Get<Toggle>(std::string("CustomiseMenu/Card/") + t)->isOn(), std::string(t) == c.toggle)
                << t;
    }
}

TEST_F(PickersTest, AnArrowSavesThePickAndDressesTheHero) {
    OpenCustomise();
    // Each pick is saved under two keys: its place within its own panel, and a place in the joint
    // list where the crafts follow the three boards. Craft 2 is therefore stored as 3 + 2 = 5, and
    // craft hero 1 as 3 + 1 = 4.
    struct Case {
        const char* toggle;
        int lastVehicle;
        const char* panel;
        const char* arrow;
        const char* indexKey;
        int index;
        const char* secondKey;
        int second;
        const char* worn;
    } cases[] = {
        {"ToggleSkateBoard", 0, "Boards", "ButtonItemNext", "SelectedSkateIndex", 1, "LastVehicleIndex", 1,
         "Skate02"},
        {"ToggleSpaceCraft", 0, "Crafts", "ButtonItemPrevious", "SelectedCraftIndex", 2, "LastVehicleIndex",
         5, "Craft03"},
        {"ToggleCharacter", 0, "BoardHeroes", "ButtonItemNext", "SelectedSkatePlayerIndex", 1,
         "SelectedPlayerIndex", 1, "Skate02"},
        {"ToggleCharacter", 3, "CraftHeroes", "ButtonItemNext", "SelectedCraftPlayerIndex", 1,
         "SelectedPlayerIndex", 4, "Craft02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // From another switch, so that the press turns this one on. Showing a vehicle panel saves its pick
        // as the last vehicle, so the last vehicle is set after that.
        Click(Get("CustomiseMenu/Card/ToggleSkateBoard"));
        Click(Get("CustomiseMenu/Card/ToggleSpaceCraft"));
        // With 0 the hero switch opens the board heroes, with 3 the craft heroes.
        PlayerPrefs::SetInt("LastVehicleIndex", c.lastVehicle);
        Click(Get(std::string("CustomiseMenu/Card/") + c.toggle));
        ASSERT_TRUE(Shown(c.panel));
        Click(Get(std::string("CustomiseMenu/Card/") + c.panel + "/" + c.arrow));
        // The default of -1 is no valid index, so a key that was not saved fails here instead of
        // passing as 0.
        EXPECT_EQ(PlayerPrefs::GetInt(c.indexKey, -1), c.index);
        EXPECT_EQ(PlayerPrefs::GetInt(c.secondKey, -1), c.second);
        EXPECT_EQ(Worn(), c.worn);
        EXPECT_TRUE(Shown((std::string(c.panel) + "/Item_" + c.worn).c_str()))
            << "the pick's picture and name";
    }
    // Read after all four cases, so it also shows that the craft hero picked last did not replace
    // the board skin.
    EXPECT_EQ(PlayerPrefs::GetString("ActiveSkin", ""), "Skate02")
        << "a board hero picked is the active skin";
}

TEST_F(PickersTest, TheBoardsOpenOnTheSavedBoardWithTheBalanceUnderAPricedOne) {
    // Indexes start at 0 and names at 01, so index 2 is Skate03.
    PlayerPrefs::SetInt("SelectedSkateIndex", 2);
    GameManager::SetTotalCredits(1234);
    OpenCustomise();
    EXPECT_TRUE(Shown("Boards/Item_Skate03"));
    EXPECT_FALSE(Shown("Boards/Item_Skate01"));
    EXPECT_TRUE(Shown("Boards/Coins_Skate03"));
    EXPECT_EQ(Worn(), "Skate03");
    EXPECT_EQ(Get<Text>("CustomiseMenu/Card/Boards/Coins_Skate03/Value")->text, "1234");
    // Skate03 is the last board, so the next arrow wraps round to the first.
    Click(Get("CustomiseMenu/Card/Boards/ButtonItemNext"));
    EXPECT_TRUE(Shown("Boards/Item_Skate01"));
    EXPECT_FALSE(Shown("Boards/Coins_Skate03"));
    // This asks for the object itself because Shown would also be false for a panel that exists
    // but is hidden.
    EXPECT_EQ(At("CustomiseMenu/Card/Boards/Coins_Skate01"), nullptr)
        << "the first board has no second panel";
}

// The store's refresh after a sale covers only the store's own screen: the customise screen's rows must
// be rewritten by their own press, or the row just bought still offers itself for sale.
TEST_F(PickersTest, ABoardBoughtOnTheScreenReadsActiveAtOnce) {
    // Enough for the purchase below: the board costs 1200, which leaves the 3800 checked at the
    // end.
    GameManager::SetTotalCredits(5000);
    OpenCustomise();
    Click(Get("CustomiseMenu/Card/Boards/ButtonItemNext"));
    auto* row = Get<ShopMenuItem>("CustomiseMenu/Card/Boards/Item_Skate02/Row_Skate02");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->statusText->text, "PURCHASE");
    // The status and the balance are read straight after this press, without leaving or reopening
    // the screen.
    Click(row->GetComponent<Button>());
    EXPECT_EQ(GameManager::TotalCredits(), 5000 - row->item->cost);
    EXPECT_EQ(row->statusText->text, "ACTIVE");
    EXPECT_EQ(Get<Text>("CustomiseMenu/Card/Boards/Coins_Skate02/Value")->text, "3800");
}

// The default active skin is a board the player has not bought: it must not read as worn.
TEST_F(PickersTest, OnlyAnOwnedSkinReadsActive) {
    GameManager::SetTotalCredits(5000);
    OpenStore();
    auto* row = Get<ShopMenuItem>("StoreMenu/ShopItems/Row_Skate01");
    ASSERT_NE(row, nullptr);
    // Passing Skate01 as the default makes this hold both when nothing has been saved and when
    // that skin has been.
    ASSERT_EQ(PlayerPrefs::GetString("ActiveSkin", "Skate01"), "Skate01");
    EXPECT_EQ(row->statusText->text, "PURCHASE");
    row->OnPressed();
    EXPECT_EQ(row->statusText->text, "ACTIVE");
}

// The comparisons are strict, so rectangles that only touch do not overlap: 0 to 10 and 10 to 20
// are clear of each other.
bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

TEST_F(PickersTest, TheScreensWordsStayClearOfItsArrowsAndOfEachOther) {
    if (!Font::Get(FontStyle::Bold)) GTEST_SKIP() << "no DejaVu font installed";
    OpenCustomise();
    auto overlay = CreateNullUiOverlay();
    // Measures the text as drawn in the last rendered frame, so Render must run after a change of
    // screen and before this is called.
    auto ink = [&](GameObject* go) { return overlay->lastFrame().InkOf(go->GetComponent<Text>()); };
    struct Panel {
        const char* toggle;
        int lastVehicle;
        const char* name;
    } panels[] = {{"ToggleSpaceCraft", 0, "Crafts"},
                  {"ToggleCharacter", 0, "BoardHeroes"},
                  {"ToggleSkateBoard", 0, "Boards"},
                  {"ToggleCharacter", 3, "CraftHeroes"}};
    for (const Panel& p : panels) {
        PlayerPrefs::SetInt("LastVehicleIndex", p.lastVehicle);
        Click(Get(std::string("CustomiseMenu/Card/") + p.toggle));
        const std::string base = std::string("CustomiseMenu/Card/") + p.name;
        ASSERT_TRUE(Shown(p.name));
        Selectable* previous = Get(base + "/ButtonItemPrevious");
        Selectable* next = Get(base + "/ButtonItemNext");
        // Each round measures one item and then presses the next arrow, so three rounds cover
        // three items of the panel.
        for (int i = 0; i < 3; ++i) {
            // Rendered anew each round, because the press at the end of the round before changed
            // the item on show.
            overlay->Render(*world, 1280, 720);
            Transform* panel = At(base)->transform();
            // The picker keeps one item switched on at a time; the search finds it by its name
            // prefix and its own active flag.
            Transform* item = nullptr;
            for (int c = 0; c < panel->childCount(); ++c)
                if (Transform* t = panel->GetChild(c);
                    t->gameObject()->activeSelf() && t->gameObject()->name.starts_with("Item_"))
                    item = t;
            ASSERT_NE(item, nullptr);
            SCOPED_TRACE(item->gameObject()->name);
            const Rect name = ink(item->Find("Name")->gameObject());
            // Text that was not drawn has no ink, and an empty rectangle could pass the overlap
            // checks below without proving anything.
            EXPECT_GT(name.width, 0.0f);
            EXPECT_FALSE(Overlap(name, previous->screenRect()));
            EXPECT_FALSE(Overlap(name, next->screenRect()));
            auto* row = item->GetComponentInChildren<ShopMenuItem>();
            ASSERT_NE(row, nullptr);
            const Rect rowName = ink(row->transform()->Find("Name")->gameObject());
            const Rect status = overlay->lastFrame().InkOf(row->statusText.get());
            const Rect cost = overlay->lastFrame().InkOf(row->costNumText.get());
            EXPECT_FALSE(Overlap(name, rowName));
            EXPECT_FALSE(Overlap(rowName, status));
            EXPECT_FALSE(Overlap(rowName, cost));
            EXPECT_FALSE(Overlap(status, cost));
            Click(next);
        }
    }
    // The switches stay on the screen whichever panel is open, so their captions can be measured
    // from the last frame rendered in the loop above.
    for (const char* t : {"ToggleSkateBoard", "ToggleSpaceCraft", "ToggleCharacter"}) {
        Selectable* toggle = Get(std::string("CustomiseMenu/Card/") + t);
        const Rect caption = ink(toggle->transform()->Find("Text")->gameObject());
        EXPECT_GT(caption.width, 0.0f) << t;
        EXPECT_TRUE(caption.xMin() >= toggle->screenRect().xMin() &&
                    caption.xMax() <= toggle->screenRect().xMax())
            << t << ": the word fits its switch";
    }
}

}  // namespace
}  // namespace bexo::testing
