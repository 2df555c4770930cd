// The game-over screen: the revive offer after a crash, or the summary of the run.
#pragma once

#include "game/ui/menu_system.h"

namespace bexo {

class RestartMenu : public MenuScreen {
public:
    static RestartMenu* instance;
    bool reviveOffered = false;

    void Awake() override;
    void OnDestroy() override;
    void Show(float fade, TransitionDirection direction) override;

    /// The revive-with-coins button.
    void ReviveCoinsPressed();
    /// The play-again button: a new run from section 10.
    void RestartPressed();
    /// The home button.
    void HomePressed();
};

}  // namespace bexo
