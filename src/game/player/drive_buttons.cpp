#include "game/player/drive_buttons.h"

#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/player/swipe_manager.h"

namespace bexo {

void DriveButtons::Update() {
    PlayerControl* p = PlayerControl::instance;
    if (!p) return;
    bool left = Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A);
    bool right = Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D);
    if (p->inputMode == MobileInputMode::Drive) {
        if (left && !right)
            p->GePressedLeft();
        else if (right && !left)
            p->GePressedRight();
        else if (leftHeld_ || rightHeld_)
            p->GePressedUp();
    } else if (p->inputMode == MobileInputMode::Press) {
        if ((left && !leftHeld_) || (right && !rightHeld_)) p->GePressedMove();
    }
    leftHeld_ = left;
    rightHeld_ = right;

    // Up, on the keyboard or the d-pad, is no jump: it moves through the menus, and a press meant for
    // a menu must never launch the hero.
    bool jump = Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::W) ||
                Input::GetKeyDown(KeyCode::JoystickButton0);
    if (p->inputMode == MobileInputMode::Touch && SwipeManager::SwipeDirection() == SwipeType::UP)
        jump = true;
    if (jump) p->GePressedJump();
}

}  // namespace bexo
