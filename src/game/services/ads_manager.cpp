/*
 * Both overloads start a coroutine that waits out the video, then runs the caller's callback if
 * one was given and otherwise hands the named reward to LevelManager or BoostControl.
 */
#include "game/services/ads_manager.h"

#include "game/pickups/boost_control.h"
#include "game/track/level_manager.h"

namespace bexo {

void AdsManager::ShowRewardedVideo(const std::string& reward) {
    StartCoroutine(PlayVideo(reward));
}

void AdsManager::ShowRewardedVideo(const std::string& reward, std::function<void()> granted) {
    StartCoroutine(PlayVideo(reward, std::move(granted)));
}

// The parameters are taken by value because the coroutine outlives the call that started it.
Routine AdsManager::PlayVideo(std::string reward, std::function<void()> granted) {
    ++videosShown;
    co_await WaitForSecondsRealtime(videoSeconds);
    if (granted)
        granted();
    else
        Grant(reward);
}

void AdsManager::Grant(const std::string& reward) {
    if (reward == "REVIVE") {
        if (LevelManager* lm = LevelManager::instance) lm->OnWatchAdFinished(0);
    } else if (BoostControl::IndexOf(reward) >= 0) {
        if (BoostControl* bc = BoostControl::instance) bc->AddBoostAfterAd(reward);
    }
}

}  // namespace bexo
