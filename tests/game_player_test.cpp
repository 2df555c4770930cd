// Steering in the four input modes, swipes and jumps, driven through the game's own input.
#include "engine/anim/animator.h"
#include "game/player/swipe_manager.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
// Feeds keys, touches and accelerometer values into the world's input, steps frames, and checks
// how the hero steers, leans, jumps and reads swipes. The game reads input as frames run, so each
// change is followed by at least one frame before its effect is checked. Some tests write the
// hero's fields or call its methods directly instead, to pin down one rule without input in the
// way. Each test starts its own run first.
class PlayerTest : public bexo::testing::GameFixture {
protected:
    void Hold(KeyCode k) { world->input.KeyDown(k); }
    void Release(KeyCode k) { world->input.KeyUp(k); }
    // The frame between press and release lets the game see the key down. The frame after the
    // release lets it see the key up, so a following Tap counts as a new press.
    void Tap(KeyCode k) {
        Hold(k);
        Frames(1);
        Release(k);
        Frames(1);
    }
    float X() { return hero().transform()->position().x; }
    // The signed difference from zero makes a small lean to either side a small number: an angle
    // of 350 reads as -10, so its absolute value can be compared with a limit.
    float Lean() { return Mathf::DeltaAngle(0.0f, hero().transform()->eulerAngles().z); }
};
}  // namespace

// Pushes right long enough to reach the edge in each mode. The limit is the lane's half-width less
// a margin of 0.15: 1.35 gives 1.20 for Drive and Accelerometer, 0.5 gives 0.35 for Press and
// Touch.
TEST_F(PlayerTest, EachInputModeKeepsItsLaneLimitsAndLean) {
    StartRun();
    struct Case {
        const char* name;
        void (PlayerControl::*mode)();
        float limit;
        bool leans;
    };
    const Case cases[] = {
        {"Drive", &PlayerControl::BtnDriveInput, 1.35f - 0.15f, false},
        {"Accelerometer", &PlayerControl::BtnTiltInput, 1.35f - 0.15f, true},
        {"Press", &PlayerControl::BtnPressInput, 0.5f - 0.15f, false},
        {"Touch", &PlayerControl::BtnTapInput, 0.5f - 0.15f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width is set back to full before the mode is chosen, because Press and Touch narrow
        // it and the next case must not inherit that.
        hero().roadWidth = 1.35f;
        (hero().*c.mode)();
        // Position, rotation, steer and tilt start from zero, so a lean left over from the
        // previous mode cannot count towards this one's maximum.
        hero().transform()->SetPosition({0, 0, 0});
        hero().transform()->SetRotation(Quaternion::identity());
        hero().steer = 0;
        hero().tilt = 0;
        float maxLean = 0;
        // Push right for three seconds with whatever the mode listens to.
        for (int f = 0; f < 180; ++f) {
            switch (hero().inputMode) {
                case MobileInputMode::Drive:
                    if (f == 0) Hold(KeyCode::RightArrow);
                    break;
                case MobileInputMode::Accelerometer:
                    world->input.SetAcceleration({1.0f, 0, 0});
                    break;
                case MobileInputMode::Press:
                    if (f == 0) hero().movementSide = 1.0f;
                    break;
                case MobileInputMode::Touch:
                    // Each swipe takes six frames: down at x 400, moves to 450, 500, 550 and 600,
                    // then up at 700. The 180 frames hold 30 such swipes.
                    if (f % 6 == 0) world->input.TouchDown(0, {400, 300});
                    if (f % 6 > 0 && f % 6 < 5) world->input.TouchMove(0, {400.0f + 50.0f * (f % 6), 300});
                    if (f % 6 == 5) world->input.TouchUp(0, {700, 300});
                    break;
            }
            Frames(1);
            maxLean = std::max(maxLean, std::fabs(Lean()));
        }
        // Key and accelerometer are cleared after each mode, so neither keeps pushing in the next
        // case.
        Release(KeyCode::RightArrow);
        world->input.SetAcceleration({});
        Frames(2);
        EXPECT_NEAR(X(), c.limit, 0.01f);
        if (c.leans) {
            EXPECT_GT(maxLean, 0.2f);
        } else {
            EXPECT_LT(maxLean, 1e-3f);
        }
        // The bound applies to the modes without lean as well; the small slack only absorbs
        // rounding.
        EXPECT_LE(maxLean, hero().tiltAngle + 1e-3f);
    }
}

TEST_F(PlayerTest, DriveButtonsGiveAFifthOfFullInput) {
    StartRun();
    hero().BtnDriveInput();
    Hold(KeyCode::LeftArrow);
    Frames(2);
    EXPECT_FLOAT_EQ(hero().SteerValue(), -0.2f);
    Release(KeyCode::LeftArrow);
    Frames(2);
    EXPECT_FLOAT_EQ(hero().SteerValue(), 0.0f);
}

// Move is called directly with a known dt, so exactly one step acts on a steer of 0 and no frame
// can overwrite movementSide. The result is 0.8 * 0.0667, about 0.053.
TEST_F(PlayerTest, ABoostStrengthensSteeringByHalfItsFactor) {
    StartRun();
    hero().BtnDriveInput();
    hero().movementSide = 0.2f;
    hero().speedMultiplier = 3.0f;
    hero().steer = 0;
    float dt = 1.0f / 60.0f;
    hero().Move(dt);
    EXPECT_NEAR(hero().Steer(), (2.0f * 2.0f * 0.2f) * (4.0f * dt), 1e-5f) << "m = lerp(3, 1, 0.5) = 2";
}

TEST_F(PlayerTest, SpeedIsZeroAfterACrashUntilReset) {
    StartRun();
    EXPECT_GT(hero().Speed(), 0.0f);
    // Sets the flag alone instead of calling Crash, so the zero speed comes from the flag and not
    // from the rest of the crash sequence.
    hero().crashed = true;
    EXPECT_EQ(hero().Speed(), 0.0f);
    hero().Reset();
    EXPECT_GT(hero().Speed(), 0.0f);
}

TEST_F(PlayerTest, ThreePressesWithinTheWindowGiveTwoJumps) {
    StartRun();
    Animator* anim = hero().anim.get();
    ASSERT_NE(anim, nullptr);
    Transform* body = hero().transform()->Find("Bexo/Body");
    ASSERT_NE(body, nullptr);
    Tap(KeyCode::Space);
    EXPECT_EQ(hero().jumpCount, 1);
    Seconds(0.2);
    EXPECT_EQ(anim->CurrentStateName(), "Jump");
    EXPECT_GT(body->localPosition().y, 0.25f) << "the jump lifts the hero visibly";
    Tap(KeyCode::Space);
    EXPECT_EQ(hero().jumpCount, 2);
    Tap(KeyCode::Space);
    EXPECT_EQ(hero().jumpCount, 2) << "the third press only clears the trigger";
    EXPECT_FALSE(anim->GetBool("Jump"));
    Seconds(1.0);
    EXPECT_EQ(hero().jumpCount, 0) << "the window closed 0.7 s after the first jump";
    Seconds(1.0);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_LT(body->localPosition().y, 0.05f);
}

namespace {
class SwipeTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(SwipeTest, ClassifiesSwipesAndHoldsEachForOneFrame) {
    StartRun();
    SwipeManager* sm = SwipeManager::instance;
    struct Case {
        Vector2 move;
        SwipeType expect;
    };
    // Screen y grows upwards.
    const Case cases[] = {{{-80, 0}, SwipeType::LEFT},
                          {{80, 5}, SwipeType::RIGHT},
                          {{10, 90}, SwipeType::UP},
                          {{0, -90}, SwipeType::NONE},
                          {{3, 2}, SwipeType::NONE}};
    // The direction follows the larger axis, so {80, 5} is RIGHT and {10, 90} is UP. A downward
    // move gives no swipe however long it is, and {3, 2} is too short for one.
    for (const Case& c : cases) {
        SCOPED_TRACE(SwipeTypeName(c.expect));
        world->input.TouchDown(0, {500, 300});
        Frames(1);
        EXPECT_EQ(sm->swipeType, SwipeType::TAP);
        world->input.TouchMove(0, Vector2{500, 300} + c.move);
        Frames(1);
        SwipeType seen = sm->swipeType;
        if (c.expect == SwipeType::NONE) {
            // The touch already read as TAP when it went down, so a move that makes no swipe may
            // show either value.
            EXPECT_TRUE(seen == SwipeType::NONE || seen == SwipeType::TAP) << SwipeTypeName(seen);
        } else {
            EXPECT_EQ(seen, c.expect);
        }
        Frames(1);
        if (c.expect != SwipeType::NONE) {
            EXPECT_EQ(sm->swipeType, SwipeType::NONE) << "reported for one frame";
        }
        world->input.TouchUp(0, Vector2{500, 300} + c.move);
        Frames(2);
    }
}

TEST_F(SwipeTest, ASlowSwipeBecomesATap) {
    StartRun();
    SwipeManager* sm = SwipeManager::instance;
    world->input.TouchDown(0, {500, 300});
    Frames(1);
    // Holding for 1.2 s uses up the time allowed for a swipe. The 200 units to the left that
    // follow would be far enough for LEFT if made quickly.
    Seconds(1.2);
    world->input.TouchMove(0, {300, 300});
    Frames(1);
    EXPECT_EQ(sm->swipeType, SwipeType::TAP);
}

TEST_F(PlayerTest, TheNarrowLaneOfTapAndPressEndsWithThoseModes) {
    StartRun();
    hero().BtnTapInput();
    Frames(2);
    ASSERT_FLOAT_EQ(hero().roadWidth, 0.5f);
    // No frame runs between the button and the check, so the button itself must restore the width;
    // it cannot be left to a later update.
    hero().BtnDriveInput();
    EXPECT_FLOAT_EQ(hero().roadWidth, PlayerControl::kFullRoadWidth);
    hero().BtnPressInput();
    Frames(2);
    hero().BtnTiltInput();
    EXPECT_FLOAT_EQ(hero().roadWidth, PlayerControl::kFullRoadWidth);
}
