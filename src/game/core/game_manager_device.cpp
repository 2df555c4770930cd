// What the session answers to the device rather than the run: the back key and window focus.
#include "engine/input/input.h"
#include "game/core/game_manager.h"
#include "game/store/date_time_manager.h"
#include "game/store/store_menu.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"

namespace bexo {

void GameManager::BackKey() {
    switch (state) {
        case GameState::Playing:
        case GameState::Boss:
            HideCountDown();
            PauseGame();
            return;
        case GameState::Paused:
            if (waitCountEnum && Time::timeScale() == 1.0f) {
                ShowPauseMenu();
            } else {
                HideCountDown();
                ResumeGame();
            }
            return;
        default:
            break;
    }
    MenuSystem* ms = menuSystem.get();
    if (!ms) return;
    if (ms->IsCurrent(restartMenu.get())) {
        if (RestartMenu* rm = RestartMenu::instance) rm->HomePressed();
    } else if (ms->IsCurrent(dailyBonusMenu.get())) {
        OnEnterStateMenus();
    } else if (StoreMenu* store = StoreMenu::instance; store && ms->IsCurrent(store)) {
        store->ExitStore();  // as the store's back button does
    } else if (ms->CurrentScreen() && !ms->IsCurrent(mainMenu.get())) {
        // The store, the missions and the settings: back to the screen they were opened from.
        ms->GoBack(0.5f);
        if (!ms->CurrentScreen()) ms->ShowScreen(mainMenu.get(), 0.5f);
    }
}

void GameManager::OnApplicationFocus(bool focused) {
    // Leaving the game counts as using it today, unless a run is just starting or just ended.
    if (!focused && state != GameState::AboutToPlay && state != GameState::Dead)
        DateTimeManager::SetLastDate();
    if (state == GameState::Boss) return;
    if (focused) {
        if (state == GameState::Paused) {
            Time::SetTimeScale(0.0f);
            if (waitCountEnum) ShowPauseMenu();
        } else {
            Time::SetTimeScale(cacheTimeScale);
        }
        return;
    }
    if (state == GameState::AboutToPlay || state == GameState::Dead) {
        Time::SetTimeScale(cacheTimeScale);
    } else if (state == GameState::InMenus || state == GameState::Playing || state == GameState::Paused) {
        cacheTimeScale = Time::timeScale();
        Time::SetTimeScale(0.0f);
        PauseGame();
    }
}

void GameManager::DeviceDuties() {
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1)) BackKey();
    if (int focus = World::current()->input.focusChange(); focus >= 0) OnApplicationFocus(focus == 1);
}

}  // namespace bexo
