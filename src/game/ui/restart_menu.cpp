#include "game/ui/restart_menu.h"

#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"

namespace bexo {

RestartMenu* RestartMenu::instance = nullptr;

void RestartMenu::Awake() {
    MenuScreen::Awake();
    instance = this;
}

void RestartMenu::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RestartMenu::Show(float fade, TransitionDirection direction) {
    MenuScreen::Show(fade, direction);
    reviveOffered = true;
}

void RestartMenu::ReviveCoinsPressed() {
    if (!GameManager::instance) return;
    GameManager::instance->ReviveCoins();
    if (LevelManager::instance) LevelManager::instance->HasRevived();
}

void RestartMenu::RestartPressed() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    // The restart of a run: a fresh road, the hero protected for the countdown.
    gm->RestartGame();
    if (PlayerControl::instance) PlayerControl::instance->SetInitialInvincibility(true);
    gm->CountDownStart();
}

void RestartMenu::HomePressed() {
    if (GameManager::instance) GameManager::instance->RestartHome();
}

}  // namespace bexo
