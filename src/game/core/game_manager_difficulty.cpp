// The difficulty schedule: every 10 s of play the difficulty may climb a stage; the same tick decides
// when the boss phase begins.
#include <algorithm>
#include <climits>

#include "engine/storage/settings_store.h"
#include "game/core/game_manager.h"
#include "game/enemies/villain_manager.h"
#include "game/track/difficulty_data.h"
#include "game/track/level_manager.h"
#include "game/ui/hud.h"

namespace bexo {

// Turns the saved outfit name into playerID, the base that the difficulty stages are added to. A
// name outside the list, or none, gives 0. Run it after any change of outfit, or the base and the
// uses-left key stay with the old one.
void GameManager::RefreshPlayerID() {
    std::string name = PlayerPrefs::GetString("ActiveBexoName", "");
    static const char* const kOutfits[] = {"",
                                           "BlueBexoSkate",
                                           "PurpleBexoSkate",
                                           "RedBexoCraft",
                                           "BlueBexoCraft",
                                           "PurpleBexoCraft",
                                           "SpecialBexoCraft"};
    playerID = 0;
    for (int i = 1; i < 7; ++i)
        if (name == kOutfits[i]) playerID = i;
    if (name.empty()) {
        usesLeftKey.clear();
    } else if (usesLeftKey.size() != name.size() + 10 || usesLeftKey.compare(0, name.size(), name) != 0) {
        // Built again only when the name has changed. The suffix is 10 characters, so
        // "RedBexoCraft" (12) needs a key of 22 that starts with the name; a key that fits both
        // tests is kept.
        usesLeftKey = name + "_Uses_Left";
        PlayerPrefs::Declare(usesLeftKey);
    }
}

// Uses playerID as last refreshed and does not fire OnDifficultyChanged, so listeners are not told
// of the drop.
void GameManager::ResetDifficulty() {
    playTime = 0.0f;
    difficultyRating = 0;
    difficulty = playerID;
}

void GameManager::BuildDifficultyStages() {
    difficultyDurations.clear();
    if (!difficultyData) return;
    // The files' checks keep each step's duration small; the running total still stops at INT_MAX so a
    // table built some other way cannot overflow it.
    long long sum = 0;
    for (const Difficulty& d : difficultyData->difficulty) {
        // Durations of 30, 40 and 50 become stage ends of 30, 70 and 120. A negative duration
        // counts as 0, so the ends never go down.
        sum = std::min<long long>(sum + std::max(d.durationOfDifficulty, 0), INT_MAX);
        difficultyDurations.push_back(static_cast<int>(sum));
    }
}

void GameManager::StartDifficultySchedule() {
    BuildDifficultyStages();
    difficultyRoutine = StartCoroutine(DifficultyTicker());
}

// The ticker runs on through menus, pauses and boss fights, but a tick outside Playing adds no
// play time. Ticks are not lined up with the start of a run, so the first one may come at any
// point in its first 10 s.
Routine GameManager::DifficultyTicker() {
    for (;;) {
        if (state == GameState::Playing) ManageDifficulty();
        co_await WaitForSeconds(10.0f);
    }
}

void GameManager::ManageDifficulty() {
    playTime += 10.0f;
    int old = difficulty;
    for (size_t i = 0; i < difficultyDurations.size(); ++i) {
        // The first stage that ends after playTime wins. With ends of 30, 70 and 120, a playTime
        // of 30 is already in stage 1 and gives playerID + 1. Beyond the last end nothing matches
        // and the difficulty stays as it was.
        if (playTime < static_cast<float>(difficultyDurations[i])) {
            difficulty = playerID + static_cast<int>(i);
            if (currentLevelSection == 4 || currentLevelSection == 5 || currentLevelSection == 8 ||
                currentLevelSection == 9)
                PlayerPrefs::SetInt("ShowTutorial", 1);
            break;
        }
    }
    if (difficulty != old) OnDifficultyChanged();

    // The state is read again because an OnDifficultyChanged listener may have changed it just
    // above.
    if (!isRevived && state == GameState::Playing) {
        LevelManager* lm = levelManager.get();
        // No villain pending (-1) calls no boss.
        float villain = VillainManager::instance ? VillainManager::instance->CurrentVillainDistance() : 0.0f;
        // The boss needs both 100 units of distance and the villain's own distance: a villain at
        // 80 still waits for 100, one at 300 waits for 300.
        if (lm && lm->totalDistance >= 100.0f && lm->totalDistance >= villain && villain > 0.0f) {
            // Set before the event so listeners already see Boss. It also stops the ticker from
            // calling this method, so play time stands still and the boss is not called twice.
            state = GameState::Boss;
            OnBossCome();
            if (InfoPopup* p = infoPopup.get()) p->gameObject()->SetActive(false);
        }
    }
}

}  // namespace bexo
