/*
 * Runs the screen shown after a crash. Show picks either the revive offer or the summary;
 * declining the offer, restarting or going home leads to ButtonCloseReviveWindow, which banks the
 * run's coins once and starts the count-up of distance and balance. The current window decides
 * which buttons work, and the banked flag holds until the next Show. The helper components price
 * the coin revive, hold a button back for a while and tally the rescued friends.
 */
#include "game/ui/restart_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/storage/settings_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/core/game_manager.h"
#include "game/missions/mission_control.h"
#include "game/player/player_control.h"
#include "game/services/ads_manager.h"
#include "game/track/level_manager.h"

namespace bexo {

using SimpleTween::SimpleTweener;

namespace {

// Gives null when the path leads nowhere, so callers must check the part before using it.
template <class T>
T* At(Transform* root, const char* path) {
    Transform* t = root->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

GameObject* ObjectAt(Transform* root, const char* path) {
    Transform* t = root->Find(path);
    return t ? t->gameObject() : nullptr;
}

void SetActive(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

// Rounds up, so a distance of 249.2 is displayed as 250.
int CeilInt(float v) {
    return static_cast<int>(std::ceil(v));
}

}  // namespace

// ---- ReviveCoinCost -----------------------------------------------------------------------------------

bool ReviveCoinCost::Affordable() {
    const GameManager* gm = GameManager::instance;
    // Coins of the current run count although they are not banked yet: 300 banked plus 250
    // collected covers a price of 500. The sum is made in 64 bits so two large balances cannot
    // overflow.
    return gm && static_cast<int64_t>(GameManager::TotalCredits()) + gm->creditsThisRace >= Amount();
}

void ReviveCoinCost::ShowAmount() {
    if (Text* t = valueText.get()) t->SetNumber(amount, " coins");
}

void ReviveCoinCost::OnEnable() {
    ShowAmount();
    if (Button* b = GetComponent<Button>()) b->interactable = Affordable();
    StartCoroutine(CheckAfterTwoFrames());
}

Routine ReviveCoinCost::CheckAfterTwoFrames() {
    co_await NextFrame();
    co_await NextFrame();
    // Repeats the check made on enabling, so a balance or price that changed in the two frames
    // between is taken into account.
    if (Button* b = GetComponent<Button>()) b->interactable = Affordable();
}

// ---- RestartMenu --------------------------------------------------------------------------------------

void RestartMenu::Awake() {
    MenuScreen::Awake();
    Claim(this);
    FindParts();
}

void RestartMenu::FindParts() {
    Transform* t = transform();
    // A window that is already set is kept; the lookup by path only fills gaps. The text and
    // canvas group parts below are looked up afresh on each call.
    if (!crashWindow) crashWindow = ObjectAt(t, "Crash");
    if (!reviveWindow) reviveWindow = ObjectAt(t, "ReviveRetry");
    if (!adRevivePopup) adRevivePopup = ObjectAt(t, "Revive");
    normalScreen = At<CanvasGroup>(t, "Crash/NormalScreen");
    newRecordScreen = At<CanvasGroup>(t, "Crash/NewRecordScreen");
    distanceText = At<Text>(t, "Crash/NormalScreen/DistanceMeters");
    creditScoreText = At<Text>(t, "Crash/ImageRCBG/CreditScore");
    creditsThisRaceText = At<Text>(t, "Crash/ImageCurrentScoreBG/TextCoinCollected");
    if (!missionMet) missionMet = ObjectAt(t, "Crash/MissionMet");
    if (!missionMetText) missionMetText = At<Text>(t, "Crash/MissionMet/Text");
}

void RestartMenu::OnDestroy() {
    StopCount();
    MenuScreen::OnDestroy();
    Release(this);
}

void RestartMenu::ShowWindow(Window w) {
    // Exactly one of the three windows is on afterwards, and the button handlers test this value
    // to decide whether they may act.
    window = w;
    SetActive(crashWindow, w == Window::Crash);
    SetActive(reviveWindow, w == Window::Revive);
    SetActive(adRevivePopup, w == Window::Offer);
}

void RestartMenu::Show(float fade, TransitionDirection, Callback callback) {
    // Opens a new summary: without this, the coins of the next run would be taken as already
    // banked.
    banked_ = false;
    FindParts();  // the first show fills the windows before the screen has woken
    StopCount();
    CancelInvoke(&RestartMenu::CarCheck);
    // The windows are chosen before the screen turns on, so only the chosen one is enabled.
    if (LevelManager* lm = LevelManager::instance) {
        const int tutorial = PlayerPrefs::GetInt("ShowTutorial", 0);
        const float d = lm->totalDistance;
        // The raw distance decides, and the stored value sets the threshold. At distance 100 the
        // offer appears when the value is 1, not when it is 0; any other value goes straight to
        // the summary.
        const bool offer = (tutorial == 0 && d >= 250.0f) || (tutorial == 1 && d >= 50.0f);
        if (offer) {
            ShowWindow(Window::Offer);
        } else {
            ButtonCloseReviveWindow();
        }
    }
    MenuScreen::Show(fade, TransitionDirection::Forward, std::move(callback));
}

void RestartMenu::Hide(float fade, TransitionDirection direction, Callback callback) {
    // The count-up writes into this screen's texts, so it ends when the screen starts to leave.
    StopCount();
    MenuScreen::Hide(fade, direction, std::move(callback));
}

void RestartMenu::ShowRevive() {
    if (window == Window::Crash) return;  // the run is summed up and banked: no way back into it
    ShowWindow(Window::Revive);
}

void RestartMenu::StopCount() {
    SimpleTweener::RemoveTween(distanceTween_);
    SimpleTweener::RemoveTween(coinTween_);
    distanceTween_ = nullptr;
    coinTween_ = nullptr;
}

void RestartMenu::WriteDistance(float value, bool plain, int record) {
    shownDistance = CeilInt(value);
    Text* t = distanceText.get();
    if (!t) return;
    // Plain gives "120"; otherwise the record follows, as in "120/400".
    if (plain)
        std::snprintf(buffer_, sizeof buffer_, "%d", shownDistance);
    else
        std::snprintf(buffer_, sizeof buffer_, "%d/%d", shownDistance, record);
    t->SetText(buffer_);
}

void RestartMenu::WriteBalance(int value) {
    shownBalance = value;
    if (Text* t = creditScoreText.get()) t->SetNumber(value);
}

void RestartMenu::ButtonCloseReviveWindow() {
    // The count-ups below are not switched to real time as the screen fades are, so the clock has
    // to run at normal speed.
    Time::SetTimeScale(1.0f);
    ShowWindow(Window::Crash);
    GameManager* gm = GameManager::instance;
    // A second press of the decline button must not bank the same coins twice, nor count again.
    if (!gm || banked_) return;
    banked_ = true;

    const LevelManager* lm = LevelManager::instance;
    const float distance = lm ? lm->totalDistance : 0.0f;
    const float record = GameManager::RecordDistance();
    // Balance and run coins are read before the banking further down, so that their sum is the
    // balance the player ends with.
    const int total = GameManager::TotalCredits();
    const int run = gm->creditsThisRace;
    if (CanvasGroup* g = normalScreen.get()) g->alpha = 1.0f;
    if (CanvasGroup* g = newRecordScreen.get()) g->alpha = 0.0f;

    StopCount();
    // Equalling the record counts as setting it. A run of 380 against a record of 400 counts up to
    // "380/400"; a run of exactly 400 counts up to a plain "400".
    const bool setRecord = distance >= record;
    const int recordShown = CeilInt(record);
    if (setRecord) gm->targetDistance = record;
    // The tween waits for its delay, so zero is written now to replace the figure left from an
    // earlier summary.
    WriteDistance(0.0f, setRecord, recordShown);
    distanceTween_ = SimpleTweener::AddTween([] { return 0.0f; },
                                             [this, setRecord, recordShown](float v) {
                                                 WriteDistance(v, setRecord, recordShown);
                                             },
                                             setRecord ? record : distance, kCountSeconds)
                         .Delay(kDistanceCountDelay);
    // Added in 64 bits and capped at the largest int, so a huge balance stops at the limit instead
    // of turning negative.
    const int64_t target64 = static_cast<int64_t>(total) + run;
    const int target = target64 > INT32_MAX ? INT32_MAX : static_cast<int>(target64);
    coinTween_ =
        SimpleTweener::AddTween([] { return 0; }, [this](int v) { WriteBalance(v); }, target, kCountSeconds)
            .Delay(kCoinCountDelay)
            .OnCompleted([this] {
                // Any check still pending is cancelled first, so only one is waiting after the
                // count ends.
                CancelInvoke(&RestartMenu::CarCheck);
                Invoke(&RestartMenu::CarCheck, kFreezeAfterCount);
            });

    if (Text* t = creditsThisRaceText.get()) t->SetNumber(run);
    // A met mission gets its moment on the summary.
    const MissionControl* mc = MissionControl::instance;
    // A negative index means no mission was met, and one beyond the list is treated the same way;
    // both hide the notice and empty its text.
    const Mission* met =
        mc && mc->metThisRun >= 0 && static_cast<size_t>(mc->metThisRun) < mc->missionData.missions.size()
            ? &mc->missionData.missions[static_cast<size_t>(mc->metThisRun)]
            : nullptr;
    SetActive(missionMet, met != nullptr);
    if (Text* t = missionMetText.get()) t->SetText(met ? met->description : std::string_view());

    // Comes after the figures for the count-up have been taken, so whatever banking does to the
    // balance and run coins cannot change the animation.
    gm->BankRunCredits(true);
    gm->ResetDifficulty();
}

void RestartMenu::CarCheck() {
    if (GameManager::instance) GameManager::instance->OnCarCheck();
}

bool RestartMenu::CanReviveWithCoins() const {
    // The summary refuses a revive because the run has been banked by then.
    return (window == Window::Offer || window == Window::Revive) && ReviveCoinCost::Affordable();
}

void RestartMenu::ReviveCoinsPressed() {
    GameManager* gm = GameManager::instance;
    if (!gm || !CanReviveWithCoins()) return;
    // The price is charged before it is raised on the next line; the other way round the player
    // would pay the higher amount for this revive.
    gm->DeductReviveCost(ReviveCoinCost::Amount());
    if (ReviveCoinCost* cost = ReviveCoinCost::instance) cost->IncreaseAmountForAdClick();
    gm->ReviveCoins();
    if (LevelManager::instance) LevelManager::instance->HasRevived();
}

void RestartMenu::ReviveVideoPressed() {
    GameManager* gm = GameManager::instance;
    // The video is accepted from the offer window only, whereas coins also work from the revive
    // window.
    if (!gm || window != Window::Offer) return;
    gm->ShowUAD();
    gm->ReviveVideo();
    if (AdsManager* ads = AdsManager::instance) ads->ShowRewardedVideo("REVIVE");
}

void RestartMenu::RestartPressed() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    // Restarting from an open offer passes through the summary first, so the run's coins are
    // banked before the game resets. If the summary is already up, that has happened.
    if (window != Window::Crash) ButtonCloseReviveWindow();
    // Closing the window may just have started the count-up, so it is stopped after that call. The
    // pending check goes too, or it could fire during the new run.
    StopCount();
    CancelInvoke(&RestartMenu::CarCheck);
    // The restart of a run: a fresh road, the hero protected for the countdown, the price back at 500.
    gm->RestartGame();
    if (PlayerControl::instance) PlayerControl::instance->SetInitialInvincibility(true);
    if (ReviveCoinCost* cost = ReviveCoinCost::instance) cost->ResetAmount();
    gm->CountDownStart();
}

void RestartMenu::HomePressed() {
    // As on restart, leaving from an offer banks the run before the scene changes hands.
    if (window != Window::Crash) ButtonCloseReviveWindow();
    StopCount();
    CancelInvoke(&RestartMenu::CarCheck);
    if (GameManager::instance) GameManager::instance->RestartHome();
}

// ---- ForcedAdToRestart --------------------------------------------------------------------------------

void ForcedAdToRestart::OnEnable() {
    // Each enable begins a full wait; an older one left running would free the button too early.
    StopCoroutine(buttonEnum);
    buttonEnum = StartCoroutine(HoldBack());
}

Routine ForcedAdToRestart::HoldBack() {
    if (Button* b = forcedAdButton.get()) b->interactable = false;
    // Real time, so the hold also ends while the game is paused.
    co_await WaitForSecondsRealtime(kHoldSeconds);
    if (Button* b = forcedAdButton.get()) b->interactable = true;
}

// ---- DisplayCount -------------------------------------------------------------------------------------

void DisplayCount::OnEnable() {
    const GameManager* gm = GameManager::instance;
    // The order must match the first three entries of friendHead; the fourth holds the total.
    const int runs[3] = {gm ? gm->pelloRescuedThisRace : 0, gm ? gm->niloRescuedThisRace : 0,
                         gm ? gm->zunaRescuedThisRace : 0};
    int sum = 0;
    for (size_t i = 0; i < 3; ++i) {
        // A friend with no rescues this run has its head hidden and adds nothing, so the sum is
        // never negative.
        const bool any = runs[i] > 0;
        if (GameObject* h = friendHead[i].head.get()) h->SetActive(any);
        if (any) {
            sum += runs[i];
            if (Text* t = friendHead[i].count.get()) t->SetNumber(runs[i]);
        }
    }
    if (GameObject* h = friendHead[3].head.get()) h->SetActive(true);
    // A negative stored count (a damaged setting) counts as none.
    const int stored = std::max(0, PlayerPrefs::GetInt("SaveFriends", 0));
    if (Text* t = friendHead[3].count.get()) {
        char text[32];
        // Shows this run's rescues over the count stored before it: 3 rescued with 12 stored reads
        // "3/12", and doTotal later replaces it with 15.
        if (stored > 0)
            std::snprintf(text, sizeof text, "%d/%d", sum, stored);
        else
            std::snprintf(text, sizeof text, "%d", sum);
        t->SetText(text);
    }
    // The test subtracts from the limit instead of adding, so it cannot overflow itself; a total
    // that would pass the largest int is stored as that value.
    PlayerPrefs::SetInt("SaveFriends", stored > INT32_MAX - sum ? INT32_MAX : stored + sum);
    CancelInvoke(&DisplayCount::doTotal);
    Invoke(&DisplayCount::doTotal, kTotalDelay);
}

void DisplayCount::doTotal() {
    // Reads the stored setting back, which by now includes this run.
    if (Text* t = friendHead[3].count.get()) t->SetNumber(PlayerPrefs::GetInt("SaveFriends", 0));
}

}  // namespace bexo
