/*
 * Writes a finished HeadlessReport in two forms: one line of JSON for programs and a short summary
 * for people. Both only read the fields, so either can be called at any time after the report is
 * filled. The JSON rounds its times and distances and lists maps whole, while the text sums or
 * shortens some of them. A new JSON field for the boss fights belongs in WriteBossJson, which adds
 * to the object WriteJson is building.
 */
#include "app/report.h"

#include <cmath>
#include <ostream>

#include <nlohmann/json.hpp>

namespace bexo {

void HeadlessReport::WriteJson(std::ostream& out) const {
    // The ordered kind keeps keys in the order they are added; the plain json type would sort them
    // by name. The order of the lines below is therefore the order of the output.
    nlohmann::ordered_json j;
    j["frames"] = frames;
    // Rounds to three decimals: 12.34567 becomes 12345.67, then 12346, then 12.346.
    j["simulated_seconds"] = std::round(simulatedSeconds * 1000.0) / 1000.0;
    j["wall_seconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    j["frame_us_median"] = std::round(frameUsMedian * 100.0) / 100.0;
    j["frame_us_p99"] = std::round(frameUsP99 * 100.0) / 100.0;
    // Left unrounded so that a rare allocation still shows: one in 3600 steady frames is about
    // 0.00028, which three decimals would turn into 0.
    j["heap_allocations_per_frame"] = heapAllocationsPerFrame;
    j["steady_frames"] = steadyFrames;
    j["events"] = events;
    j["runs_started"] = runsStarted;
    j["runs_ended"] = runsEnded;
    j["revives"] = revives;
    j["max_distance"] = std::round(maxDistance * 100.0) / 100.0;
    j["states_visited"] = statesVisited;
    j["final_state"] = finalState;
    j["sounds_played"] = soundsPlayed;
    j["music_now"] = musicNow;
    j["difficulty_max"] = difficultyMax;
    j["patterns_laid"] = patternsLaid;
    j["blocks_generated"] = blocksGenerated;
    j["pool_objects_out"] = poolObjectsOut;
    j["pool_objects_total"] = poolObjectsTotal;
    j["pool_objects_lost"] = poolObjectsLost;
    j["pool_objects_min_in"] = poolObjectsMinIn;
    j["coins_collected"] = coinsCollected;
    j["credits_awarded"] = creditsAwarded;
    j["coins_banked"] = coinsBanked;
    j["revive_coins_paid"] = reviveCoinsPaid;
    j["credits_balance"] = creditsBalance;
    j["powerups_collected"] = powerupsCollected;
    j["boosts_used"] = boostsUsed;
    j["companion_seconds"] = companionSeconds;
    j["crashes"] = crashes;
    j["helmet_saves"] = helmetSaves;
    j["camera_poses"] = cameraPoses;
    j["cars_wrecked"] = carsWrecked;
    j["villains_exploded"] = villainsExploded;
    // Called at this point so that the boss fields land between the wrecks and the missions.
    WriteBossJson(j);
    j["missions_completed"] = missionsCompleted;
    j["mission_now"] = missionNow;
    j["store_rentals"] = storeRentals;
    j["shop_purchases"] = shopPurchases;
    j["coins_spent_in_store"] = coinsSpentInStore;
    j["screens_shown"] = screensShown;
    // An indent of -1 puts the whole object on one line. The replace handler swaps invalid UTF-8
    // for the replacement character, where the default handler would throw and lose the report.
    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// Adds its keys to `j` and leaves those already there alone.
void HeadlessReport::WriteBossJson(nlohmann::ordered_json& j) const {
    j["bosses_met"] = bossesMet;
    j["bosses_defeated"] = bossesDefeated;
    j["missiles_fired"] = missilesFired;
    j["missile_hits"] = missileHits;
    j["boss_seconds"] = std::round(bossSeconds * 1000.0) / 1000.0;
    // The -1 that means "none pending" comes through the rounding unchanged.
    j["villain_distance_next"] = std::round(villainDistanceNext * 100.0) / 100.0;
}

void HeadlessReport::WriteText(std::ostream& out) const {
    out << "Valiant Bexo, headless demo\n";
    out << "  played " << simulatedSeconds << " s of game time in " << wallSeconds << " s (" << frames
        << " frames, "
        << "median frame " << frameUsMedian << " us; the autopilot took " << autopilotSeconds
        << " s of it)\n";
    // The cast drops the fraction, so a run of 1234.9 is shown as 1234 m.
    out << "  runs started " << runsStarted << ", ended " << runsEnded << ", revives " << revives
        << ", farthest run " << static_cast<int>(maxDistance) << " m\n";
    out << "  coins collected " << coinsCollected << ", credits awarded " << creditsAwarded << ", banked "
        << coinsBanked << ", paid for revives " << reviveCoinsPaid << ", spent in the store "
        << coinsSpentInStore << ", balance " << creditsBalance << "\n";
    // The text gives one total over all outfits; the count for each outfit is in the JSON only.
    int rentals = 0;
    for (const auto& [name, n] : storeRentals)
        rentals += n;
    out << "  store: " << rentals << " outfit rentals, " << shopPurchases << " shop purchases, "
        << coinsSpentInStore << " coins spent\n";
    out << "  missions met " << missionsCompleted << ", now: " << missionNow << "\n";
    out << "  crashes " << crashes << ", saved by the helmet " << helmetSaves << "\n";
    out << "  cars wrecked " << carsWrecked << ", raiders blown up " << villainsExploded << "\n";
    out << "  boosts used:";
    // The map is walked in key order, so the names come out alphabetically and not in the order
    // they were filled in.
    for (const auto& [name, n] : boostsUsed)
        out << " " << name << " " << n;
    out << ", Tiko rode " << static_cast<int>(companionSeconds) << " s\n";
    out << "  bosses met " << bossesMet << ", beaten " << bossesDefeated << ", missiles fired "
        << missilesFired << ", hits " << missileHits << ", " << static_cast<int>(bossSeconds)
        << " s in boss fights\n";
    out << "  heap allocations per steady frame: " << heapAllocationsPerFrame << "\n";
    out << "  final state: " << finalState << "\n";
}

}  // namespace bexo
