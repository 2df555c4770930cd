// What a headless run measured, printed as one JSON object or as a readable summary.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace bexo {

struct HeadlessReport {
    uint64_t frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    double autopilotSeconds = 0;  // the part of wallSeconds the autopilot spent looking and planning (text
                                  // report only: a wall-clock figure, unlike the JSON's counts)
    double frameUsMedian = 0;
    double frameUsP99 = 0;
    double heapAllocationsPerFrame = 0;
    uint64_t steadyFrames = 0;
    std::map<std::string, uint64_t> events;
    int runsStarted = 0;
    int runsEnded = 0;
    int revives = 0;
    double maxDistance = 0;
    std::vector<std::string> statesVisited;
    std::string finalState;
    std::map<std::string, uint64_t> soundsPlayed;
    std::string musicNow;
    int difficultyMax = 0;
    uint64_t patternsLaid = 0;
    uint64_t blocksGenerated = 0;
    std::map<std::string, int> poolObjectsOut;
    std::map<std::string, int> poolObjectsTotal;
    int poolObjectsLost = 0;
    std::map<std::string, int> poolObjectsMinIn;  // how close each pool came to running dry
    int64_t coinsCollected = 0;
    int64_t creditsAwarded = 0;
    int64_t coinsBanked = 0;
    int64_t reviveCoinsPaid = 0;
    int64_t creditsBalance = 0;
    std::map<std::string, int> powerupsCollected;
    std::map<std::string, int> boostsUsed;  // "helmet", "headstart", "tiko" -> runs the hero used it in
    double companionSeconds = 0;            // seconds Tiko rode beside the hero
    int64_t crashes = 0;
    int64_t helmetSaves = 0;
    std::map<std::string, int> cameraPoses;  // times the camera took up each pose
    int64_t carsWrecked = 0;                 // traffic cars blown up, whatever hit them
    int64_t villainsExploded = 0;            // roaming raiders blown up
    // The boss fights.
    int bossesMet = 0;
    int bossesDefeated = 0;
    int missilesFired = 0;
    int missileHits = 0;
    double bossSeconds = 0;           // game seconds in the Boss state
    double villainDistanceNext = -1;  // run distance of the next villain at the end; -1 for none pending
    int missionsCompleted = 0;        // missions met, as the missions file records them
    std::string missionNow;           // the current mission's description
    std::map<std::string, int> storeRentals;  // outfit -> rents, with coins or by video
    int shopPurchases = 0;
    int64_t coinsSpentInStore = 0;
    std::map<std::string, int> screensShown;  // screen -> times shown

    void WriteJson(std::ostream& out) const;
    /// The boss fights' fields of the JSON object.
    void WriteBossJson(nlohmann::ordered_json& j) const;
    void WriteText(std::ostream& out) const;
};

}  // namespace bexo
