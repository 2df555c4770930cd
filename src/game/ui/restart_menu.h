// The game-over screen: after a crash that went far enough, the revive offer (coins or a video); after a
// failed video, the revive window; otherwise, or once the player declines, the crash window, which counts
// the run's distance and the coin balance up, banks the run's coins once, and then freezes the game.
#pragma once

#include <array>

#include "engine/scene/scene_singleton.h"
#include "engine/time/routine.h"
#include "game/ui/menu_system.h"

namespace bexo {

class Text;
class Button;

/// The coin price of a revive: 500, doubling with each paid revive up to 1,000,000, back to 500 when a
/// new run starts by restart. Lives on the coin revive button, which it makes usable only when the
/// balance and the run's coins cover the price.
class ReviveCoinCost : public Component, public SceneSingleton<ReviveCoinCost> {
public:
    static constexpr int kStartAmount = 500;
    static constexpr int kMaxAmount = 1000000;
    Ref<Text> valueText;
    int amount = kStartAmount;

    static int Amount() { return instance ? instance->amount : kStartAmount; }
    void Awake() override { Claim(this); }
    void OnEnable() override;
    void OnDestroy() override { Release(this); }
    void IncreaseAmount() { amount = amount >= kMaxAmount / 2 ? kMaxAmount : amount * 2; }
    void IncreaseAmountForAdClick() {
        IncreaseAmount();
        ShowAmount();
    }
    void ResetAmount() {
        amount = kStartAmount;
        ShowAmount();
    }
    /// Writes the price into the label ("500 coins").
    void ShowAmount();
    /// Whether the balance and the run's coins cover the price.
    static bool Affordable();

private:
    Routine CheckAfterTwoFrames();
};

class RestartMenu : public MenuScreen, public SceneSingleton<RestartMenu> {
public:
    enum class Window { None, Offer, Revive, Crash };
    Window window = Window::None;

    Ref<GameObject> crashWindow, reviveWindow, adRevivePopup;
    Ref<CanvasGroup> normalScreen, newRecordScreen;
    Ref<Text> distanceText, creditScoreText, creditsThisRaceText;
    /// The note on the crash window that the run met its mission, and its text.
    Ref<GameObject> missionMet;
    Ref<Text> missionMetText;
    /// What the count-up writes last, for the eye and for tests.
    int shownDistance = 0, shownBalance = 0;

    static constexpr float kDistanceCountDelay = 0.2f, kCoinCountDelay = 1.0f, kCountSeconds = 0.5f;
    static constexpr float kFreezeAfterCount = 2.0f;

    /// Finds the windows, groups and texts under the screen by their paths.
    void Awake() override;
    void OnDestroy() override;
    /// The offer when the run went far enough, the crash window otherwise; always shows going forward.
    void Show(float fade, TransitionDirection direction, Callback callback = {}) override;
    void Hide(float fade, TransitionDirection direction, Callback callback = {}) override;

    /// The decline button: the crash window, its count-up, and the run's coins banked once.
    void ButtonCloseReviveWindow();
    /// After a failed revive video: the revive window, where the coin revive and the decline remain.
    void ShowRevive();
    /// Whether the coin revive is on offer and the balance and the run's coins cover the price.
    bool CanReviveWithCoins() const;
    /// The coin revive button: pays, raises the next price and continues the run.
    void ReviveCoinsPressed();
    /// The watch-a-video button: the run continues when the video's reward arrives.
    void ReviveVideoPressed();
    /// The play-again button of the crash window: a new run.
    void RestartPressed();
    /// The home button of the crash window.
    void HomePressed();

private:
    void FindParts();
    void ShowWindow(Window w);
    void StopCount();
    void WriteDistance(float value, bool plain, int record);
    void WriteBalance(int value);
    void CarCheck();
    bool banked_ = false;
    SimpleTween::TweenRef distanceTween_, coinTween_;
    char buffer_[48] = {};
};

/// Holds a button back for a few seconds of real time each time it is enabled, so a tap meant for the
/// road does not land on it.
class ForcedAdToRestart : public Component {
public:
    static constexpr float kHoldSeconds = 3.0f;
    Ref<Button> forcedAdButton;

    void OnEnable() override;

private:
    Routine HoldBack();
    RoutineHandle buttonEnum;
};

/// The friends freed on the crash window: Pello, Nilo and Zuna, each shown only when this run freed one,
/// and the total, which adds this run to the lifetime count kept under "SaveFriends".
class DisplayCount : public Component {
public:
    struct FriendHead {
        Ref<GameObject> head;
        Ref<Text> count;
    };
    std::array<FriendHead, 4> friendHead;
    static constexpr float kTotalDelay = 2.0f;

    void OnEnable() override;

private:
    void doTotal();
};

}  // namespace bexo
