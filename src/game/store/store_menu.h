// The store screen: the outfit carousel, the shop rows and the balance, left by its back button.
#pragma once

#include "engine/scene/scene_singleton.h"
#include "game/ui/menu_system.h"

namespace bexo {

class Text;

class StoreMenu : public MenuScreen, public SceneSingleton<StoreMenu> {
public:
    /// The balance label at "ImageRCBG/CreditText" under the screen, found when the screen wakes.
    Ref<Text> availableFunds;
    /// The carousel's object; an outfit starting a run puts it away, and the screen brings it back.
    Ref<GameObject> carousel;

    void Awake() override;
    void OnDestroy() override;
    /// Writes the balance, brings the carousel back, then shows as every screen does.
    void Show(float fade, TransitionDirection direction, Callback callback = {}) override;
    /// Writes the balance, and the shop rows' status that depends on it.
    void RefreshItemStatus();
    /// The back button: the carousel goes back to the saved outfit, then the screen before comes back.
    void ExitStore();
};

}  // namespace bexo
