// The single session object: the game's state, the events every subsystem listens to, and the life of a
// run from the home screen through the start chain, pause, boss, crash, revive, restart and home.
//
// One class in eight source files, one per concern:
//   game_manager.cpp             wake, start, the frame and the record check
//   game_manager_flow.cpp        the start chain, pause and resume, the countdown, messages
//   game_manager_death.cpp       crash, the revive offer, restart and home
//   game_manager_rewards.cpp     credits, banking, records and friends rescued
//   game_manager_difficulty.cpp  the difficulty schedule and the boss check
//   game_manager_speedup.cpp     the giant robot's ride and the reset of protection before a boss
//   game_manager_pools.cpp       the pools: finding, taking and returning pooled objects
//   game_manager_device.cpp      the back key and window focus
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "game/core/game_state.h"
#include "game/core/pools.h"
#include "game/core/session_stats.h"

namespace bexo {

class PlayerControl;
class LevelManager;
class MenuSystem;
class MenuScreen;
class BoostControl;
class Animator;
class AudioSource;
class AudioClip;
class CanvasGroup;
class InfoPopup;
class Powerup;
namespace SimpleTween {
class TweenRef;
}
class DifficultyData;

class GameManager : public Component, public SceneSingleton<GameManager> {
public:
    // ---- events ------------------------------------------------------------------------------
    static StateHandler OnGameMenus;
    static StateHandler OnAboutToPlay;
    static StateHandler OnBossCall;
    static StateHandler OnGamePlaying;
    static StateHandler OnGameOut;
    static StateHandler OnGamePaused;
    static StateHandler OnGameResumed;
    static StateHandler OnBossCome;
    static StateHandler OnBossDie;
    static StateHandler OnReset;
    static StateHandler OnDifficultyChanged;
    static UIHandler OnAdReviveButtonPress;
    static PowerUpHandler OnPowerActive;
    static CurSorEvent OnCursorLocationChenge;

    // ---- state machine -------------------------------------------------------------------------
    GameState state = GameState::InMenus;
    GameState stateBeforePause = GameState::InMenus;
    bool isRevived = false;
    int justLaunch = 0;
    bool isPowersActive = false;
    bool willShowDaySelection = false;
    bool willShowDailyBonusMenu = true;
    RoutineHandle waitCountEnum, countVoice;
    int reviveNumber = 0;
    float targetDistance = 0.0f;
    bool brokenRecord = false;
    bool hasShownBanner = false;
    int recordCelebrations = 0;  // record banners started on the road
    int revives = 0;             // runs continued after a crash, since start-up
    int runsReported = 0;        // game-over screens shown, since start-up
    int runsStarted = 0;         // fresh runs and restarts that reached play
    int runsEnded = 0;           // runs that ended: crashes not revived, and home from the pause screen
    /// Coins, pickups, patterns, crashes and event firings of this session.
    SessionStats stats;
    static SessionStats* Stats() { return instance ? &instance->stats : nullptr; }

    // ---- run counters and rewards (game_manager_rewards.cpp) ----------------------------------------
    float creditMultiplier = 1.0f;
    int creditsThisRace = 0;
    int collectedVorkan = 0, dodgeCount = 0;
    // Magnet (companion) and speed-boost pickups used this run, counted by the powerups when they act; the
    // missions' "Tyko" and "Boost" checks read them.
    int collectedTiko = 0, collectedBoost = 0;
    int pelloRescuedThisRace = 0, niloRescuedThisRace = 0, zunaRescuedThisRace = 0;
    Ref<GameObject> celebration;
    Ref<Animator> animFriendRescued;
    RoutineHandle friendRescuedHide;
    // Books of the session, for the report: every credit awarded in runs, banked, and paid for revives.
    int64_t creditsAwarded = 0, coinsBanked = 0, reviveCoinsPaid = 0;
    int bankings = 0;  // times a run's coins went into the balance, zero or not

    static int TotalCredits();
    static void SetTotalCredits(int v);
    static int LifetimeCredits();
    static void SetLifetimeCredits(int v);
    static float RecordDistance();
    static void SetRecordDistanceValue(float d);
    static int TotalVillainKilled();
    static void SetTotalVillainKilled(int v);
    static int TotalFriendRescued();
    static void SetTotalFriendRescued(int v);
    int CreditsThisRace() const { return creditsThisRace; }
    static int DodgeCount() { return instance ? instance->dodgeCount : 0; }

    static void AwardCredits(int credit);
    static void SetCreditMultiplier(float m);
    static void FriendRescued(int friendIndex);
    void ResetThisRaceFriendCount();
    /// Pays the revive price `price`: from the balance when it covers it, otherwise the run's coins first.
    void DeductReviveCost(int price);
    void SetRecordDistance();
    /// Adds the run's coins to the balance (and, unless leaving from the pause screen, to the lifetime).
    void BankRunCredits(bool lifetimeToo);
    void StartRecordCelebration();
    void ReturnCelebration();

    // ---- difficulty ------------------------------------------------------------------------------
    int playerID = 0;
    // activeName + "_Uses_Left", kept with playerID; empty while no outfit is active, so no run counts down
    // a key of no outfit.
    std::string usesLeftKey;
    int difficulty = 0;
    int difficultyRating = 0;
    int difficulty_pattern = 0;
    int difficulty_pattern_two = 5;
    int currentLevelSection = 0;
    float playTime = 0.0f;
    std::vector<int> difficultyDurations;
    /// The difficulty table, shared with the obstacle patterns; its steps' durations make the stages.
    std::shared_ptr<DifficultyData> difficultyData;
    RoutineHandle difficultyRoutine;

    // ---- scene references ----------------------------------------------------------------------
    Ref<PlayerControl> player;
    Ref<LevelManager> levelManager;
    Ref<MenuSystem> menuSystem;
    Ref<BoostControl> boostControl;
    Ref<Animator> countDownAnim;
    Ref<GameObject> canvasGo;
    Ref<InfoPopup> infoPopup;
    Ref<CanvasGroup> screenFade;
    Ref<GameObject> newRecordCelebrationObject;
    Ref<Transform> difficultys;
    Ref<Transform> patterns;  // free obstacle patterns wait two levels below it
    std::string countDownVoice[4] = {"Count3", "Count2", "Count1", "CountGo"};
    Ref<MenuScreen> mainMenu, pauseMenu, restartMenu, storeMenu, dailyBonusMenu, daySelectionMenu;
    Ref<AudioSource> countDownSource;
    std::shared_ptr<AudioClip> countDownClips[4];  // the voice, resolved once when first started

    // ---- accessors -----------------------------------------------------------------------------
    static GameState State() { return instance ? instance->state : GameState::InMenus; }
    static GameState CurrentState() { return State(); }
    static void SetGameState(GameState s) {
        if (instance) instance->state = s;
    }
    static PlayerControl* Player();
    static class LevelManager* GetLevelManager();
    static MenuSystem* GetMenuSystem();
    static Transform* Difficultys();
    static Transform* Patterns() { return instance ? instance->patterns.get() : nullptr; }
    /// The difficulty number in force: the outfit's base plus the stages passed.
    static int GameDifficulty() { return instance ? instance->difficulty : 0; }
    static Transform* CanvasTransform();
    bool IsRevived() const { return isRevived; }
    /// The screen for "mainMenu", "pauseMenu", "restartMenu", "storeMenu", "daySelectionMenu",
    /// "dailyBonusMenu"; the main menu for any other name.
    MenuScreen* GetScreen(std::string_view name) const;

    // ---- pools (game_manager_pools.cpp) --------------------------------------------------------------
    Ref<Transform> poolRoot, obstaclesPool, powerupsPool, coinStraightPool, coinCurvePool, coinZigzagPool,
        coinBagPool, leftCoins, friendPool;
    void ResolvePools();
    Transform* PoolOf(ObjectType t) const;
    static Transform* Powerups();
    static Transform* LeftCoins();
    /// Coin kinds: the first object in the pool, or null.
    static GameObject* GetObject(ObjectType t);
    /// Obstacles, powerups and friends: the pooled copy named like the template, or null.
    static GameObject* GetObject(const GameObject* tpl, ObjectType t);
    static GameObject* FindOrMakeObject(Transform* container);
    static GameObject* FindOrMakeObject(const GameObject* tpl, Transform* container);
    static GameObject* FindOrMakeObjectOBSTACLE(const GameObject* tpl, Transform* container) {
        return FindOrMakeObject(tpl, container);
    }
    /// Back into the pool of its kind, keeping its local values.
    static void ResetObject(GameObject* obj, ObjectType t);

    // ---- lifecycle -------------------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    // ---- start chain and pause (game_manager_flow.cpp) ----------------------------------------------
    void OnEnterStateMenus();
    void OnStartGame1();
    void OnStartGame2();
    void OnStartGame3();
    void OnStartGame4();
    void OnStartGame5();
    void OnStartGameReady();
    void OnStartGamePressed();
    void HideMenuSystem();
    void HideMainMenu();
    void ReduceBexoUsesLeft();
    /// The store's carousel re-selects the saved outfit: one without uses left gives way to the default.
    void ValidateActiveOutfit();
    void CountDownStart();
    static void HideCountDown();
    void ShowPauseMenu();
    void PauseGame();
    void WaitGame();
    void ResumeGame();
    void ShowInfo(const std::string& msg);
    void ShowCountdown(const std::string& msg, float duration, float fadeTime);
    void ScreenFaderFadeOut(float time);
    void OnShowStorePressed();
    void ShowDailyBonusMenu();
    void ButtonShowDaySelection();
    void OnCarCheck();
    void BossCall();
    void PowerUpActive();
    void SetCursorLocation(Transform* t);
    void Reset();
    void ShowEnergySesMenu() {}
    void HideEnergySesMenu() {}

    // ---- crash, revive, restart, home (game_manager_death.cpp) ---------------------------------------
    static void OnGameOver();
    void GameOver();
    void GameOut();
    void OnEnterStateDeath();
    void ReviveCoins();
    void ReviveVideo();
    void ShowUAD();
    void HasRevived();
    void RestartGame();
    void RestartHome();
    void OnShowMainMenu();
    /// Ends the paused run where it stands: its coins banked (not to the lifetime) and cleared, the road
    /// reset. The state and the screens stay; the pause screen's home button goes on to OnShowMainMenu.
    void GamePauseHome();
    void BossDied();
    void HideBoosts();

    // ---- timed protection (game_manager_speedup.cpp) ---------------------------------------------------
    /// The giant robot's ride: the hero's speed multiplier up to boostAmount over fadeInTime, held for
    /// stayTime, back to 1 over fadeOutTime; 3 s later his invincibility and the power end and
    /// powerupInstance is reported complete. `tween` always names the stage running; it must belong to
    /// powerupInstance, and is written only while that powerup exists.
    void SpeedUp(SimpleTween::TweenRef& tween, float boostAmount, float fadeInTime, float fadeOutTime,
                 float stayTime, Powerup* powerupInstance);
    /// Ends every timed protection at once (the boss is coming): no invincibility, the normal look, no
    /// power active.
    void CallResetPowerup();
    Ref<Powerup> speedUpPowerup;  // the power whose ride ends in FinishSpeedUp
    void FinishSpeedUp();

    // ---- device duties (game_manager_device.cpp) ------------------------------------------------------
    float cacheTimeScale = 1.0f;
    void DeviceDuties();
    void BackKey();
    void OnApplicationFocus(bool focused);

    // ---- difficulty (game_manager_difficulty.cpp) --------------------------------------------------
    void StartDifficultySchedule();
    /// Cumulative stage ends from the table's step durations.
    void BuildDifficultyStages();
    void RefreshPlayerID();
    void ResetDifficulty();
    void ManageDifficulty();

private:
    template <int Event>
    void CountFired() {
        ++stats.eventsFired[static_cast<size_t>(Event)];
    }
    void CountCursorFired(Transform*) { CountFired<SessionStats::kOnCursorLocationChenge>(); }
    void CountEvents(bool subscribe);
    Routine CountDown();
    Routine FadeOut(CanvasGroup* f, float time);
    Routine CountDownVoice();
    Routine DifficultyTicker();
    void CheckRecord();
    void ClearFriendsThisRace() { ResetThisRaceFriendCount(); }
    Routine HideFriendRescuedLater();
};

}  // namespace bexo
