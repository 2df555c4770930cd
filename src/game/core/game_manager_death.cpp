// The end of a run and what follows it: crash, the revive offer, restart and the way home.
#include "engine/audio/audio_listener.h"
#include "engine/storage/settings_store.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/enemies/villain_manager.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/powerup_manager.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"
#include "game/ui/hud.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"

namespace bexo {

void GameManager::OnGameOver() {
    if (instance) instance->GameOver();
}

// The distance is compared and stored before GameOut runs, so it is still the crashed run's
// figure. A distance that only equals targetDistance writes nothing, and without a level manager
// the crash goes ahead with no record written.
void GameManager::GameOver() {
    PowerupManager::CancelAll();
    if (LevelManager* lm = levelManager.get(); lm && lm->totalDistance > targetDistance)
        PlayerPrefs::SetFloat("RecordDistance", lm->totalDistance);
    GameOut();
}

void GameManager::GameOut() {
    PowerupManager::CancelAll();
    if (InfoPopup* p = infoPopup.get()) p->ShowMessage("Oh No... ", 0.1f, 0.3f);
    isPowersActive = false;
    // Any value but zero makes OnStartGame3 choose a section for the next fresh run: 1 asks the
    // level manager for its starting section, while the -1 set by RestartGame gives section 10.
    justLaunch = 1;
    state = GameState::Dead;
    ++runsEnded;  // until a revive continues it
    if (HUD::instance) HUD::instance->Hide();
    SoundManager::PauseMusic(0.2f);
    // The restart screen waits one second after the crash. OnShowMainMenu cancels pending calls,
    // so going home within that second also drops this one.
    Invoke(&GameManager::OnEnterStateDeath, 1.0f);
    OnGameOut();
    HideCountDown();
    if (PlayerControl* p = player.get()) p->Reset();
    // Cleared again after the OnGameOut listeners and the hero's reset have run, so the flag is
    // false on return whatever they did with it.
    isPowersActive = false;
}

void GameManager::OnEnterStateDeath() {
    HideCountDown();
    MenuSystem* ms = menuSystem.get();
    // A restart screen that is already up is left alone, which keeps runsReported at one count per
    // showing.
    if (!ms || ms->IsCurrent(restartMenu.get())) return;
    ms->ShowScreen(restartMenu.get(), 0.0f);
    ++runsReported;
}

void GameManager::ReviveCoins() {
    reviveNumber += 1;
}
void GameManager::ReviveVideo() {
    reviveNumber += 1;
}

void GameManager::ShowUAD() {
    SoundManager::PlaySfx("ButtonPress");
    OnAdReviveButtonPress();
}

void GameManager::HasRevived() {
    if (MenuSystem* ms = menuSystem.get(); ms && ms->IsCurrent(mainMenu.get())) return;
    // Set before the start chain begins: its later steps read the flag to keep the distance, the
    // section and the run's coins. OnStartGameReady clears it about 3 s later.
    isRevived = true;
    isPowersActive = false;
    OnStartGamePressed();
    // The chain leaves a revived run in AboutToPlay, reached after 1 s. This countdown, started in
    // the same frame, puts it back into play at 4 s, so both calls are needed.
    CountDownStart();
    if (HUD::instance) HUD::instance->Show();
    PlayerPrefs::SetInt("PlayerReviveCount", PlayerPrefs::GetInt("PlayerReviveCount", 0) + 1);
    if (VillainManager::instance) VillainManager::instance->BexoDefeated();
    ++revives;
    // Takes back the count GameOut made, since the run goes on.
    --runsEnded;
}

void GameManager::RestartGame() {
    if (LevelManager* lm = levelManager.get()) lm->Reset();
    // Tells OnStartGame3 to begin at section 10 instead of asking the level manager for a starting
    // section.
    justLaunch = -1;
    Time::SetTimeScale(1.0f);
    reviveNumber = 0;
    // A new run starts on the open road: the boss phase of the last pause belongs to the run that ended.
    stateBeforePause = GameState::Playing;
    ClearFriendsThisRace();
    ValidateActiveOutfit();  // a rental whose last use was the run that ended gives way to the default
    // Comes after the outfit check because it refreshes playerID and the uses-left key, which must
    // belong to the outfit that is really worn.
    OnStartGamePressed();
    if (BoostControl* b = boostControl.get()) {
        b->ShowBoosts();
        Invoke(&GameManager::HideBoosts, 3.5f);
    }
    if (ReviveCoinCost* cost = ReviveCoinCost::instance) cost->ResetAmount();
    if (VillainManager* v = VillainManager::instance) {
        v->BexoDefeated();
        // The revive path leaves this distance alone; a restart puts it back as well.
        v->ResetCurrentVillainDistance();
    }
}

void GameManager::HideBoosts() {
    if (BoostControl* b = boostControl.get()) b->HideBoosts();
}

void GameManager::RestartHome() {
    Time::SetTimeScale(1.0f);
    // OnShowMainMenu does not touch the revive count, so it is cleared here before going on.
    reviveNumber = 0;
    ResetDifficulty();
    OnShowMainMenu();
}

void GameManager::OnShowMainMenu() {
    if (PlayerPrefs::GetInt("Sound", 1) == 1) AudioListener::pause = false;
    isRevived = false;
    stateBeforePause = GameState::Playing;
    if (PlayerControl* p = player.get()) p->Reset();
    if (IntroVillains::instance) IntroVillains::instance->HideVillain();
    state = GameState::InMenus;
    if (LevelManager* lm = levelManager.get()) lm->Reset();
    ResetDifficulty();
    // Lasts until OnEnterStateMenus, one second later, switches it off.
    if (PlayerControl* p = player.get()) p->SetInitialInvincibility(true);
    Time::SetTimeScale(1.0f);
    if (MenuSystem* ms = menuSystem.get()) {
        ms->ExitAll(0.5f);
        ms->HideScreen(pauseMenu.get(), 0.0f, MenuScreen::TransitionDirection::Back);
    }
    if (HUD::instance) HUD::instance->Hide();
    CancelInvoke();  // a start chain in progress stops here
    // Must follow CancelInvoke, which would otherwise drop this call too and leave the game
    // without a home screen.
    Invoke(&GameManager::OnEnterStateMenus, 1.0f);
    HideCountDown();
    if (InfoPopup* p = infoPopup.get()) {
        p->HideCountdown();
        p->ShowCountdown("", 0.01f, 0.0f);
    }
}

void GameManager::GamePauseHome() {
    // Counted here because leaving from the pause screen does not pass through GameOut.
    ++runsEnded;
    isRevived = false;
    justLaunch = 1;
    isPowersActive = false;
    BankRunCredits(false);
    creditsThisRace = 0;  // banked: nothing later in this run's life may bank them again
    PowerupManager::CancelAll();
    if (PlayerControl* p = player.get()) p->Reset();
    if (LevelManager* lm = levelManager.get()) lm->Reset();
}

void GameManager::BossDied() {
    OnBossDie();
    SoundManager::PlayMusic("GameLoop");
    // Moves on to the next territory and wraps at the end: with three, 0, 1, 2 is followed by 0.
    // The empty check also keeps the remainder from dividing by zero.
    if (LevelManager* lm = levelManager.get(); lm && !lm->bossTerritories.empty())
        lm->selectedBossTerritory =
            (lm->selectedBossTerritory + 1) % static_cast<int>(lm->bossTerritories.size());
}

}  // namespace bexo
