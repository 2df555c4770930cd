/*
 * Holds the session's static events and the manager that other code reaches the player, level,
 * screens and canvas through. Awake prepares settings keys, pools and the record distance; Start
 * looks up the screens and queues the entry into the menus. While enabled, the manager also
 * subscribes to its own events in order to count them. Each frame it sees to the device duties
 * and, during play, measures the run against the record.
 */
#include "game/core/game_manager.h"

#include <iterator>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/canvas_group.h"
#include "game/audio/sound_manager.h"
#include "game/player/player_control.h"
#include "game/store/date_time_manager.h"
#include "game/track/level_manager.h"
#include "game/ui/hud.h"
#include "game/ui/menu_system.h"

namespace bexo {

StateHandler GameManager::OnGameMenus;
StateHandler GameManager::OnAboutToPlay;
StateHandler GameManager::OnBossCall;
StateHandler GameManager::OnGamePlaying;
StateHandler GameManager::OnGameOut;
StateHandler GameManager::OnGamePaused;
StateHandler GameManager::OnGameResumed;
StateHandler GameManager::OnBossCome;
StateHandler GameManager::OnBossDie;
StateHandler GameManager::OnReset;
StateHandler GameManager::OnDifficultyChanged;
UIHandler GameManager::OnAdReviveButtonPress;
PowerUpHandler GameManager::OnPowerActive;
CurSorEvent GameManager::OnCursorLocationChenge;

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::InMenus:
            return "InMenus";
        case GameState::AboutToPlay:
            return "AboutToPlay";
        case GameState::Playing:
            return "Playing";
        case GameState::Paused:
            return "Paused";
        case GameState::Boss:
            return "Boss";
        case GameState::Dead:
            return "Dead";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new state lacks its name.
    return "?";
}

// Like the getters below, returns null both when there is no manager and when its reference is
// empty, so callers have to check.
PlayerControl* GameManager::Player() {
    return instance ? instance->player.get() : nullptr;
}
LevelManager* GameManager::GetLevelManager() {
    return instance ? instance->levelManager.get() : nullptr;
}
MenuSystem* GameManager::GetMenuSystem() {
    return instance ? instance->menuSystem.get() : nullptr;
}
Transform* GameManager::Difficultys() {
    return instance ? instance->difficultys.get() : nullptr;
}
Transform* GameManager::CanvasTransform() {
    GameObject* c = instance ? instance->canvasGo.get() : nullptr;
    return c ? c->transform() : nullptr;
}

// Any name not listed, a misspelt one included, gives the main menu.
MenuScreen* GameManager::GetScreen(std::string_view name) const {
    if (name == "pauseMenu") return pauseMenu.get();
    if (name == "restartMenu") return restartMenu.get();
    if (name == "storeMenu") return storeMenu.get();
    if (name == "daySelectionMenu") return daySelectionMenu.get();
    if (name == "dailyBonusMenu") return dailyBonusMenu.get();
    return mainMenu.get();
}

void GameManager::Awake() {
    Claim(this);
    // Keys first written in the middle of a run get their room now, so play never allocates for them.
    for (const char* key :
         {"RecordDistance", "ThisRaceGorillaCount", "DeadSkarnCountThisRace", "TotalCredits",
          "LifetimeCredits", "PlayerReviveCount", "ShowTutorial", "WillTap"})
        PlayerPrefs::Declare(key);
    ResolvePools();
    willShowDaySelection = false;
    difficulty_pattern = Random::Range(0, 4);
    difficulty_pattern_two = Random::Range(5, 7);
    difficultyRating = 0;
    difficulty = playerID;
    // The mark CheckRecord compares the run with; 0 when no record is stored yet.
    targetDistance = PlayerPrefs::GetFloat("RecordDistance", 0.0f);
}

// The session's events in the order SessionStats counts them; the cursor event, which carries a
// transform, is counted on its own.
namespace {
StateHandler* const kCountedEvents[] = {
    &GameManager::OnGameMenus,   &GameManager::OnAboutToPlay,       &GameManager::OnBossCall,
    &GameManager::OnGamePlaying, &GameManager::OnGameOut,           &GameManager::OnGamePaused,
    &GameManager::OnGameResumed, &GameManager::OnBossCome,          &GameManager::OnBossDie,
    &GameManager::OnReset,       &GameManager::OnDifficultyChanged, &GameManager::OnAdReviveButtonPress,
    &GameManager::OnPowerActive};
// The position in the table is the number an event is counted under, so the order must match
// SessionStats. This check catches a missing or extra entry at build time, but not two swapped
// ones.
static_assert(std::size(kCountedEvents) == SessionStats::kOnCursorLocationChenge);
}  // namespace

// Expands to one subscription per table entry. Every event gets its own CountFired<I>, because the
// index is fixed in the handler's type, and unsubscribing must name the same instantiation to find
// it.
void GameManager::CountEvents(bool subscribe) {
    [&]<size_t... I>(std::index_sequence<I...>) {
        if (subscribe)
            ((*kCountedEvents[I] += {this, &GameManager::CountFired<static_cast<int>(I)>}), ...);
        else
            ((*kCountedEvents[I] -= {this, &GameManager::CountFired<static_cast<int>(I)>}), ...);
    }
    (std::make_index_sequence<std::size(kCountedEvents)>{});
    if (subscribe)
        OnCursorLocationChenge += {this, &GameManager::CountCursorFired};
    else
        OnCursorLocationChenge -= {this, &GameManager::CountCursorFired};
}

void GameManager::OnEnable() {
    CountEvents(true);
}

void GameManager::OnDisable() {
    CountEvents(false);
}

void GameManager::OnDestroy() {
    Release(this);
}

void GameManager::Start() {
    // The five screens by name; the store is woken once so its parts initialise.
    if (MenuSystem* ms = menuSystem.get()) {
        mainMenu = ms->Find("MainMenu");
        pauseMenu = ms->Find("PauseMenu");
        restartMenu = ms->Find("RestartMenu");
        storeMenu = ms->Find("StoreMenu");
        dailyBonusMenu = ms->Find("DailyBonusGRP");
        daySelectionMenu = ms->Find("DaySelectionMenu");
    }
    if (CanvasGroup* f = screenFade.get()) f->alpha = 0.0f;
    if (MenuScreen* store = storeMenu.get()) {
        GameObject* go = store->gameObject();
        // The store itself is on while ShopItems is switched on and off, so both are active
        // together once before either is hidden.
        go->SetActive(true);
        if (Transform* items = go->transform()->Find("ShopItems")) {
            items->gameObject()->SetActive(true);
            items->gameObject()->SetActive(false);
        }
        go->SetActive(false);
    }
    for (int i = 0; i < 4; ++i)
        countDownClips[i] = Audio::FindClip(countDownVoice[i]);
    // One set of credits until something raises it.
    creditMultiplier = 1;
    // The day's bonus card comes up once a day at most: not when the game was already used today.
    if (DateTimeManager::LastUsedToday()) willShowDailyBonusMenu = false;
    StartDifficultySchedule();
    // A missing "Sound" key reads as 1, so sound is on by default; only a stored 0 pauses the
    // listener.
    AudioListener::pause = PlayerPrefs::GetInt("Sound", 1) == 0;
    // Queued rather than called, so the rest of Start comes first.
    Invoke(&GameManager::OnEnterStateMenus, 0.0f);
    if (PlayerControl* p = player.get()) p->BtnDriveInput();
}

void GameManager::Update() {
    DeviceDuties();
    if (state == GameState::Playing) CheckRecord();
}

// Compares the run with the record in two stages: a banner as the old record comes within the
// horizon, then the HUD's notice when it is passed. The flags brokenRecord and hasShownBanner keep
// each from repeating on every frame.
void GameManager::CheckRecord() {
    LevelManager* lm = levelManager.get();
    if (!lm) return;
    float d = lm->totalDistance;
    float t = targetDistance;
    if (d > t) {
        if (!brokenRecord) {
            if (HUD::instance) HUD::instance->OnNewRecord();
            brokenRecord = true;
        }
        // Outside the flag's check on purpose of order: the distance keeps growing after the first
        // notice, and each frame beyond the mark passes on the new value.
        SetRecordDistanceValue(d);
    } else if (!hasShownBanner && d >= t - lm->horizonDist) {
        int tutorial = PlayerPrefs::GetInt("ShowTutorial", 0);
        // With a record of 1000 and a horizon of 100 the banner is due from 900. The run must also
        // have reached 250, or 50 when "ShowTutorial" is 1: with that key at 0, a record of 200 is
        // passed before the banner can announce it.
        if ((tutorial == 0 && d >= 250.0f) || (tutorial == 1 && d >= 50.0f)) {
            hasShownBanner = true;
            StartRecordCelebration();
        }
    }
}

// This and the functions below only raise their event; the counters hear it along with the other
// subscribers while the manager is enabled.
void GameManager::Reset() {
    OnReset();
}
void GameManager::BossCall() {
    OnBossCall();
}
void GameManager::PowerUpActive() {
    OnPowerActive();
}
void GameManager::SetCursorLocation(Transform* t) {
    OnCursorLocationChenge(t);
}

}  // namespace bexo
