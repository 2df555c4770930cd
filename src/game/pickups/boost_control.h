// The run boosts bought or won for the next run, which the hero takes when play starts. `boostsShown`
// marks when the game would offer more (a restart's first 3.5 s, the pause screen); no screen shows
// an offer yet.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class BoostControl : public Component, public SceneSingleton<BoostControl> {
public:
    bool boostsShown = false;
    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    /// The boosts bought or won for the next run ("HEADSTART", "TYKO", "HELMET"); the hero takes them
    /// when play starts.
    std::vector<std::string> boost;

    void ShowBoosts() { boostsShown = true; }
    void HideBoosts() { boostsShown = false; }
    void AddBoostAfterAd(const std::string& name) { boost.push_back(name); }
    /// Removes one `name` from the list; whether there was one.
    bool Take(std::string_view name) {
        auto it = std::find(boost.begin(), boost.end(), name);
        if (it == boost.end()) return false;
        boost.erase(it);
        return true;
    }
};

}  // namespace bexo
