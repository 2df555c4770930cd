// The game scene with a finger on the screen: clicks on its buttons as a player makes them.
#pragma once

#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "game_fixture.h"

namespace bexo::testing {

class GameUiFixture : public GameFixture {
protected:
    /// Presses and lets go in the middle of the button, as a finger or the mouse does.
    void Click(Selectable* b) {
        ASSERT_NE(b, nullptr);
        EventSystem::Of(*world)->Layout();
        const Vector2 p = b->screenRect().center();
        world->input.TouchDown(0, p);
        Frames(1);
        world->input.TouchUp(0, p);
        Frames(2);
    }
};

}  // namespace bexo::testing
