// Long autopilot play: hundreds of runs with every pooled object accounted for in every frame.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/autopilot.h"
#include "game/core/pool_ledger.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/speed_boost.h"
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
        if (!SoakFrame(pilot, ledger, frames)) return;
    }
    EXPECT_GE(gm().runsStarted, kRuns) << "the autopilot got stuck after " << frames << " frames";
    EXPECT_GE(gm().runsEnded, kRuns - 1);
    EXPECT_LE(world->objectCount(), 20000u) << "nothing piles up";
}

// Autopilot runs with boosts to take from the panel: the hero's speed multiplier is exactly 1 in every
// frame where no speed boost, slow-down or head start is in force, and the pools stay balanced.
// 500 runs; BEXO_SOAK_RUNS asks for another number.
TEST_F(SoakTest, RunsWithBoostsLeaveTheSpeedAtOneAndThePoolsBalanced) {
    const int runs = bexo::testing::SoakRuns(500);
    for (const char* key : BoostControl::kOwnedKeys)
        PlayerPrefs::SetInt(key, runs);
    Autopilot pilot(11);
    PoolLedger ledger;
    Frames(30);
    ledger.Register();
    std::vector<SpeedBoost*> boosts;
    std::vector<SlowMotion*> slows;
    GameManager::Powerups()->gameObject()->GetComponentsInChildren(boosts, true);
    GameManager::Powerups()->gameObject()->GetComponentsInChildren(slows, true);
    ASSERT_FALSE(boosts.empty());
    ASSERT_FALSE(slows.empty());
    PlayerControl& p = hero();
    auto speedChangeInForce = [&] {
        if (p.speedTween.running() || p.IsRunning(p.headStartEnum)) return true;
        for (SpeedBoost* b : boosts)
            if (b->Running()) return true;
        for (SlowMotion* s : slows)
            if (s->Running()) return true;
        return false;
    };
    const int kFrameLimit = runs * 60 * 60 * 5;  // only stops a stuck game
    int frames = 0, failures = 0;
    while (gm().runsStarted < runs && frames < kFrameLimit && failures < 5) {
        if (!SoakFrame(pilot, ledger, frames)) return;
        if (p.speedMultiplier != 1.0f && !speedChangeInForce()) {
            ADD_FAILURE() << "frame " << frames << ", run " << gm().runsStarted << ": multiplier "
                          << p.speedMultiplier << " with no speed change in force";
            ++failures;
        }
    }
    EXPECT_GE(gm().runsStarted, runs) << "the autopilot got stuck after " << frames << " frames";
    // The soak saw what it is about: boosts taken from the panel, speed pickups, Tiko riding.
    const SessionStats& st = gm().stats;
    EXPECT_GT(st.boostsUsed[0] + st.boostsUsed[1] + st.boostsUsed[2], 0);
    EXPECT_GT(st.Collected("SpeedBoost"), 0);
    EXPECT_GT(st.Collected("SlowMotion"), 0);
    EXPECT_GT(st.companionSeconds, 0.0);
}

// Autopilot runs through the boss fights: every pooled object accounted for in every frame, and within one
// stretch of play (from a start or a revive to its end) the boss is called at most once more than he
// dies. 500 runs; BEXO_SOAK_RUNS asks for another number.
TEST_F(SoakTest, RunsThroughBossFightsKeepThePoolsBalancedAndOneBossAtATime) {
    const int runs = bexo::testing::SoakRuns(500);
    Autopilot pilot(13);
    PoolLedger ledger;
    Frames(30);
    ledger.Register();
    const Event<>& come = GameManager::OnBossCome;
    const Event<>& die = GameManager::OnBossDie;
    uint64_t comeBase = come.fired(), dieBase = die.fired();
    GameState last = state();
    const int kFrameLimit = runs * 60 * 60 * 5;  // only stops a stuck game
    int frames = 0, failures = 0;
    while (gm().runsStarted < runs && frames < kFrameLimit && failures < 5) {
        if (!SoakFrame(pilot, ledger, frames)) return;
        const GameState s = state();
        if (last == GameState::AboutToPlay && s != GameState::AboutToPlay) {
            comeBase = come.fired();
            dieBase = die.fired();
        }
        last = s;
        const uint64_t called = come.fired() - comeBase, died = die.fired() - dieBase;
        if (called > died + 1 || died > called) {
            ADD_FAILURE() << "frame " << frames << ", run " << gm().runsStarted << ": boss called " << called
                          << " times, died " << died;
            ++failures;
        }
    }
    EXPECT_GE(gm().runsStarted, runs) << "the autopilot got stuck after " << frames << " frames";
    const SessionStats& st = gm().stats;
    EXPECT_GT(st.bossesMet, 0) << "the soak saw boss fights";
    if (runs >= 100) {
        EXPECT_GT(st.bossesDefeated, 0);
        EXPECT_GT(st.missileHits, 0);
    }
}
