#include "app/runner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>

#include "app/alloc_counter.h"
#include "app/autopilot.h"
#include "app/report.h"
#include "app/session.h"
#include "app/window/window_main.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "game/core/game_manager.h"
#include "game/core/pool_ledger.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"
#include "game/track/placement.h"

namespace bexo {
extern bool allocWatch;

namespace {
constexpr double kStep = 1.0 / 60.0;
// Frames before this much game time are the start-up and do not count as steady.
constexpr double kWarmUpSeconds = 2.0;

void AddEvents(HeadlessReport& r, const SessionStats& stats) {
    for (int e = 0; e < SessionStats::kEventCount; ++e)
        r.events[SessionStats::kEventNames[static_cast<size_t>(e)]] =
            stats.eventsFired[static_cast<size_t>(e)];
}
}  // namespace

int RunHeadless(const Options& o, std::ostream& out) {
    std::string error;
    std::unique_ptr<GameSession> session = GameSession::Create(o, false, &error);
    if (!session) {
        std::cerr << error << "\n";
        return 1;
    }
    World& w = session->world();
    Autopilot pilot(o.seed);

    const uint64_t frames = static_cast<uint64_t>(o.seconds / kStep + 0.5);
    std::vector<float> frameUs;
    frameUs.reserve(frames);
    uint64_t steadyFrames = 0, steadyAllocations = 0;
    int difficultyMax = 0;
    PoolLedger ledger;
    std::array<int, kObjectTypeCount> poolMinIn{};  // the fewest members left in each pool at any frame
    constexpr uint64_t kLedgerFrame = 30;  // pools are complete once the scene's first frames have run
    auto start = std::chrono::steady_clock::now();
    for (uint64_t f = 0; f < frames; ++f) {
        GameState before = GameManager::State();
        uint64_t allocBefore = HeapAllocationCount();
        allocWatch = (before == GameState::Playing || before == GameState::Boss) &&
                     static_cast<double>(f) * kStep >= kWarmUpSeconds;
        auto t0 = std::chrono::steady_clock::now();
        if (o.autoplay) pilot.Tick(w, kStep);
        session->Frame(kStep);
        auto t1 = std::chrono::steady_clock::now();
        allocWatch = false;
        uint64_t allocs = HeapAllocationCount() - allocBefore;
        frameUs.push_back(static_cast<float>(std::chrono::duration<double, std::micro>(t1 - t0).count()));
        GameState after = GameManager::State();
        if (f == kLedgerFrame) {
            ledger.Register();
            for (int k = 0; k < kObjectTypeCount; ++k)
                poolMinIn[static_cast<size_t>(k)] = ledger.Count(static_cast<ObjectType>(k)).in;
        } else if (f > kLedgerFrame) {
            for (int k = 0; k < kObjectTypeCount; ++k)
                poolMinIn[static_cast<size_t>(k)] =
                    std::min(poolMinIn[static_cast<size_t>(k)], ledger.Count(static_cast<ObjectType>(k)).in);
        }
        if (GameManager* gm = GameManager::instance) difficultyMax = std::max(difficultyMax, gm->difficulty);
        // A steady frame is one of a live run that neither begins nor ends a phase.
        bool live = before == after && (after == GameState::Playing || after == GameState::Boss);
        if (live && static_cast<double>(f) * kStep >= kWarmUpSeconds) {
            ++steadyFrames;
            steadyAllocations += allocs;
        }
    }
    auto end = std::chrono::steady_clock::now();

    HeadlessReport r;
    r.frames = frames;
    r.simulatedSeconds = static_cast<double>(frames) * kStep;
    r.wallSeconds = std::chrono::duration<double>(end - start).count();
    if (!frameUs.empty()) {
        std::vector<float> sorted = frameUs;
        std::sort(sorted.begin(), sorted.end());
        r.frameUsMedian = sorted[sorted.size() / 2];
        r.frameUsP99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    r.steadyFrames = steadyFrames;
    r.heapAllocationsPerFrame =
        steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
    if (GameManager* gm = GameManager::instance) {
        AddEvents(r, gm->stats);
        r.runsStarted = gm->runsStarted;
        r.runsEnded = gm->runsEnded;
        r.revives = gm->revives;
        r.finalState = GameStateName(gm->state);
        r.creditsAwarded = gm->creditsAwarded;
        r.coinsBanked = gm->coinsBanked;
        r.reviveCoinsPaid = gm->reviveCoinsPaid;
        r.creditsBalance = GameManager::TotalCredits();
        r.coinsCollected = gm->stats.coinsCollected;
        for (int k = 0; k < gm->stats.kindCount; ++k)
            if (const char* kind = gm->stats.collectedByKind[static_cast<size_t>(k)].kind)
                r.powerupsCollected[kind] = gm->stats.collectedByKind[static_cast<size_t>(k)].count;
        r.patternsLaid = gm->stats.patterns.patternsLaid;
        for (size_t i = 0; i < SessionStats::kCameraPoseNames.size(); ++i)
            r.cameraPoses[SessionStats::kCameraPoseNames[i]] = gm->stats.cameraPoses[i];
    }
    if (PlayerControl* p = PlayerControl::instance) {
        r.crashes = p->crashes;
        r.helmetSaves = p->helmetSaves;
    }
    r.maxDistance = pilot.maxDistance();
    r.difficultyMax = difficultyMax;
    if (LevelManager* lm = LevelManager::instance)
        r.blocksGenerated = static_cast<uint64_t>(lm->blocksGenerated);
    for (int k = 0; k < kObjectTypeCount; ++k) {
        PoolLedger::Counts c = ledger.Count(static_cast<ObjectType>(k));
        r.poolObjectsOut[ObjectTypeName(static_cast<ObjectType>(k))] = c.out;
        r.poolObjectsLost += c.lost;
        r.poolObjectsTotal[ObjectTypeName(static_cast<ObjectType>(k))] = c.total;
        r.poolObjectsMinIn[ObjectTypeName(static_cast<ObjectType>(k))] = poolMinIn[static_cast<size_t>(k)];
    }
    for (int s = 0; s < 6; ++s)
        if (pilot.statesSeen() & (1u << s))
            r.statesVisited.push_back(GameStateName(static_cast<GameState>(s)));
    for (const auto& [name, count] : Audio::PlayCounts())
        r.soundsPlayed[name] = count;
    r.musicNow = std::string(Audio::MusicNow());
    session.reset();

    if (o.report == "json")
        r.WriteJson(out);
    else if (o.report == "text" || o.report.empty())
        r.WriteText(out);
    return 0;
}

int RunMain(int argc, const char* const* argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, &error)) {
        std::cerr << error << "\n";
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
    std::unique_ptr<GameSession> session = GameSession::Create(o, true, &error);
    if (!session) {
        std::cerr << error << "\n";
        return 1;
    }
    int rc = RunWindowed(o, *session);
    if (rc != kNoWindow) return rc;
    session.reset();
    std::cerr << "bexo: no window could be opened; running the headless demo instead\n";
    o.headless = true;
    o.autoplay = true;
    Debug::SetQuiet(true);
    return RunHeadless(o, std::cout);
}

}  // namespace bexo
