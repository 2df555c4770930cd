// The counters of one session: coins and pickups collected, obstacle patterns laid, crashes, how often
// each of the game's events fired, the store's sales and the screens shown. GameManager owns one, so a second
// world starts again from zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace bexo {

/// What the obstacle patterns did.
struct PatternStats {
    int patternsLaid = 0;
    int blocksLeftEmpty = 0;  // the chosen pattern was still out on another block
    int carsPlaced = 0;
    int markersLeftEmpty = 0;  // the pool had no free car of the marker's template
};

/// What the traffic and the roaming villains came to.
struct TrafficStats {
    int carsWrecked = 0;
    int villainsSpawned = 0;
    int villainsExploded = 0;
};

struct SessionStats {
    /// The game's events, in the order `eventsFired` counts them.
    enum GameEvent : int {
        kOnGameMenus,
        kOnAboutToPlay,
        kOnBossCall,
        kOnGamePlaying,
        kOnGameOut,
        kOnGamePaused,
        kOnGameResumed,
        kOnBossCome,
        kOnBossDie,
        kOnReset,
        kOnDifficultyChanged,
        kOnAdReviveButtonPress,
        kOnPowerActive,
        kOnCursorLocationChenge,
        kEventCount
    };
    static constexpr std::array<const char*, kEventCount> kEventNames = {
        "OnGameMenus",         "OnAboutToPlay",
        "OnBossCall",          "OnGamePlaying",
        "OnGameOut",           "OnGamePaused",
        "OnGameResumed",       "OnBossCome",
        "OnBossDie",           "OnReset",
        "OnDifficultyChanged", "OnAdReviveButtonPress",
        "OnPowerActive",       "OnCursorLocationChenge"};

    struct KindCount {
        const char* kind = nullptr;
        int count = 0;
    };
    static constexpr int kMaxKinds = 24;
    /// Every pickup kind the game has; they hold the first slots so that counting one never allocates.
    static constexpr std::array<const char*, 12> kKnownKinds = {
        "SpeedBoost",       "SlowMotion",      "Magnetize",      "BagOfCredits",
        "BonusCredits",     "TrafficClear",    "MissilePowerup", "GorillaMissilePowerup",
        "CheekyRobotPower", "GiantRobotSmash", "FreeAFriend",    "Fuel"};

    int64_t coinsCollected = 0;
    /// Pickups collected by kind: the known kinds first, then kinds met on the road, up to kMaxKinds.
    std::array<KindCount, kMaxKinds> collectedByKind = KnownKindsAtZero();
    int kindCount = static_cast<int>(kKnownKinds.size());
    PatternStats patterns;
    TrafficStats traffic;
    /// Run boosts the hero used, in BoostControl's order: helmet, head start, companion.
    std::array<int, 3> boostsUsed{};
    /// Seconds the companion rode beside the hero, by magnet pickup or run boost.
    double companionSeconds = 0.0;
    std::array<uint64_t, kEventCount> eventsFired{};
    /// Times the camera took up each of its poses, in the order of kCameraPoseNames.
    static constexpr std::array<const char*, 4> kCameraPoseNames = {"menu", "play", "showing_boss", "dead"};
    std::array<int, kCameraPoseNames.size()> cameraPoses{};
    /// The boss fights: villains whose vehicle came onto the road, villains beaten, the hero's missiles
    /// launched and those that hit, and game seconds spent in the Boss state.
    int bossesMet = 0;
    int bossesDefeated = 0;
    int missilesFired = 0;
    int missileHits = 0;
    double bossSeconds = 0.0;

    /// The store: rentals of each outfit (coins or video), shop rows bought, and the coins both took.
    std::map<std::string, int, std::less<>> storeRentals;
    int shopPurchases = 0;
    int64_t coinsSpentInStore = 0;
    /// Times each screen was shown, by its object's name. A screen already counted costs no allocation.
    std::map<std::string, int, std::less<>> screensShown;

    void CountRental(std::string_view item) { ++Slot(storeRentals, item); }
    void CountScreen(std::string_view screen) { ++Slot(screensShown, screen); }

    /// Counts one pickup of `kind` (a string literal: the pointer is kept). `slot` caches the kind's
    /// index for the caller; -1 until found. A kind beyond kMaxKinds is not counted.
    void CountPickup(const char* kind, int& slot);
    /// Pickups of that kind collected so far (0 for a kind never seen).
    int Collected(std::string_view kind) const;
    int CollectedTotal() const;

private:
    static int& Slot(std::map<std::string, int, std::less<>>& m, std::string_view key) {
        auto it = m.find(key);
        if (it == m.end()) it = m.emplace(std::string(key), 0).first;
        return it->second;
    }
    static constexpr std::array<KindCount, kMaxKinds> KnownKindsAtZero() {
        std::array<KindCount, kMaxKinds> a{};
        for (size_t i = 0; i < kKnownKinds.size(); ++i)
            a[i].kind = kKnownKinds[i];
        return a;
    }
};

}  // namespace bexo
