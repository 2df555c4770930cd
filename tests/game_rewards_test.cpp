// Credits, banking and the revive payment.
#include "engine/storage/settings_store.h"
#include "engine/ui/selectable.h"
#include "game/ui/restart_menu.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
// Checks the path of credits from award to bank: AwardCredits adds to creditsThisRace, and the end
// of a run moves that amount into the stored total, once. A revive can draw on both amounts. The
// manager also keeps running sums of coins banked and coins paid for revives, which must explain
// each change of the balance. Declining the offer adds to the lifetime total, while leaving from
// the pause screen does not.
class RewardsTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(RewardsTest, AwardsRoundUpAfterTheMultiplier) {
    struct Case {
        float multiplier;
        int credit, expect;
    };
    // The product is rounded up, not each credit: 1.5 x 3 is 4.5 and gives 5, where rounding
    // credit by credit would give 6.
    for (Case c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{1.5f, 1, 2}, Case{1.5f, 3, 5}, Case{3, 5, 15}}) {
        gm().creditsThisRace = 0;
        GameManager::SetCreditMultiplier(c.multiplier);
        GameManager::AwardCredits(c.credit);
        EXPECT_EQ(gm().creditsThisRace, c.expect) << c.multiplier << " x " << c.credit;
    }
}

TEST_F(RewardsTest, RevivePaymentTakesTheBalanceOrTheRunsCoinsFirst) {
    struct Case {
        int balance, run, price, balanceAfter, runAfter;
    };
    // A balance of 800 covers the price of 500 alone, so the run keeps its 50. A balance that is
    // too small leaves the run to pay first: 600 pays all and keeps 100, while 400 is used up and
    // the balance adds the other 100.
    const Case cases[] = {{100, 600, 500, 100, 100}, {300, 400, 500, 200, 0}, {800, 50, 500, 300, 50}};
    for (const Case& c : cases) {
        GameManager::SetTotalCredits(c.balance);
        gm().creditsThisRace = c.run;
        int64_t paidBefore = gm().reviveCoinsPaid;
        gm().DeductReviveCost(c.price);
        EXPECT_EQ(GameManager::TotalCredits(), c.balanceAfter) << c.balance << "/" << c.run;
        EXPECT_EQ(gm().creditsThisRace, c.runAfter) << c.balance << "/" << c.run;
        EXPECT_EQ(gm().reviveCoinsPaid - paidBefore, c.balance - c.balanceAfter)
            << "the books count what left the balance";
    }
}

TEST_F(RewardsTest, DecliningTheOfferBanksOnceWithTheLifetime) {
    PlayerPrefs::SetInt("ShowTutorial", 1);
    GameManager::SetTotalCredits(100);
    StartRun();
    Seconds(12);
    // Set just before the crash, so coins picked up during the 12 seconds do not disturb the
    // expected 100 + 40.
    gm().creditsThisRace = 40;
    hero().Crash();
    Seconds(1.5);
    RestartMenu* rm = RestartMenu::instance;
    ASSERT_EQ(rm->window, RestartMenu::Window::Offer);
    EXPECT_EQ(GameManager::TotalCredits(), 100) << "nothing banked while the offer stands";
    rm->ButtonCloseReviveWindow();
    rm->ButtonCloseReviveWindow();  // a second press banks nothing more
    EXPECT_EQ(GameManager::TotalCredits(), 140);
    EXPECT_EQ(GameManager::LifetimeCredits(), 40);
    Seconds(4);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the game freezes behind the summary";
    rm->HomePressed();
    EXPECT_EQ(GameManager::TotalCredits(), 140);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(RewardsTest, RunsLeftFromThePauseScreenBankOnceWithoutTheLifetimeAndKeepTheBooks) {
    PlayerPrefs::SetInt("ShowTutorial", 1);  // the revive offer comes from 50 on
    GameManager::SetTotalCredits(10);
    std::vector<Button*> buttons;
    // The true includes inactive objects, because the pause menu is searched before it has been
    // opened.
    gm().pauseMenu->gameObject()->GetComponentsInChildren(buttons, true);
    Button* home = nullptr;
    for (Button* b : buttons)
        if (b->gameObject()->name == "ButtonHome") home = b;
    ASSERT_NE(home, nullptr);

    // Each run collects; the second is revived with its coins and 20 from the balance; every one ends from
    // the pause screen's home button.
    struct Case {
        int coins;
        bool revive;
    };
    // The order matters: the second run's revive needs 20 from the balance, which the opening 10
    // could not give but 10 + 25 can.
    for (Case c : {Case{25, false}, Case{480, true}, Case{7, false}}) {
        SCOPED_TRACE(c.coins);
        StartRun();
        hero().isCheating = true;
        GameManager::AwardCredits(c.coins);
        if (c.revive) {
            Seconds(12);
            hero().Crash();
            Seconds(1.5);
            ASSERT_TRUE(RestartMenu::instance->CanReviveWithCoins());
            RestartMenu::instance->ReviveCoinsPressed();
            Seconds(6);
            ASSERT_EQ(state(), GameState::Playing);
        }
        // Read after any revive has been paid, so the comparison below sees only what leaving the
        // run moves.
        const int held = gm().creditsThisRace, balance = GameManager::TotalCredits();
        gm().PauseGame();
        ASSERT_EQ(state(), GameState::Paused);
        home->Press();
        Seconds(1.5);
        ASSERT_EQ(state(), GameState::InMenus);
        EXPECT_EQ(GameManager::TotalCredits(), balance + held) << "banked once, what the run held";
        EXPECT_EQ(gm().creditsThisRace, 0);
        EXPECT_EQ(GameManager::TotalCredits(), 10 + gm().coinsBanked - gm().reviveCoinsPaid)
            << "the books agree";
    }
    EXPECT_EQ(gm().bankings, 3);
    EXPECT_GT(gm().reviveCoinsPaid, 0);
    EXPECT_EQ(GameManager::LifetimeCredits(), 0);
}

TEST_F(RewardsTest, ARunTooShortForTheOfferGoesStraightToTheSummary) {
    StartRun();  // "ShowTutorial" 0: the offer needs 250
    gm().creditsThisRace = 7;
    hero().Crash();
    Seconds(1.5);
    EXPECT_EQ(RestartMenu::instance->window, RestartMenu::Window::Crash);
    // No button has been pressed yet: without an offer to wait for, the run is banked by the time
    // the summary shows.
    EXPECT_EQ(GameManager::TotalCredits(), 7);
}

TEST_F(RewardsTest, HandEditedBalancesReadSafely) {
    struct Case {
        int stored, read;
    };
    for (Case c : {Case{-50, 0}, Case{2147483647, 2147483647}, Case{12, 12}}) {
        PlayerPrefs::SetInt("TotalCredits", c.stored);
        EXPECT_EQ(GameManager::TotalCredits(), c.read);
    }
    PlayerPrefs::SetString("RecordDistance", "far");
    EXPECT_EQ(GameManager::RecordDistance(), 0.0f) << "a wrong type reads as no record";
    // The balance starts at the largest int, so adding even 5 would overflow without the cap.
    GameManager::SetTotalCredits(2147483647);
    gm().creditsThisRace = 5;
    gm().BankRunCredits(true);
    EXPECT_EQ(GameManager::TotalCredits(), 2147483647) << "banking saturates instead of wrapping";
}
