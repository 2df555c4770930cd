// The start chain of a run, pause and resume, the resume countdown, messages and the screen fader.
#include <climits>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/canvas_group.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/pickups/boost_control.h"
#include "game/player/player_control.h"
#include "game/store/select_item.h"
#include "game/store/shop_item.h"
#include "game/track/level_manager.h"
#include "game/ui/hud.h"
#include "game/ui/menu_system.h"

namespace bexo {

namespace {
HUD* Hud() {
    return HUD::instance;
}
// Sound counts as on when the setting has never been saved.
bool SoundOn() {
    return PlayerPrefs::GetInt("Sound", 1) == 1;
}
}  // namespace

void GameManager::OnEnterStateMenus() {
    // Must come before RefreshPlayerID: it may switch to another outfit, and the id and base
    // difficulty below have to match the one that remains.
    ValidateActiveOutfit();
    RefreshPlayerID();
    difficultyRating = 0;
    difficulty = playerID;
    Time::SetTimeScale(1.0f);
    OnGameMenus();
    ReturnCelebration();
    if (MenuSystem* ms = menuSystem.get()) {
        // The first visit shows the daily bonus, if that screen exists; the second shows the main
        // menu and sets willShowDaySelection, which sends later visits straight to the main menu.
        if (willShowDaySelection) {
            ms->ShowScreen(mainMenu.get(), 0.5f);
        } else if (willShowDailyBonusMenu && dailyBonusMenu) {
            ms->ShowScreen(dailyBonusMenu.get(), 0.5f);
            willShowDailyBonusMenu = false;
        } else {
            ms->ShowScreen(mainMenu.get(), 0.5f);
            willShowDaySelection = true;
        }
    }
    SoundManager::SetMusicVolume(1.0f);
    SoundManager::PlayMusic("IntroLoop");
    creditMultiplier = 1;
    state = GameState::InMenus;
    ScreenFaderFadeOut(1.0f);
    // Ends the protection that OnShowMainMenu gave for the way home.
    if (PlayerControl* p = player.get()) p->SetInitialInvincibility(false);
    if (HUD* h = Hud()) h->Hide();
}

void GameManager::ValidateActiveOutfit() {
    if (SelectItem* s = SelectItem::instance) s->SelectActiveBexo();
}

// Runs twice in a start, once at its beginning and once in OnStartGame4, and for revives too.
// Whatever is added here must therefore be harmless to repeat and must not clear the run's
// progress.
void GameManager::HideMenuSystem() {
    RefreshPlayerID();
    if (PlayerControl* p = player.get()) p->Reset();
    Time::SetTimeScale(1.0f);
    if (MenuSystem* ms = menuSystem.get()) ms->ExitAll(0.5f);
}

void GameManager::HideMainMenu() {
    if (MenuSystem* ms = menuSystem.get(); ms && mainMenu)
        ms->HideScreen(mainMenu.get(), 0.5f, MenuScreen::TransitionDirection::Forward);
}

void GameManager::OnStartGame1() {
    HideMenuSystem();
    ClearFriendsThisRace();
    Invoke(&GameManager::OnStartGame2, 1.5f);
}

void GameManager::OnStartGame2() {
    // Fires two seconds before a fresh run's state becomes Playing, so a listener must not expect
    // State() to say so yet.
    OnGamePlaying();
    if (HUD* h = Hud()) h->Show();
    Invoke(&GameManager::OnStartGame3, 1.0f);
}

void GameManager::OnStartGame3() {
    // A revived run keeps its section and distance. For a fresh run, justLaunch of 0 leaves the
    // section as it is, -1 gives 10, and any other value asks the level manager.
    if (!isRevived) {
        if (LevelManager* lm = levelManager.get()) {
            if (justLaunch != 0) lm->currentSection = justLaunch == -1 ? 10 : lm->StartCurrentSection();
            lm->totalDistance = 0.0f;
        }
    }
    state = GameState::AboutToPlay;
    OnAboutToPlay();
    Invoke(&GameManager::OnStartGame4, 1.0f);
}

void GameManager::OnStartGame4() {
    HideMenuSystem();
    // A revived run stays in AboutToPlay here; CountDown gives it its state when the count ends.
    if (!isRevived) {
        state = GameState::Playing;
        if (PlayerControl* p = player.get()) p->gameObject()->SetActive(true);
        // The store's items take effect as play begins (the coin multiplier, the active skin). Done in the
        // frame play begins, not in the steady frames after it, since a skin may change the hero's model.
        creditMultiplier = 1;
        ShopItem::GameStartedAll();
    }
    Invoke(&GameManager::OnStartGame5, 0.5f);
}

void GameManager::OnStartGame5() {
    brokenRecord = false;
    hasShownBanner = false;
    collectedVorkan = collectedTiko = collectedBoost = dodgeCount = 0;
    // With a targetDistance of zero there is nothing to beat, so the record is marked as broken
    // from the start.
    if (targetDistance == 0.0f) brokenRecord = true;
    if (!isRevived) {
        // Counted half a second into play, together with the outfit's use below, so a start chain
        // stopped before this step costs neither.
        ++runsStarted;
        creditsThisRace = 0;
        ReduceBexoUsesLeft();
        PlayerPrefs::SetInt("ThisRaceGorillaCount", 0);
        PlayerPrefs::SetInt("DeadSkarnCountThisRace", 0);
        if (HUD* h = Hud()) h->ShowFast();
    }
    Invoke(&GameManager::OnStartGameReady, 0.5f);
}

void GameManager::OnStartGameReady() {
    if (InfoPopup* p = infoPopup.get()) p->gameObject()->SetActive(true);
    Time::SetTimeScale(1.0f);
    // Cleared in the last step because the three steps before this one read it. From here
    // ManageDifficulty may call a boss again.
    isRevived = false;
    SoundManager::SetMusicVolume(1.0f);
    SoundManager::PlayMusic("GameLoop");
}

// Relies on RefreshPlayerID having set the key, which HideMenuSystem does earlier in the chain. A
// key with no saved count starts from 0 and becomes -1.
void GameManager::ReduceBexoUsesLeft() {
    if (usesLeftKey.empty()) return;  // no outfit is active: there is no rental to count down
    // The default outfit's count runs down without end; it stops at the smallest number rather than wrap.
    const int uses = PlayerPrefs::GetInt(usesLeftKey, 0);
    PlayerPrefs::SetInt(usesLeftKey, uses == INT_MIN ? uses : uses - 1);
}

// The short way in, for restart and revive: it enters the chain at OnStartGame2 at once, so play
// is ready after 3 s. The info popup stays off until then.
void GameManager::OnStartGamePressed() {
    if (InfoPopup* p = infoPopup.get()) p->gameObject()->SetActive(false);
    Debug::Log("Info: OnStartGamePressed");
    HideMenuSystem();
    Time::SetTimeScale(1.0f);
    OnStartGame2();
}

// ---- resume countdown ---------------------------------------------------------------------------

void GameManager::CountDownStart() {
    if (SoundOn()) AudioListener::pause = false;
    if (MenuSystem* ms = menuSystem.get()) ms->ExitAll(0.5f);
    if (HUD* h = Hud()) h->Hide();
    Time::SetTimeScale(1.0f);
    // The hero is protected through the count and for 3.5 s after it; CountDown takes this off
    // again.
    if (PlayerControl* p = player.get()) p->SetInitialInvincibility(true);
    // A countdown still running is stopped first, or two of them would both write the state and
    // end the protection at different times.
    StopCoroutine(waitCountEnum);
    waitCountEnum = StartCoroutine(CountDown());
}

Routine GameManager::CountDown() {
    if (Animator* a = countDownAnim.get()) {
        a->gameObject()->SetActive(true);
        a->ResetTrigger("COME");
        a->SetTrigger("COME");
    }
    StopCoroutine(countVoice);
    countVoice = StartCoroutine(CountDownVoice());
    // Matches the voice, whose four clips start at 1, 2, 3 and 4 s, so play returns as the last
    // one begins.
    co_await WaitForSeconds(4.0f);
    if (Animator* a = countDownAnim.get()) a->gameObject()->SetActive(false);
    // The player may have gone home or crashed during the count; going on would put that ended run
    // back into play.
    if (state == GameState::InMenus || state == GameState::Dead) co_return;
    if (HUD* h = Hud()) h->ShowIfNot();
    // Returns to the phase that was interrupted, so a boss fight resumes as a boss fight. With any
    // other saved state the run goes to Playing, unless the main menu is up.
    if (stateBeforePause == GameState::Playing || stateBeforePause == GameState::Boss)
        state = stateBeforePause;
    else if (MenuSystem* ms = menuSystem.get(); !ms || !ms->IsCurrent(mainMenu.get()))
        state = GameState::Playing;
    // An empty handle tells BackKey and OnApplicationFocus that the count is over. The rest of
    // this routine runs on without it, so HideCountDown no longer stops it.
    waitCountEnum = {};
    co_await WaitForSeconds(0.5f);
    co_await WaitForSeconds(3.0f);
    // Comes 7.5 s after the countdown began: 4 s of count and 3.5 s of play under protection.
    if (PlayerControl* p = player.get()) p->SetInitialInvincibility(false);
    isPowersActive = false;
}

Routine GameManager::CountDownVoice() {
    co_await WaitForSeconds(1.0f);
    for (int i = 0; i < 4; ++i) {
        if (AudioSource* src = countDownSource.get()) {
            src->SetClip(countDownClips[i]);
            src->Play();
        }
        // No wait after the last clip, as nothing follows it.
        if (i < 3) co_await WaitForSeconds(1.0f);
    }
}

void GameManager::HideCountDown() {
    GameManager* gm = instance;
    if (!gm) return;
    // The countdown's handle stays set: only the routines stop.
    World::current()->routines.Stop(gm->waitCountEnum);
    gm->StopCoroutine(gm->countVoice);
    if (Animator* a = gm->countDownAnim.get(); a && a->gameObject()->activeSelf()) {
        a->Play("Base Layer.New State");
        a->gameObject()->SetActive(false);
    }
    if (gm->animFriendRescued) {
        // The pending hide is replaced, not added to, so the delay starts afresh from this call
        // and one hide remains.
        gm->StopCoroutine(gm->friendRescuedHide);
        gm->friendRescuedHide = gm->StartCoroutine(gm->HideFriendRescuedLater());
    }
}

// ---- pause --------------------------------------------------------------------------------------

void GameManager::ShowPauseMenu() {
    // Saved before it is overwritten, since CountDown reads it to know which phase to return to.
    stateBeforePause = state;
    state = GameState::Paused;
    SoundManager::PlaySfx("Pause");
    SoundManager::PauseMusic(0.0f);
    if (MenuSystem* ms = menuSystem.get()) ms->ShowScreen(pauseMenu.get(), 0.0f);
    OnGamePaused();
    Time::SetTimeScale(0.0f);
}

void GameManager::PauseGame() {
    if (!SoundOn()) AudioListener::pause = true;
    HideCountDown();
    // Fires in any state, even when no pause follows. In Playing and Boss, ShowPauseMenu fires it
    // again, so listeners must bear hearing it twice for one pause.
    OnGamePaused();
    if (state == GameState::Boss) {
        ShowPauseMenu();
    } else if (state == GameState::Playing) {
        if (BoostControl* b = boostControl.get()) b->ShowBoosts();
        ShowPauseMenu();
    }
}

// Freezes the run without the pause screen or its sounds. Outside Playing and Boss the clock and
// the state are left alone, and only the countdown and the event are dealt with.
void GameManager::WaitGame() {
    HideCountDown();
    OnGamePaused();
    if (state == GameState::Boss || state == GameState::Playing) {
        Time::SetTimeScale(0.0f);
        stateBeforePause = state;
        state = GameState::Paused;
    }
}

// The clock starts again at once, but the state stays Paused until CountDown restores it 4 s
// later. Code that needs the run to be really in play must look at the state, not at the time
// scale.
void GameManager::ResumeGame() {
    if (SoundOn()) AudioListener::pause = false;
    OnGameResumed();
    Time::SetTimeScale(1.0f);
    SoundManager::UnpauseMusic();
    SoundManager::PlaySfx("ButtonPress");
    if (MenuSystem* ms = menuSystem.get())
        ms->HideScreen(pauseMenu.get(), 0.0f, MenuScreen::TransitionDirection::Back);
    CountDownStart();
    if (BoostControl* b = boostControl.get()) b->HideBoosts();
    // Must follow CountDownStart, which hides the HUD.
    if (HUD* h = Hud()) h->Show();
}

// ---- messages, fader, other screens ------------------------------------------------------------------

void GameManager::ShowInfo(const std::string& msg) {
    if (InfoPopup* p = infoPopup.get()) {
        // The popup is switched off when a run starts and when a boss comes, so it has to be
        // active before it can show a message.
        p->gameObject()->SetActive(true);
        p->ShowMessage(msg, 2.0f, 0.3f);
    }
}

void GameManager::ShowCountdown(const std::string& msg, float duration, float fadeTime) {
    if (InfoPopup* p = infoPopup.get()) {
        p->gameObject()->SetActive(true);
        p->ShowCountdown(msg, duration, fadeTime);
    }
}

void GameManager::ScreenFaderFadeOut(float time) {
    CanvasGroup* f = screenFade.get();
    // FadeOut switches the fader off when it is done, so later calls do nothing until something
    // turns it on again.
    if (!f || !f->gameObject()->activeSelf()) return;
    StartCoroutine(FadeOut(f, time));
}

Routine GameManager::FadeOut(CanvasGroup* f, float time) {
    // The reference is tested after each wait, because the fader may be destroyed while the fade
    // is running; the plain pointer could not show that.
    Ref<CanvasGroup> fader = f;
    float from = f->alpha;
    for (float t = 0.0f; t < time; t += Time::deltaTime()) {
        if (!fader) co_return;
        // Starts from the present alpha, not from 1, so a half-faded screen does not jump. From 1
        // over 1 s, the alpha at 0.25 s is 0.75. A time of zero skips the loop, so there is no
        // division by zero.
        fader->alpha = Mathf::Lerp(from, 0.0f, t / time);
        co_await NextFrame();
    }
    if (!fader) co_return;
    fader->alpha = 0.0f;
    fader->gameObject()->SetActive(false);
}

void GameManager::OnShowStorePressed() {
    if (PlayerControl* p = player.get()) p->Reset();
    SoundManager::PlaySfx("ButtonPress");
    if (MenuSystem* ms = menuSystem.get(); ms && storeMenu) {
        ms->ShowScreen(storeMenu.get(), 0.5f);
        if (Transform* items = storeMenu->transform()->Find("ShopItems"))
            items->gameObject()->SetActive(true);
    }
    OnGameMenus();
    ReturnCelebration();
    // Set after OnGameMenus has fired, so its listeners still see the state the store was opened
    // from.
    state = GameState::InMenus;
}

void GameManager::ShowDailyBonusMenu() {
    if (MenuSystem* ms = menuSystem.get()) ms->ShowScreen(dailyBonusMenu.get(), 0.0f);
    Debug::Log("ShowDailyBonusMenu");
}

void GameManager::ButtonShowDaySelection() {
    if (MenuSystem* ms = menuSystem.get()) ms->ShowScreen(daySelectionMenu.get(), 0.5f);
}

void GameManager::OnCarCheck() {
    // Stops the clock only while the restart screen is up; at any other moment the call has no
    // effect.
    if (MenuSystem* ms = menuSystem.get(); ms && ms->IsCurrent(restartMenu.get())) Time::SetTimeScale(0.0f);
}

}  // namespace bexo
