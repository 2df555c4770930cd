// The run boosts offered before and during a run; their buttons show at the start and on pause.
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
