// The advertising layer as the game sees it. This desktop build has no ad network: a rewarded video
// "plays" for its length and then grants its reward, an interstitial is counted and skipped.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class AdsManager : public Component, public SceneSingleton<AdsManager> {
public:
    float videoSeconds = 1.0f;  // real seconds a stand-in video takes
    int interstitialsAsked = 0;
    int videosShown = 0;

    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    /// Plays a rewarded video and grants `reward` ("REVIVE", or a run boost: "HELMET", "HEADSTART",
    /// "TYKO") when it ends.
    void ShowRewardedVideo(const std::string& reward);
    /// Plays a rewarded video and runs `granted` when it ends (a store rental's reward).
    void ShowRewardedVideo(const std::string& reward, std::function<void()> granted);
    void ShowInterstitial() { ++interstitialsAsked; }

private:
    Routine PlayVideo(std::string reward, std::function<void()> granted = {});
    void Grant(const std::string& reward);
};

}  // namespace bexo
