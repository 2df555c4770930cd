/*
 * Chooses between the data command, the help text, the windowed game and the headless run, and
 * holds the headless run itself. That run steps a GameSession a fixed number of times at 1/60 s,
 * with the autopilot acting before each step when asked, and measures every frame from outside.
 * Afterwards it gathers the totals from the game's global managers into a HeadlessReport, which
 * has to happen while the session still exists. If no window can be opened, the windowed path
 * falls back to a headless demo.
 */
#include "app/runner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <string_view>

#include "app/alloc_counter.h"
#include "app/autopilot.h"
#include "app/data_command.h"
#include "app/demo_folder.h"
#include "app/frame_histogram.h"
#include "app/report.h"
#include "app/session.h"
#include "app/window/window_main.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/font.h"
#include "game/core/game_manager.h"
#include "game/core/pool_ledger.h"
#include "game/enemies/villain_manager.h"
#include "game/missions/mission_control.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"
#include "game/track/placement.h"

namespace bexo {
// Raised only around the work of frames that may be steady, and lowered again before the loop does
// its own bookkeeping.
extern bool allocWatch;

namespace {
// Game time moves by this much each frame however long the frame really took, so a run's length in
// frames depends only on the seconds asked for.
constexpr double kStep = 1.0 / 60.0;
// Frames before this much game time are the start-up and do not count as steady.
constexpr double kWarmUpSeconds = 2.0;

// Names and counts are matched by position. Events that did not fire are listed too, with 0.
void AddEvents(HeadlessReport& r, const SessionStats& stats) {
    for (int e = 0; e < SessionStats::kEventCount; ++e)
        r.events[SessionStats::kEventNames[static_cast<size_t>(e)]] =
            stats.eventsFired[static_cast<size_t>(e)];
}

void AddBossFights(HeadlessReport& r, const SessionStats& stats) {
    r.bossesMet = stats.bossesMet;
    r.bossesDefeated = stats.bossesDefeated;
    r.missilesFired = stats.missilesFired;
    r.missileHits = stats.missileHits;
    r.bossSeconds = stats.bossSeconds;
    // The next villain's distance comes from the live manager, not from the stats; without a
    // manager the report keeps its default of -1.
    if (VillainManager* v = VillainManager::instance) r.villainDistanceNext = v->CurrentVillainDistance();
}

void AddStore(HeadlessReport& r, const SessionStats& stats) {
    for (const auto& [name, n] : stats.storeRentals)
        r.storeRentals[name] = n;
    r.shopPurchases = stats.shopPurchases;
    r.coinsSpentInStore = stats.coinsSpentInStore;
    for (const auto& [name, n] : stats.screensShown)
        r.screensShown[name] = n;
}
}  // namespace

int RunHeadless(const Options& options, std::ostream& out) {
    std::string error;
    // Without a folder of its own the run is a demo: it plays in a fresh temporary folder, never in the
    // player's save.
    Options o = options;
    // Declared before the session so that it is destroyed after it, on early returns as well: the
    // folder must not be removed while the session can still use it.
    std::unique_ptr<DemoFolder> demo;
    if (o.dataDir.empty()) {
        demo = std::make_unique<DemoFolder>(&error);
        if (demo->path().empty()) {
            std::cerr << error << "\n";
            return 1;
        }
        o.dataDir = demo->path().string();
    }
    std::unique_ptr<GameSession> session = GameSession::Create(o, false, &error);
    if (!session) {
        std::cerr << error << "\n";
        return 1;
    }
    World& w = session->world();
    Autopilot pilot(o.seed);

    // Adding 0.5 rounds to the nearest whole frame. 60 s gives 3600 frames even if the division
    // lands a hair below that, where plain truncation would lose one.
    const uint64_t frames = static_cast<uint64_t>(o.seconds / kStep + 0.5);
    FrameHistogram frameUs;
    uint64_t steadyFrames = 0, steadyAllocations = 0;
    int difficultyMax = 0;
    PoolLedger ledger;
    // These stay at 0 in a run too short to reach kLedgerFrame, as no pool is ever counted.
    std::array<int, kObjectTypeCount> poolMinIn{};  // the fewest members left in each pool at any frame
    constexpr uint64_t kLedgerFrame = 30;  // pools are complete once the scene's first frames have run
    std::chrono::steady_clock::duration pilotTime{};  // the autopilot's own looking and planning
    auto start = std::chrono::steady_clock::now();
    for (uint64_t f = 0; f < frames; ++f) {
        // Taken before the autopilot and the frame run, since either may change the state; the
        // comparison with `after` depends on it.
        GameState before = GameManager::State();
        uint64_t allocBefore = HeapAllocationCount();
        // The watch has to be set before the frame, when only the starting state is known. It
        // therefore also covers a frame that ends a phase, which the steady count further down
        // leaves out. The warm-up ends at about frame 120.
        allocWatch = (before == GameState::Playing || before == GameState::Boss) &&
                     static_cast<double>(f) * kStep >= kWarmUpSeconds;
        // The clock starts before the autopilot, so with autoplay a frame's time includes the
        // pilot's share. `pilotTime` keeps that share separately as well.
        auto t0 = std::chrono::steady_clock::now();
        if (o.autoplay) {
            pilot.Tick(w, kStep);
            pilotTime += std::chrono::steady_clock::now() - t0;
        }
        session->Frame(kStep);
        auto t1 = std::chrono::steady_clock::now();
        allocWatch = false;
        // The difference covers the autopilot and the frame, and is read before the histogram and
        // the ledger do their work.
        uint64_t allocs = HeapAllocationCount() - allocBefore;
        frameUs.Add(std::chrono::duration<double, std::micro>(t1 - t0).count());
        GameState after = GameManager::State();
        // The first count is stored as it is. Taking a minimum against the array's initial zeros
        // would leave every pool at 0 for good.
        if (f == kLedgerFrame) {
            ledger.Register();
            for (int k = 0; k < kObjectTypeCount; ++k)
                poolMinIn[static_cast<size_t>(k)] = ledger.In(static_cast<ObjectType>(k));
        } else if (f > kLedgerFrame) {
            for (int k = 0; k < kObjectTypeCount; ++k)
                poolMinIn[static_cast<size_t>(k)] =
                    std::min(poolMinIn[static_cast<size_t>(k)], ledger.In(static_cast<ObjectType>(k)));
        }
        // The peak is sampled after each frame, because a value read once at the end would miss a
        // higher one reached earlier.
        if (GameManager* gm = GameManager::instance) difficultyMax = std::max(difficultyMax, gm->difficulty);
        // A steady frame is one of a live run that neither begins nor ends a phase.
        bool live = before == after && (after == GameState::Playing || after == GameState::Boss);
        // `live` needs the same state on both sides of the frame, so one that goes from Playing to
        // Boss is not counted. The allocations are added under the same test, which keeps the
        // average below consistent.
        if (live && static_cast<double>(f) * kStep >= kWarmUpSeconds) {
            ++steadyFrames;
            steadyAllocations += allocs;
        }
    }
    // Stopped before the report is gathered, so the save and the counting below are not part of
    // the wall time.
    auto end = std::chrono::steady_clock::now();

    HeadlessReport r;
    r.frames = frames;
    r.simulatedSeconds = static_cast<double>(frames) * kStep;
    r.wallSeconds = std::chrono::duration<double>(end - start).count();
    r.autopilotSeconds = std::chrono::duration<double>(pilotTime).count();
    r.frameUsMedian = frameUs.Median();
    r.frameUsP99 = frameUs.P99();
    r.steadyFrames = steadyFrames;
    // A run with no steady frames, such as one shorter than the warm-up, reports 0 instead of
    // dividing by zero.
    r.heapAllocationsPerFrame =
        steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
    // Each manager may be absent, in which case its part of the report keeps the defaults.
    if (GameManager* gm = GameManager::instance) {
        AddEvents(r, gm->stats);
        r.runsStarted = gm->runsStarted;
        r.runsEnded = gm->runsEnded;
        r.revives = gm->revives;
        r.finalState = GameStateName(gm->state);
        r.creditsAwarded = gm->creditsAwarded;
        r.coinsBanked = gm->coinsBanked;
        r.reviveCoinsPaid = gm->reviveCoinsPaid;
        // What the file holds, not the balance in memory: on a disk that refused the last saves the two
        // differ, and the report says what a restart would find.
        PlayerPrefs::Save();
        // A negative stored balance is reported as 0, in line with what `bexo data check` says the
        // game makes of it.
        r.creditsBalance = std::max(PlayerPrefs::Store()->StoredInt("TotalCredits", 0), 0);
        r.coinsCollected = gm->stats.coinsCollected;
        // Only the first `kindCount` slots are looked at, and one without a name is passed over,
        // since the name is the map key.
        for (int k = 0; k < gm->stats.kindCount; ++k)
            if (const char* kind = gm->stats.collectedByKind[static_cast<size_t>(k)].kind)
                r.powerupsCollected[kind] = gm->stats.collectedByKind[static_cast<size_t>(k)].count;
        r.patternsLaid = gm->stats.patterns.patternsLaid;
        for (size_t i = 0; i < SessionStats::kCameraPoseNames.size(); ++i)
            r.cameraPoses[SessionStats::kCameraPoseNames[i]] = gm->stats.cameraPoses[i];
        // Matched to `boostsUsed` by position, so a boost added or moved there needs the same
        // change here; a longer array would read past the end of these names.
        static constexpr const char* kBoostReportNames[] = {"helmet", "headstart", "tiko"};
        for (size_t b = 0; b < gm->stats.boostsUsed.size(); ++b)
            r.boostsUsed[kBoostReportNames[b]] = gm->stats.boostsUsed[b];
        r.companionSeconds = gm->stats.companionSeconds;
        r.carsWrecked = gm->stats.traffic.carsWrecked;
        r.villainsExploded = gm->stats.traffic.villainsExploded;
        AddBossFights(r, gm->stats);
        AddStore(r, gm->stats);
    }
    if (const MissionControl* mc = MissionControl::instance) {
        r.missionsCompleted = static_cast<int>(mc->completedMissions.size());
        // With no current mission the text stays empty.
        if (const Mission* m = mc->CurrentMission()) r.missionNow = m->description;
    }
    if (PlayerControl* p = PlayerControl::instance) {
        r.crashes = p->crashes;
        r.helmetSaves = p->helmetSaves;
    }
    // The distance is the autopilot's own record, and the pilot is ticked only when autoplay is
    // on.
    r.maxDistance = pilot.maxDistance();
    r.difficultyMax = difficultyMax;
    if (LevelManager* lm = LevelManager::instance)
        r.blocksGenerated = static_cast<uint64_t>(lm->blocksGenerated);
    // Out, total and fewest-in are kept for each type, while lost objects are added up into a
    // single number.
    for (int k = 0; k < kObjectTypeCount; ++k) {
        PoolLedger::Counts c = ledger.Count(static_cast<ObjectType>(k));
        r.poolObjectsOut[ObjectTypeName(static_cast<ObjectType>(k))] = c.out;
        r.poolObjectsLost += c.lost;
        r.poolObjectsTotal[ObjectTypeName(static_cast<ObjectType>(k))] = c.total;
        r.poolObjectsMinIn[ObjectTypeName(static_cast<ObjectType>(k))] = poolMinIn[static_cast<size_t>(k)];
    }
    // Bit s of the mask stands for the state with value s, so a mask of 5 (binary 101) lists
    // states 0 and 2. The names come out in enum order, not in the order visited.
    for (int s = 0; s < 6; ++s)
        if (pilot.statesSeen() & (1u << s))
            r.statesVisited.push_back(GameStateName(static_cast<GameState>(s)));
    for (const auto& [name, count] : Audio::PlayCounts())
        r.soundsPlayed[name] = count;
    r.musicNow = std::string(Audio::MusicNow());
    // Everything read from the session or the managers must come before this line. Writing the
    // report needs only the copies in `r`.
    session.reset();

    // With no --report given, the text form is printed.
    if (o.report == "json")
        r.WriteJson(out);
    else if (o.report == "text" || o.report.empty())
        r.WriteText(out);
    return 0;
}

int RunMain(int argc, const char* const* argv) {
    // Checked before ParseOptions, which would refuse "data" as an unknown option. Shifting by one
    // makes "data" the new argv[0], as RunDataCommand expects.
    if (argc >= 2 && std::string_view(argv[1]) == "data")
        return RunDataCommand(argc - 1, argv + 1, std::cout, std::cerr);
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, &error)) {
        std::cerr << error << "\n";
        // 2 marks a bad command line, while a run that could not start returns 1.
        return 2;
    }
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    if (o.headless) {
        Debug::SetQuiet(true);
        return RunHeadless(o, std::cout);
    }
    // The interface font is read while the game and the window get ready.
    Font::Preload();
    {
        // The inner block ends the source's life before the fallback below starts a headless
        // session.
        SessionSource source(o);
        int rc = RunWindowed(o, source);
        // Only kNoWindow leads on to the fallback; any other result is the exit code of a windowed
        // run, failed or not.
        if (rc != kNoWindow) return rc;
    }
    // Goes to the error stream so that standard output carries nothing but the report.
    std::cerr << "bexo: no window could be opened; running the headless demo instead\n";
    // Only these fields change, so the seconds, seed and report format from the command line still
    // apply to the demo.
    o.headless = true;
    o.autoplay = true;
    o.dataDir.clear();  // the demo stands in for the window: it plays in a folder of its own
    Debug::SetQuiet(true);
    return RunHeadless(o, std::cout);
}

}  // namespace bexo
