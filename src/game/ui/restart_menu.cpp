#include "game/ui/restart_menu.h"

#include "engine/storage/settings_store.h"
#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/services/ads_manager.h"
#include "game/track/level_manager.h"

namespace bexo {

void RestartMenu::Awake() {
    MenuScreen::Awake();
    Claim(this);
}

void RestartMenu::OnDestroy() {
    Release(this);
}

void RestartMenu::Show(float fade, TransitionDirection) {
    banked_ = false;
    if (LevelManager* lm = LevelManager::instance) {
        int tutorial = PlayerPrefs::GetInt("ShowTutorial", 0);
        float d = lm->totalDistance;
        bool offer = (tutorial == 0 && d >= 250.0f) || (tutorial == 1 && d >= 50.0f);
        if (offer)
            window = Window::Offer;
        else
            ButtonCloseReviveWindow();
    }
    MenuScreen::Show(fade, TransitionDirection::Forward);
}

void RestartMenu::ButtonCloseReviveWindow() {
    Time::SetTimeScale(1.0f);
    window = Window::Crash;
    GameManager* gm = GameManager::instance;
    // A second press of the decline button must not bank the same coins twice.
    if (!gm || banked_) return;
    banked_ = true;
    if (LevelManager* lm = LevelManager::instance; lm && lm->totalDistance >= GameManager::RecordDistance())
        gm->targetDistance = GameManager::RecordDistance();
    gm->BankRunCredits(true);
    gm->ResetDifficulty();
    CancelInvoke(&RestartMenu::CarCheck);
    Invoke(&RestartMenu::CarCheck, 3.5f);  // 3.5 s into the summary, the game freezes behind it
}

void RestartMenu::CarCheck() {
    if (GameManager::instance) GameManager::instance->OnCarCheck();
}

bool RestartMenu::CanReviveWithCoins() const {
    const GameManager* gm = GameManager::instance;
    return gm && window != Window::Crash &&
           static_cast<int64_t>(GameManager::TotalCredits()) + gm->creditsThisRace >=
               ReviveCoinCost::Amount();
}

void RestartMenu::ReviveCoinsPressed() {
    GameManager* gm = GameManager::instance;
    if (!gm || !CanReviveWithCoins()) return;
    gm->DeductReviveCost(ReviveCoinCost::Amount());
    if (ReviveCoinCost* cost = ReviveCoinCost::instance) cost->IncreaseAmount();
    gm->ReviveCoins();
    if (LevelManager::instance) LevelManager::instance->HasRevived();
}

void RestartMenu::ReviveVideoPressed() {
    GameManager* gm = GameManager::instance;
    if (!gm || window == Window::Crash) return;
    gm->ShowUAD();
    gm->ReviveVideo();
    if (AdsManager* ads = AdsManager::instance) ads->ShowRewardedVideo("REVIVE");
}

void RestartMenu::RestartPressed() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (window != Window::Crash) ButtonCloseReviveWindow();
    CancelInvoke(&RestartMenu::CarCheck);
    // The restart of a run: a fresh road, the hero protected for the countdown, the price back at 500.
    gm->RestartGame();
    if (PlayerControl::instance) PlayerControl::instance->SetInitialInvincibility(true);
    if (ReviveCoinCost* cost = ReviveCoinCost::instance) cost->ResetAmount();
    gm->CountDownStart();
}

void RestartMenu::HomePressed() {
    if (window != Window::Crash) ButtonCloseReviveWindow();
    CancelInvoke(&RestartMenu::CarCheck);
    if (GameManager::instance) GameManager::instance->RestartHome();
}

}  // namespace bexo
