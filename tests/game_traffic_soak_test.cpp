// Long autopilot play with the traffic fighting back: hundreds of runs in which cars are wrecked and
// raiders come and go, with every pool balanced in every frame, every wreck home within its 2.25 s of
// play, and no car or raider left out on the road once a run is over.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/autopilot.h"
#include "game/core/pool_ledger.h"
#include "game/enemies/brakko_villain.h"
#include "game/enemies/enemy_car_engine.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
class TrafficSoakTest : public bexo::testing::GameFixture {};
}  // namespace

// 200 runs; BEXO_SOAK_RUNS asks for another number.
TEST_F(TrafficSoakTest, WrecksAndRaidersAllComeHomeAndThePoolsBalance) {
    const int runs = bexo::testing::SoakRuns(200);
    Autopilot pilot(29);
    PoolLedger ledger;
    Frames(30);
    ledger.Register();

    struct Wreck {
        EnemyCarEngine* car;
        TimeNs since;
    };
    std::vector<Wreck> wrecks;
    // The wreck's flight and blast, and a frame of slack for the step it was hit in.
    const TimeNs kWreckLife = SecondsToNs(EnemyCarEngine::kWreckFlight + EnemyCarEngine::kAfterBlast + 0.02f);
    const int kFrameLimit = runs * 60 * 60 * 5;  // only stops a stuck game
    int frames = 0, failures = 0, runsChecked = 0;
    GameState last = state();
    std::vector<EnemyCarEngine*> outBefore;
    std::vector<BrakkoVillainEninge*> raidersBefore;
    while (gm().runsStarted < runs && frames < kFrameLimit && failures < 5) {
        if (!SoakFrame(pilot, ledger, frames)) return;
        const TimeNs now = world->clock.scaledNs;
        for (EnemyCarEngine* car : EnemyCarEngine::Live())
            if (car->IsWrecked() &&
                std::none_of(wrecks.begin(), wrecks.end(), [car](const Wreck& w) { return w.car == car; }))
                wrecks.push_back({car, now});
        for (size_t i = 0; i < wrecks.size();) {
            if (!wrecks[i].car->IsWrecked()) {
                wrecks[i] = wrecks.back();
                wrecks.pop_back();
                continue;
            }
            if (now - wrecks[i].since > kWreckLife) {
                ADD_FAILURE() << "frame " << frames << ": a " << wrecks[i].car->gameObject()->name
                              << " wrecked " << NsToSeconds(now - wrecks[i].since) << " s ago is still out";
                ++failures;
                wrecks[i].since = now;
            }
            ++i;
        }
        // Once a run is over, a car or raider goes home on its next frame: none is out two frames running.
        // (A pattern may still place a car in the frame the run ends.)
        const bool over = state() == GameState::Dead || state() == GameState::InMenus;
        if (over) {
            for (EnemyCarEngine* car : EnemyCarEngine::Live())
                if (std::find(outBefore.begin(), outBefore.end(), car) != outBefore.end()) {
                    ADD_FAILURE() << "frame " << frames << ": a " << car->gameObject()->name
                                  << " still out with the run over";
                    ++failures;
                }
            for (BrakkoVillainEninge* v : BrakkoVillainEninge::Live())
                if (std::find(raidersBefore.begin(), raidersBefore.end(), v) != raidersBefore.end()) {
                    ADD_FAILURE() << "frame " << frames << ": a raider still out with the run over";
                    ++failures;
                }
        }
        outBefore.clear();
        raidersBefore.clear();
        if (over) {
            outBefore.assign(EnemyCarEngine::Live().begin(), EnemyCarEngine::Live().end());
            raidersBefore.assign(BrakkoVillainEninge::Live().begin(), BrakkoVillainEninge::Live().end());
            runsChecked += last != state() && state() == GameState::Dead;
        }
        last = state();
    }
    EXPECT_GE(gm().runsStarted, runs) << "the autopilot got stuck after " << frames << " frames";
    EXPECT_GT(runsChecked, 0);
    // The soak saw what it is about.
    const TrafficStats& t = gm().stats.traffic;
    EXPECT_GT(t.carsWrecked, runs / 10) << "cars wrecked";
    EXPECT_GT(t.villainsSpawned, runs / 10) << "raiders sent out";
}
