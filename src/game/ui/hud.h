// The in-run head-up display: distance, record and coins, shown during a run and hidden around it.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class HUD : public Component, public SceneSingleton<HUD> {
public:
    bool shown = false;
    int newRecordShown = 0;  // times the new-record notice was raised

    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void Show() { SetShown(true); }
    void ShowFast() { SetShown(true); }
    void ShowIfNot() {
        if (!shown) Show();
    }
    void Hide() { SetShown(false); }
    void OnNewRecord() { ++newRecordShown; }

private:
    void SetShown(bool on);
};

/// Short messages and countdowns over the road.
class InfoPopup : public Component, public SceneSingleton<InfoPopup> {
public:
    std::string message;
    float hideAt = 0.0f;
    bool countdown = false;

    void Awake() override {
        Claim(this);
        message.reserve(128);  // messages are short: showing one costs no allocation
    }
    void OnDestroy() override { Release(this); }
    void Update() override;
    void ShowMessage(const std::string& msg, float duration, float fadeTime);
    void ShowCountdown(const std::string& msg, float duration, float fadeTime);
    void HideCountdown();
};

}  // namespace bexo
