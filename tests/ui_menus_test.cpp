// The screens between the runs on the real scene: transitions and the history, the home screen's ways out
// (store, missions, settings, quit), and the game-over screen's revive offer, price and run summary.
#include <cmath>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/missions/mission_control.h"
#include "game/store/select_item.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"
#include "game_ui_fixture.h"
#include "patterns_fixture.h"

namespace bexo::testing {
namespace {

// Fixture for the menu tests. It waits until the home screen has settled and then finds objects by
// their path under the canvas, so renaming or moving an object in the scene breaks the tests that
// name it. Time moves through Seconds and Frames, and the waits are chosen to fall clearly before
// or after a step of the screens.
class MenusTest : public GameUiFixture {
protected:
    void SetUp() override {
        GameUiFixture::SetUp();
        Seconds(1.0);  // home has faded in
    }
    MenuSystem& menus() { return *gm().menuSystem; }
    MenuScreen* Screen(const char* name) { return menus().Find(name); }
    // Paths are relative to the canvas, which must exist. Objects that are inactive are found too,
    // which lets tests check that a window is hidden. A missing path gives null.
    GameObject* At(const char* path) {
        Transform* t = world->Find("/Canvas")->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    Button* ButtonAt(const char* path) {
        GameObject* go = At(path);
        return go ? go->GetComponent<Button>() : nullptr;
    }
    std::string TextAt(const char* path) {
        GameObject* go = At(path);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    float Alpha(MenuScreen* s) { return s->GetComponent<CanvasGroup>()->alpha; }
    /// A run that crashes at `distance` metres with `coins` picked up, on a finished tutorial (the offer
    /// stands from 50 m).
    void CrashAt(float distance, int coins) {
        // The tutorial is marked as done before the run starts. Distance and coins are written
        // between the start and the crash, so the crash sees these values and not those of the
        // run.
        PlayerPrefs::SetInt("ShowTutorial", 1);
        StartRun();
        level().totalDistance = distance;
        gm().creditsThisRace = coins;
        hero().Crash();
        Seconds(1.1);
        // A failed ASSERT in a helper returns from the helper only. The calling test goes on and
        // will usually report further failures of its own.
        ASSERT_TRUE(menus().IsCurrent(RestartMenu::instance));
    }
};

// ---- transitions and history ----------------------------------------------------------------------------

TEST_F(MenusTest, AForwardStepHidesTheOldScreenThenShowsTheNewOneAndCallsBack) {
    MenuScreen* home = gm().mainMenu.get();
    MenuScreen* store = Screen("StoreMenu");
    ASSERT_TRUE(menus().IsCurrent(home));
    ASSERT_FLOAT_EQ(Alpha(home), 1.0f);
    int called = 0;
    // The fade time applies to both halves: 0.5 s to hide the old screen and then 0.5 s to show
    // the new one. The history changes at once, so IsCurrent already names the store while its
    // object is still inactive.
    menus().ShowScreen(store, 0.5f, [&] { ++called; });
    EXPECT_TRUE(menus().IsCurrent(store));
    EXPECT_FALSE(store->gameObject()->activeSelf()) << "the new screen waits for the old one to leave";
    Seconds(0.25);
    EXPECT_LT(Alpha(home), 1.0f);
    EXPECT_LT(home->GetComponent<RectTransform>()->anchoredPosition.y, -1.0f) << "it slides down";
    // 0.55 s after the call: the hide is over and the store has been activated, but its own fade
    // has just begun, so the callback must still wait.
    Seconds(0.3);
    EXPECT_FALSE(home->gameObject()->activeSelf());
    EXPECT_TRUE(store->gameObject()->activeSelf());
    EXPECT_EQ(called, 0);
    Seconds(0.5);
    EXPECT_EQ(called, 1) << "about a second after the call";
    EXPECT_FLOAT_EQ(Alpha(store), 1.0f);
    EXPECT_EQ(store->GetComponent<RectTransform>()->anchoredPosition.y, 0.0f);

    // With fade 0 all of it happens before the call returns, and Back returns the same way.
    menus().GoBack(0.0f, [&] { ++called; });
    EXPECT_EQ(called, 2);
    EXPECT_FALSE(store->gameObject()->activeSelf());
    EXPECT_TRUE(home->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(Alpha(home), 1.0f);
    EXPECT_TRUE(menus().IsCurrent(home));
}

// Starts a show of the same screen 0.2 s into a 0.5 s hide. Both work on the same alpha and active
// state, so the newer one has to cancel the older one together with its callback.
TEST_F(MenusTest, AShowDuringARunningHideKeepsTheScreenAndDropsTheHidesNextStep) {
    MenuScreen* home = gm().mainMenu.get();
    int hidden = 0;
    menus().ExitAll(0.5f, [&] { ++hidden; });
    EXPECT_EQ(menus().CurrentScreen(), nullptr);
    Seconds(0.2);
    const float midway = Alpha(home);
    // The alpha must be strictly between 0 and 1, or the test would not be interrupting a fade
    // that is still running.
    ASSERT_LT(midway, 1.0f);
    ASSERT_GT(midway, 0.0f);
    int shown = 0;
    menus().ShowScreen(home, 0.5f, [&] { ++shown; });
    // Long enough for the 0.3 s left of the hide and for the whole show, so a hide that survived
    // would have switched the screen off by now.
    Seconds(1.0);
    EXPECT_TRUE(home->gameObject()->activeSelf()) << "the interrupted hide never deactivates it";
    EXPECT_FLOAT_EQ(Alpha(home), 1.0f);
    EXPECT_EQ(hidden, 0) << "nor runs its callback";
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(menus().IsCurrent(home));
}

// A request that cannot be carried out does not run its callback. Code that waits for the callback
// to continue must therefore not call GoBack or ExitAll on an empty history, or ShowScreen with
// null.
TEST_F(MenusTest, BackAndExitWithAnEmptyHistoryDoNothingAndAnUnknownScreenIsReported) {
    menus().ExitAll(0.0f);
    ASSERT_EQ(menus().HistorySize(), 0u);
    int called = 0;
    menus().GoBack(0.0f, [&] { ++called; });
    menus().ExitAll(0.0f, [&] { ++called; });
    EXPECT_EQ(called, 0);
    EXPECT_EQ(menus().CurrentScreen(), nullptr);

    LogCapture log;
    EXPECT_EQ(menus().GetScreen("NoSuchMenu"), nullptr);
    EXPECT_TRUE(log.Has("NoSuchMenu"));
    menus().ShowScreen(nullptr, 0.5f, [&] { ++called; });
    EXPECT_TRUE(log.Has("Attempting to show null Menu Screen"));
    EXPECT_EQ(menus().HistorySize(), 0u);
    EXPECT_EQ(called, 0);

    // Back from the only screen on the history hides it and calls back at once.
    MenuScreen* store = Screen("StoreMenu");
    menus().ShowScreen(store, 0.0f);
    menus().GoBack(0.0f, [&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(store->gameObject()->activeSelf());
}

// ---- the home screen's ways out
// ----------------------------------------------------------------------------

TEST_F(MenusTest, EveryHomeButtonOpensItsScreenAndBackOrEscapeComesHome) {
    // One round trip from home: the button to press, the screen it must open, and whether to leave
    // by Escape or by the screen's own button.
    struct Case {
        const char* button;
        const char* screen;
        bool byEscape;
    };
    for (const Case& c :
         {Case{"ButtonStore", "StoreMenu", false}, Case{"ButtonMissions", "MissionsMenu", true},
          Case{"ButtonSettings", "SettingsMenu", false}}) {
        SCOPED_TRACE(c.button);
        Click(ButtonAt((std::string("MainMenu/") + c.button).c_str()));
        // Both halves of the transition have to be over before the active flags are checked, since
        // the old screen is still active during the first half.
        Seconds(1.2);
        MenuScreen* s = Screen(c.screen);
        ASSERT_TRUE(menus().IsCurrent(s));
        EXPECT_TRUE(s->gameObject()->activeSelf());
        EXPECT_FALSE(gm().mainMenu->gameObject()->activeSelf());
        if (c.byEscape)
            Key(KeyCode::Escape);
        else if (std::string_view(c.screen) == "StoreMenu")
            Click(ButtonAt("StoreMenu/BackButton"));
        else
            Click(ButtonAt((std::string(c.screen) + "/Card/ButtonBack").c_str()));
        Seconds(1.2);
        EXPECT_TRUE(menus().IsCurrent(gm().mainMenu.get()));
        EXPECT_TRUE(gm().mainMenu->gameObject()->activeSelf());
        EXPECT_FALSE(s->gameObject()->activeSelf());
    }
    // Quitting only sets a flag on the world, so the test can press the button and carry on.
    EXPECT_FALSE(world->quitRequested);
    Click(ButtonAt("MainMenu/ButtonQuit"));
    EXPECT_TRUE(world->quitRequested) << "the window loop sees it and ends";
}

TEST_F(MenusTest, TheMissionsScreenNamesTheCurrentMissionAndCountsTheMetOnes) {
    MissionControl* mc = MissionControl::instance;
    ASSERT_NE(mc, nullptr);
    ASSERT_GE(mc->missionData.missions.size(), 3u);
    // The current mission, 1, is not among the met ones, 0 and 2, so a screen that named a met
    // mission would fail. Two entries in the set must read as "2 of" the total.
    mc->completedMissions = {0, 2};
    mc->selectedMissionIndex = 1;
    Click(ButtonAt("MainMenu/ButtonMissions"));
    Seconds(1.2);
    EXPECT_EQ(TextAt("MissionsMenu/Card/Current"), mc->missionData.missions[1].description);
    EXPECT_EQ(TextAt("MissionsMenu/Card/Count"),
              "2 of " + std::to_string(mc->missionData.missions.size()) + " missions met");
}

TEST_F(MenusTest, SettingsSwitchTheSoundAndPickTheWayOfSteering) {
    Click(ButtonAt("MainMenu/ButtonSettings"));
    Seconds(1.2);
    auto* sound = At("SettingsMenu/Card/ToggleSound")->GetComponent<Toggle>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isOn()) << "sound starts on";
    Click(sound);
    // The default passed to GetInt is the opposite of the expected value, here and below, so a
    // toggle that stored nothing would fail the check. AudioListener::pause is the reverse of the
    // setting: sound off means paused.
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 0);
    EXPECT_TRUE(AudioListener::pause);
    Click(sound);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 0), 1);
    EXPECT_FALSE(AudioListener::pause);

    struct Case {
        const char* button;
        MobileInputMode mode;
    };
    // The buttons are pressed one after another without resetting, so each has to replace the mode
    // set by the one before.
    for (const Case& c :
         {Case{"ButtonSwipe", MobileInputMode::Touch}, Case{"ButtonButtons", MobileInputMode::Drive},
          Case{"ButtonKeys", MobileInputMode::Press}, Case{"ButtonTilt", MobileInputMode::Accelerometer}}) {
        Click(ButtonAt((std::string("SettingsMenu/Card/") + c.button).c_str()));
        EXPECT_EQ(hero().inputMode, c.mode) << c.button;
    }
}

TEST_F(MenusTest, TheKeysReachEveryHomeButtonWithAVisibleSelection) {
    // With nothing selected, the first arrow press only puts the selection on the Play button.
    // Movement starts with the second.
    Key(KeyCode::DownArrow);
    EventSystem* es = EventSystem::Of(*world);
    ASSERT_NE(es->currentSelected(), nullptr);
    EXPECT_TRUE(es->navigatingByKeys()) << "the selection ring shows";
    EXPECT_EQ(es->currentSelected(), ButtonAt("MainMenu/ButtonPlay"));
    Key(KeyCode::RightArrow);
    Key(KeyCode::UpArrow);
    Key(KeyCode::UpArrow);
    Key(KeyCode::UpArrow);
    Key(KeyCode::UpArrow);
    EXPECT_EQ(es->currentSelected(), ButtonAt("MainMenu/ButtonStore")) << "up the column to its top";
    // Return presses the selected button just as a click would. Once the store is showing, the
    // selection has to land on one of its own controls, or the keys would be stuck on a screen
    // that is gone.
    Key(KeyCode::Return);
    Seconds(1.2);
    EXPECT_TRUE(menus().IsCurrent(Screen("StoreMenu")));
    Seconds(0.5);
    EXPECT_EQ(es->currentSelected(), ButtonAt("StoreMenu/Card/Carousel/ButtonNext"))
        << "the carousel's arrow";
    Key(KeyCode::Return);
    // Gives the carousel time to turn before its index is read. The selection stays on the arrow,
    // so the Down presses start from there.
    Seconds(0.6);
    EXPECT_EQ(SelectItem::instance->SelectionIndex(), 1) << "Enter turns the carousel";
    Key(KeyCode::DownArrow);
    Key(KeyCode::DownArrow);
    Key(KeyCode::DownArrow);
    EXPECT_EQ(es->currentSelected(), ButtonAt("StoreMenu/BackButton")) << "down the card to the way out";
    Key(KeyCode::Return);
    Seconds(1.2);
    EXPECT_TRUE(menus().IsCurrent(gm().mainMenu.get()));
}

// ---- the game-over screen ---------------------------------------------------------------------------------

TEST_F(MenusTest, TheRevivePriceDoublesWithEachPaidReviveAndARestartResetsIt) {
    // Enough for several revives. The run itself brings 0 coins, so the payments all come out of
    // the balance and can be checked by a plain sum.
    GameManager::SetTotalCredits(100000);
    CrashAt(300, 0);
    ReviveCoinCost* cost = ReviveCoinCost::instance;
    ASSERT_NE(cost, nullptr);
    const char* price = "RestartMenu/Revive/ButtonGRP/ButtonReviveCoin/Price";
    EXPECT_EQ(TextAt(price), "500 coins");
    int expected = 500;
    for (int i = 0; i < 3; ++i) {
        Seconds(0.1);
        Click(ButtonAt("RestartMenu/Revive/ButtonGRP/ButtonReviveCoin"));
        // The price doubles once the revive is paid for: 500, 1000 and 2000 are paid in the three
        // rounds and the next one costs 4000.
        expected *= 2;
        EXPECT_EQ(ReviveCoinCost::Amount(), expected);
        // The run must be back in play before it can crash again. The check after the crash shows
        // that the offer returns after a paid revive.
        Seconds(5);
        ASSERT_EQ(state(), GameState::Playing) << "revive " << i;
        hero().Crash();
        Seconds(1.1);
        ASSERT_EQ(RestartMenu::instance->window, RestartMenu::Window::Offer);
    }
    EXPECT_EQ(TextAt(price), "4000 coins");
    EXPECT_EQ(GameManager::TotalCredits(), 100000 - 500 - 1000 - 2000);
    Click(ButtonAt("RestartMenu/Revive/ButtonNoThanks"));
    // The restart button is held back for three seconds after the crash window opens, so an
    // earlier click would do nothing.
    Seconds(3.2);
    Click(ButtonAt("RestartMenu/Crash/ButtonRestart"));
    EXPECT_EQ(ReviveCoinCost::Amount(), 500);
    EXPECT_EQ(TextAt(price), "500 coins");

    // The price stops at a million.
    struct Case {
        int from, to;
    };
    // Doubling 512000 gives 1024000, which is cut to 1000000, and from there the price stays put.
    // The amount is set directly, so no coins are needed to get that high.
    for (Case c : {Case{256000, 512000}, Case{512000, 1000000}, Case{1000000, 1000000}}) {
        cost->amount = c.from;
        cost->IncreaseAmount();
        EXPECT_EQ(cost->amount, c.to) << c.from;
    }
}

TEST_F(MenusTest, ARevivePressedWithTooFewCoinsBuysNothing) {
    struct Case {
        int balance, run;
        bool affordable;
    };
    // The balance and the coins of the run count together against the price of 500: 300 + 150 =
    // 450 is too little, and 300 + 200 = 500 is just enough.
    for (Case c : {Case{300, 150, false}, Case{300, 200, true}}) {
        SCOPED_TRACE(c.run);
        GameManager::SetTotalCredits(c.balance);
        CrashAt(300, c.run);
        Frames(3);
        Button* coins = ButtonAt("RestartMenu/Revive/ButtonGRP/ButtonReviveCoin");
        EXPECT_EQ(coins->IsInteractable(), c.affordable);
        const int64_t paid = gm().reviveCoinsPaid;
        // Calls the handler directly, past the disabled button, so the handler has to check the
        // price itself and not rely on the button's state.
        RestartMenu::instance->ReviveCoinsPressed();  // as a press that reached it anyway
        if (c.affordable) {
            // The run's 200 coins go towards the price first, and the remaining 300 are what
            // reviveCoinsPaid records.
            EXPECT_EQ(gm().reviveCoinsPaid - paid, 300);
            EXPECT_EQ(ReviveCoinCost::Amount(), 1000);
            Seconds(5);
            EXPECT_EQ(state(), GameState::Playing);
        } else {
            // A refused revive changes nothing: not the amount paid, the balance, the run's coins,
            // the price or the window. The offer stays open and can still be declined.
            EXPECT_EQ(gm().reviveCoinsPaid, paid);
            EXPECT_EQ(GameManager::TotalCredits(), c.balance);
            EXPECT_EQ(gm().creditsThisRace, c.run);
            EXPECT_EQ(ReviveCoinCost::Amount(), 500);
            EXPECT_EQ(RestartMenu::instance->window, RestartMenu::Window::Offer);
            // Declines and starts a new run, so that both branches reach the crash below with a
            // run in progress.
            Click(ButtonAt("RestartMenu/Revive/ButtonNoThanks"));
            Seconds(3.2);
            Click(ButtonAt("RestartMenu/Crash/ButtonRestart"));
            Seconds(5);
        }
        hero().Crash();
        Seconds(1.1);
        // Goes home and waits there, because the next case starts its run from the home screen.
        RestartMenu::instance->HomePressed();
        Seconds(2.5);
    }
}

TEST_F(MenusTest, TheCrashWindowCountsTheRunUpThenTheGameFreezesAndTheCoinsAreBankedOnce) {
    GameManager::SetRecordDistanceValue(1502);
    // Set by hand because the record is changed after the game has already read it, and the label
    // shows this value after the slash.
    gm().targetDistance = 1502;  // as read when the game started
    GameManager::SetTotalCredits(100);
    // The distance is rounded up for display, so 733.4 ends as 734. The 40 coins of the run raise
    // the balance from 100 to 140.
    CrashAt(733.4f, 40);
    RestartMenu* rm = RestartMenu::instance;
    const int bankings = gm().bankings;
    Click(ButtonAt("RestartMenu/Revive/ButtonNoThanks"));
    ASSERT_EQ(rm->window, RestartMenu::Window::Crash);
    EXPECT_TRUE(At("RestartMenu/Crash")->activeInHierarchy());
    EXPECT_FALSE(At("RestartMenu/Revive")->activeInHierarchy());
    // The coins are banked as soon as the offer is declined. The stored balance is already 140
    // while the label still shows 0, so the count-up is display only.
    EXPECT_EQ(gm().bankings, bankings + 1);
    EXPECT_EQ(GameManager::TotalCredits(), 140);
    EXPECT_EQ(TextAt("RestartMenu/Crash/ImageRCBG/CreditScore"), "0") << "the balance counts up from 0";
    EXPECT_EQ(TextAt("RestartMenu/Crash/ImageCurrentScoreBG/TextCoinCollected"), "40");
    // The checks follow the animation from the click: at 0.45 s the distance is between its ends,
    // at 0.85 s it is done while the coins have not started, and at 1.65 s the coins are done too.
    // At 3.75 s the freeze has come.
    Seconds(0.45);
    const std::string midway = TextAt("RestartMenu/Crash/NormalScreen/DistanceMeters");
    EXPECT_NE(midway, "0/1502");
    EXPECT_NE(midway, "734/1502");
    Seconds(0.4);
    EXPECT_EQ(TextAt("RestartMenu/Crash/NormalScreen/DistanceMeters"), "734/1502");
    EXPECT_EQ(TextAt("RestartMenu/Crash/ImageRCBG/CreditScore"), "0") << "the coins start at 1 s";
    Seconds(0.8);
    EXPECT_EQ(TextAt("RestartMenu/Crash/ImageRCBG/CreditScore"), "140");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Seconds(2.1);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "two seconds after the count the game freezes";

    // Two more ways out of the game-over screen are taken after the banking, and neither may add
    // the 40 coins again. The lifetime total is 40 because it counts coins earned, not the 100 the
    // test put in the balance.
    rm->ButtonCloseReviveWindow();
    rm->HomePressed();
    EXPECT_EQ(gm().bankings, bankings + 1) << "banked once";
    EXPECT_EQ(GameManager::TotalCredits(), 140);
    EXPECT_EQ(GameManager::LifetimeCredits(), 40);
}

TEST_F(MenusTest, ARecordRunCountsUpToThePlainRecord) {
    // Below the 30 m of the run, so the run sets a new record and the label drops the slash and
    // the target.
    GameManager::SetRecordDistanceValue(20);
    CrashAt(30, 0);  // short of the offer: the summary shows at once
    ASSERT_EQ(RestartMenu::instance->window, RestartMenu::Window::Crash);
    Seconds(1.0);
    // Reads the stored record back and rounds it up as the label does, instead of assuming that it
    // is exactly 30.
    const int record = static_cast<int>(std::ceil(GameManager::RecordDistance()));
    EXPECT_EQ(TextAt("RestartMenu/Crash/NormalScreen/DistanceMeters"), std::to_string(record));
}

TEST_F(MenusTest, AFailedVideoLeavesTheCoinReviveAndTheDecline) {
    GameManager::SetTotalCredits(1000);
    CrashAt(300, 0);
    RestartMenu* rm = RestartMenu::instance;
    // Called directly, in place of the video's failure. It swaps the offer for a retry window that
    // has its own coin button and price label, which must show the same price as the offer.
    rm->ShowRevive();
    Frames(3);
    EXPECT_EQ(rm->window, RestartMenu::Window::Revive);
    EXPECT_TRUE(At("RestartMenu/ReviveRetry")->activeInHierarchy());
    EXPECT_FALSE(At("RestartMenu/Revive")->activeInHierarchy());
    EXPECT_FALSE(At("RestartMenu/Crash")->activeInHierarchy());
    EXPECT_TRUE(ButtonAt("RestartMenu/ReviveRetry/ButtonReviveCoin")->IsInteractable());
    EXPECT_EQ(TextAt("RestartMenu/ReviveRetry/ButtonReviveCoin/Price"), "500 coins");
    Click(ButtonAt("RestartMenu/ReviveRetry/ButtonNoThanks"));
    EXPECT_EQ(rm->window, RestartMenu::Window::Crash);
    rm->ShowRevive();  // a late word from the ad layer: the run is already summed up
    // Declining has already moved on to the summary, so the call is ignored. Otherwise a revive
    // could be bought for a run whose coins are banked.
    EXPECT_EQ(rm->window, RestartMenu::Window::Crash);
    EXPECT_TRUE(At("RestartMenu/Crash")->activeInHierarchy());
}

TEST_F(MenusTest, RestartIsHeldBackThreeSecondsEachTimeTheCrashWindowOpens) {
    // At 30 m the offer is skipped, so the crash window opens by itself and the hold starts with
    // it.
    CrashAt(30, 0);
    Button* restart = ButtonAt("RestartMenu/Crash/ButtonRestart");
    EXPECT_FALSE(restart->IsInteractable());
    // The two waits end on either side of the three seconds. A little of the hold may already have
    // passed inside CrashAt, so the first wait stays below three.
    Seconds(2.8);
    EXPECT_FALSE(restart->IsInteractable());
    Seconds(0.4);
    EXPECT_TRUE(restart->IsInteractable());
    GameObject* crash = At("RestartMenu/Crash");
    // By now the button can be pressed. Switching the window off and on must start a full new hold
    // and not keep the state from the last time.
    crash->SetActive(false);
    crash->SetActive(true);
    EXPECT_FALSE(restart->IsInteractable()) << "enabled again: held back again";
    Seconds(3.2);
    EXPECT_TRUE(restart->IsInteractable());
}

TEST_F(MenusTest, AMetMissionIsCelebratedOnTheCrashWindowAndAMissedOneIsNot) {
    MissionControl* mc = MissionControl::instance;
    ASSERT_NE(mc, nullptr);
    int collect = -1;
    // Takes the first coin-collecting mission wherever it stands in the list, so reordering the
    // mission data does not break the test.
    for (size_t i = 0; i < mc->missionData.missions.size(); ++i)
        if (mc->missionData.missions[i].check == MissionCheck::CollectPoint) {
            collect = static_cast<int>(i);
            break;
        }
    ASSERT_GE(collect, 0);
    const Mission& m = mc->missionData.missions[static_cast<size_t>(collect)];
    // Coins are whole, so the target is rounded up: a parameter of 49.5 would need 50 coins, with
    // 49 falling short. The loop tries both sides of that limit.
    const int need = static_cast<int>(std::ceil(m.parameter));
    for (int coins : {need - 1, need}) {
        SCOPED_TRACE(coins);
        PlayerPrefs::SetInt("ShowTutorial", 1);
        StartRun();
        // Set after the run has started and before the crash, so the mission judged is this one.
        // The met missions are cleared so that it counts as still open.
        mc->selectedMissionIndex = collect;
        mc->completedMissions.clear();
        // Short of the 50 m for the offer, so the crash window with the celebration opens
        // directly.
        level().totalDistance = 30;
        gm().creditsThisRace = coins;
        hero().Crash();
        Seconds(1.1);
        ASSERT_EQ(RestartMenu::instance->window, RestartMenu::Window::Crash);
        const bool met = coins >= need;
        EXPECT_EQ(At("RestartMenu/Crash/MissionMet")->activeInHierarchy(), met);
        if (met) {
            EXPECT_EQ(TextAt("RestartMenu/Crash/MissionMet/Text"), m.description);
        }
        RestartMenu::instance->HomePressed();
        Seconds(2.5);
    }
}

TEST_F(MenusTest, TheFriendsOfARunAddToTheStoredCountOnceAndADamagedCountIsNone) {
    struct Case {
        int stored, expected;
    };
    // Two friends of one kind and one of the other make three: 5 + 3 = 8. A negative stored count
    // is treated as 0, so -40 gives 3 and not -37.
    for (Case c : {Case{5, 8}, Case{-40, 3}}) {
        PlayerPrefs::SetInt("SaveFriends", c.stored);
        PlayerPrefs::SetInt("ShowTutorial", 1);
        StartRun();
        gm().pelloRescuedThisRace = 2;
        gm().zunaRescuedThisRace = 1;
        level().totalDistance = 30;
        hero().Crash();
        Seconds(1.1);
        // The count is already stored once the crash window is up, before the player chooses a way
        // out.
        EXPECT_EQ(PlayerPrefs::GetInt("SaveFriends", 0), c.expected) << c.stored;
        RestartMenu::instance->HomePressed();
        Seconds(2.5);
    }
}

}  // namespace
}  // namespace bexo::testing
