// The game-over screen: the revive offer after a crash that went far enough, or the summary of the run,
// which banks the run's coins.
#pragma once

#include "engine/scene/scene_singleton.h"
#include "game/ui/menu_system.h"

namespace bexo {

/// The coin price of a revive: 500, doubling with each paid revive up to 1,000,000.
class ReviveCoinCost : public Component, public SceneSingleton<ReviveCoinCost> {
public:
    int amount = 500;
    static int Amount() { return instance ? instance->amount : 500; }
    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void IncreaseAmount() { amount = amount >= 500000 ? 1000000 : amount * 2; }
    void ResetAmount() { amount = 500; }
};

class RestartMenu : public MenuScreen, public SceneSingleton<RestartMenu> {
public:
    enum class Window { None, Offer, Revive, Crash };
    Window window = Window::None;

    void Awake() override;
    void OnDestroy() override;
    void Show(float fade, TransitionDirection direction) override;

    /// The decline button: the summary, and the run's coins banked once.
    void ButtonCloseReviveWindow();
    void ShowRevive() { window = Window::Revive; }
    /// Whether the coin revive button is live: the balance and the run's coins cover the price.
    bool CanReviveWithCoins() const;
    /// The coin revive button: pays, raises the next price and continues the run.
    void ReviveCoinsPressed();
    /// The watch-a-video button: the run continues when the video's reward arrives.
    void ReviveVideoPressed();
    /// The play-again button of the summary: a new run from section 10.
    void RestartPressed();
    /// The home button of the summary.
    void HomePressed();

private:
    void CarCheck();
    bool banked_ = false;
};

}  // namespace bexo
