// Long autopilot play: hundreds of runs with every pooled object accounted for in every frame.
#include "app/autopilot.h"
#include "game/core/pool_ledger.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
class SoakTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(SoakTest, TwoHundredRunsKeepEveryPoolBalanced) {
    Autopilot pilot(7);
    PoolLedger ledger;
    Frames(30);
    ledger.Register();
    const int kRuns = 200;
    int frames = 0;
    // A run lasts well under five minutes of play; the limit only stops a stuck game.
    const int kFrameLimit = kRuns * 60 * 60 * 5;
    while (gm().runsStarted < kRuns && frames < kFrameLimit) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
        ++frames;
        if (!ledger.Balanced()) {
            bexo::testing::ReportUnbalanced(ledger, frames);
            return;
        }
    }
    EXPECT_GE(gm().runsStarted, kRuns) << "the autopilot got stuck after " << frames << " frames";
    EXPECT_GE(gm().runsEnded, kRuns - 1);
    EXPECT_LE(world->objectCount(), 20000u) << "nothing piles up";
}
