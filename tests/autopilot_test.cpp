// The autopilot as a player: eyes on the road it drives a whole run through the traffic without a touch
// and takes the coins on its way, far more of them than chance would bring.
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
class AutopilotTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(AutopilotTest, AnAttentivePilotRidesTwoMinutesThroughTrafficAndTakesTheCoins) {
    Autopilot pilot(5, /*humanErrors=*/false);
    int frames = 0, playFrames = 0;
    while (playFrames < 120 * 60 && frames < 180 * 60 && hero().crashes == 0) {
        pilot.Tick(*world, 1.0 / 60.0);
        world->Step(1.0 / 60.0);
        ++frames;
        playFrames += state() == GameState::Playing || state() == GameState::Boss;
    }
    ASSERT_EQ(hero().inputMode, MobileInputMode::Drive) << "the first run is driven with the keys";
    EXPECT_EQ(hero().crashes, 0) << "crashed after " << playFrames / 60 << " s of play at "
                                 << level().totalDistance;
    EXPECT_GE(playFrames, 120 * 60);
    EXPECT_GT(gm().stats.patterns.carsPlaced, 60) << "there was traffic to get round";
    // A pilot that keeps to random lines takes a little over one coin a second on these roads.
    const double perSecond = static_cast<double>(gm().stats.coinsCollected) / 120.0;
    EXPECT_GT(perSecond, 1.8);
    EXPECT_GT(gm().stats.CollectedTotal(), 0) << "and a powerup or two";
}
