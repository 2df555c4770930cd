// The coin books over hundreds of autopilot runs from an empty settings store: every run banks its
// coins exactly once when it closes, coins that reach the hero after that are lost with the run, revives
// are paid from the run's coins first, and the stored balance is always what was banked less what
// revives took from it and what the store took for rentals and shop rows.
#include "app/autopilot.h"
#include "game_fixture.h"

using namespace bexo;

namespace {

class EconomySoakTest : public bexo::testing::GameFixture {};

}  // namespace

TEST_F(EconomySoakTest, FiveHundredRunsBankEveryCoinOnceAndTheStoreAgrees) {
    ASSERT_EQ(prefs->GetInt("TotalCredits", 0), 0) << "an empty store";
    Autopilot pilot(23);
    const int kRuns = 500;
    const int kFrameLimit = kRuns * 60 * 60 * 4;  // only stops a stuck game

    struct Run {
        int bankings = 0;
        int64_t banked = 0;
        int64_t heldAfterBank = 0;  // what the run should show when it closes
    } run;
    int frames = 0, runsChecked = 0, runsWithCoins = 0, failures = 0;
    int lastRun = gm().runsStarted;
    int held = gm().creditsThisRace;  // the run's coins as last seen, before a new run clears them
    auto fail = [&](const std::string& what) {
        ADD_FAILURE() << "run " << lastRun << ", frame " << frames << ": " << what;
        ++failures;
    };
    while (gm().runsStarted < kRuns && frames < kFrameLimit && failures < 5) {
        const int64_t bankedBefore = gm().coinsBanked, awardedBefore = gm().creditsAwarded;
        const int bankingsBefore = gm().bankings;
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
        ++frames;

        if (gm().runsStarted != lastRun) {
            // A new run: the one before it banked once, and lost only what reached the hero after that.
            if (lastRun > 0) {
                if (run.bankings != 1) fail("banked " + std::to_string(run.bankings) + " times");
                if (held != run.heldAfterBank)
                    fail("held " + std::to_string(held) + ", banked " + std::to_string(run.banked) +
                         ", expected to hold " + std::to_string(run.heldAfterBank));
                ++runsChecked;
                if (held > 0) ++runsWithCoins;
            }
            lastRun = gm().runsStarted;
            run = {};
        } else if (gm().bankings != bankingsBefore) {
            // Banked this frame: what the run held, with any coin that arrived in the same frame. The crash
            // summary keeps showing the banked coins; home from the pause screen clears them.
            const int64_t d = gm().coinsBanked - bankedBefore;
            const int64_t awardedNow = gm().creditsAwarded - awardedBefore;
            if (d < held || d > held + awardedNow)
                fail("banked " + std::to_string(d) + " of " + std::to_string(held) + " held and " +
                     std::to_string(awardedNow) + " awarded this frame");
            run.bankings += gm().bankings - bankingsBefore;
            run.banked += d;
            run.heldAfterBank = gm().creditsThisRace;
        } else if (run.bankings > 0) {
            run.heldAfterBank += gm().creditsAwarded - awardedBefore;
        }
        held = gm().creditsThisRace;

        // The store holds the books at every frame, not only at the end.
        const int64_t stored = prefs->GetInt("TotalCredits", 0);
        const int64_t spent = gm().stats.coinsSpentInStore;
        if (stored != gm().coinsBanked - gm().reviveCoinsPaid - spent)
            fail("stored " + std::to_string(stored) + ", banked " + std::to_string(gm().coinsBanked) +
                 ", revives paid " + std::to_string(gm().reviveCoinsPaid) + ", spent in the store " +
                 std::to_string(spent));
    }
    EXPECT_GE(gm().runsStarted, kRuns) << "the autopilot got stuck after " << frames << " frames";
    EXPECT_GE(runsChecked, kRuns - 1);
    EXPECT_GT(runsWithCoins, kRuns / 2) << "most runs pick up coins";
    EXPECT_GT(gm().stats.coinsCollected, kRuns * 5);
    EXPECT_LE(gm().coinsBanked, gm().creditsAwarded);
    EXPECT_GT(gm().reviveCoinsPaid, 0) << "some revives were paid in coins";
    int rentals = 0;
    for (const auto& [name, n] : gm().stats.storeRentals)
        rentals += n;
    EXPECT_GT(rentals, 0) << "outfits were rented";
    EXPECT_EQ(rentals, pilot.storeRents()) << "every rent the pilot pressed was paid, and only those";
    EXPECT_GT(gm().stats.shopPurchases, 0) << "shop rows were bought";
    EXPECT_EQ(gm().stats.shopPurchases, pilot.storeBuys());
    EXPECT_GE(prefs->GetInt("TotalCredits", 0), 0);
}
