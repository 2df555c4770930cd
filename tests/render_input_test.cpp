// The window's input as the game sees it: scripted SDL events go through the mapper into a world, and
// the touches, keys and tilt come out the other side a frame later. No window is opened.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/window/input_mapping.h"
#include "engine/scene/scene.h"

using namespace bexo;

namespace {

// Builds bare SDL events, feeds them through InputMapper into a world's input and checks what game
// code would read after a step. Feed applies events at once, but touches, key edges and tilt are
// read after Frame has stepped the world, so tests alternate the two. The mapper and the world
// keep their state between steps, so the order of events within a test matters: a press stays held
// until something releases it.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event Axis(Sint16 value, Uint8 axis = SDL_CONTROLLER_AXIS_LEFTX) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event Button(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

struct InputTest : ::testing::Test {
    World world;
    InputMapper mapper;
    // The window is 640 by 360 in SDL's units but 1280 by 720 in pixels, so mouse positions are
    // doubled on their way to the game.
    void SetUp() override { mapper.SetWindow(640, 360, 1280, 720); }  // a high-density screen
    void Feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events)
            mapper.Apply(e, world.input);
    }
    void Frame() { world.Step(1.0 / 60.0); }
    const InputState& in() const { return world.input; }
};

}  // namespace

TEST_F(InputTest, MouseIsFingerZeroInPixelsFromTheBottomLeft) {
    Feed({Mouse(SDL_MOUSEBUTTONDOWN, 100, 60)});
    Frame();
    ASSERT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().GetTouch(0).fingerId, 0);
    EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began);
    // Doubling (100, 60) gives (200, 120) from the top left; measured from the bottom of 720
    // pixels, y becomes 600.
    EXPECT_EQ(in().GetTouch(0).position, Vector2(200, 600));

    Feed({Mouse(SDL_MOUSEMOTION, 150, 40)});
    Frame();
    EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in().GetTouch(0).position, Vector2(300, 640));
    EXPECT_EQ(in().GetTouch(0).deltaPosition, Vector2(100, 40));  // dragged up is +y, as a swipe expects

    // A step with no new event: the finger is still down, so the touch stays and its phase turns
    // from Moved to Stationary.
    Frame();
    EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Stationary);

    Feed({Mouse(SDL_MOUSEBUTTONUP, 150, 40)});
    Frame();
    EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame, then dropped.
    Frame();
    EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(InputTest, OnlyTheLeftButtonTouchesAndMovingWithoutItDoesNothing) {
    Feed({Mouse(SDL_MOUSEMOTION, 10, 10), Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)});
    Frame();
    EXPECT_EQ(in().touchCount(), 0);
    Feed({Mouse(SDL_MOUSEBUTTONUP, 10, 10)});  // a release with no press
    Frame();
    EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(InputTest, KeysPressTheButtonsTheGameReads) {
    struct Case {
        SDL_Keycode sym;
        // The second key is one that the same press also holds down, as W does for Space.
        KeyCode a, b;  // None: no second key
    };
    const Case cases[] = {
        {SDLK_LEFT, KeyCode::LeftArrow, KeyCode::None}, {SDLK_RIGHT, KeyCode::RightArrow, KeyCode::None},
        {SDLK_a, KeyCode::A, KeyCode::LeftArrow},       {SDLK_d, KeyCode::D, KeyCode::RightArrow},
        {SDLK_SPACE, KeyCode::Space, KeyCode::None},    {SDLK_w, KeyCode::W, KeyCode::Space},
        {SDLK_ESCAPE, KeyCode::Escape, KeyCode::None},  {SDLK_AC_BACK, KeyCode::Escape, KeyCode::None},
        {SDLK_RETURN, KeyCode::Return, KeyCode::None},  {SDLK_p, KeyCode::P, KeyCode::None},
    };
    for (const Case& c : cases) {
        Feed({Key(SDL_KEYDOWN, c.sym)});
        Frame();
        EXPECT_TRUE(in().GetKeyDown(c.a)) << SDL_GetKeyName(c.sym);
        if (c.b != KeyCode::None) {
            EXPECT_TRUE(in().GetKey(c.b)) << SDL_GetKeyName(c.sym);
        }
        // Each key is released before the next case, since several cases share an arrow or Space
        // and a leftover hold would hide a missing press.
        Feed({Key(SDL_KEYUP, c.sym)});
        Frame();
        EXPECT_TRUE(in().GetKeyUp(c.a)) << SDL_GetKeyName(c.sym);
        EXPECT_FALSE(in().GetKey(c.a)) << SDL_GetKeyName(c.sym);
        if (c.b != KeyCode::None) {
            EXPECT_FALSE(in().GetKey(c.b)) << SDL_GetKeyName(c.sym);
        }
    }
}

TEST_F(InputTest, SteeringKeysTiltTheDeviceAndShareTheDriveButtons) {
    Feed({Key(SDL_KEYDOWN, SDLK_a)});
    Frame();
    EXPECT_FLOAT_EQ(in().acceleration().x, -1.0f);
    // A already holds the left arrow, so the real arrow key adds a second holder and gives no new
    // key-down edge. The button comes up when the last holder lets go.
    Feed({Key(SDL_KEYDOWN, SDLK_LEFT), Key(SDL_KEYDOWN, SDLK_a, true)});  // repeats are not presses
    Frame();
    EXPECT_FALSE(in().GetKeyDown(KeyCode::LeftArrow)) << "already held by A";
    Feed({Key(SDL_KEYUP, SDLK_a)});
    Frame();
    EXPECT_TRUE(in().GetKey(KeyCode::LeftArrow)) << "the arrow still holds it";
    EXPECT_FALSE(in().GetKey(KeyCode::A));
    EXPECT_FLOAT_EQ(in().acceleration().x, -1.0f);
    Feed({Key(SDL_KEYDOWN, SDLK_d)});
    Frame();
    EXPECT_FLOAT_EQ(in().acceleration().x, 0.0f) << "left and right together cancel";
    Feed({Key(SDL_KEYUP, SDLK_LEFT)});
    Frame();
    EXPECT_TRUE(in().GetKeyUp(KeyCode::LeftArrow));
    EXPECT_FLOAT_EQ(in().acceleration().x, 1.0f);
    // At x 1 the tilt uses up the whole unit length, so the other two components have to shrink to
    // about zero.
    Vector3 a = in().acceleration();
    EXPECT_NEAR(a.sqrMagnitude(), 1.0f, 1e-5f) << "gravity keeps its length";
}

TEST_F(InputTest, StickTiltsAnalogueAndPressesDriveButtonsPastHalfway) {
    struct Case {
        Sint16 value;
        float tilt;
        bool left, right;
    };
    // The first fifth of the travel is ignored and the rest is stretched to the full range: 16384
    // is about 0.5, giving 0.3 / 0.8 = 0.375. The order counts, because -17000 follows a full push
    // to the left and checks that the held button survives easing back to a tilt of about -0.4.
    const Case cases[] = {
        {3000, 0.0f, false, false},                   // rest inside the dead zone
        {16384, (0.5f - 0.2f) / 0.8f, false, false},  // a little: tilt only
        {32767, 1.0f, false, true},                   // all the way
        {-32768, -1.0f, true, false},
        {-17000, -(17000.0f / 32767.0f - 0.2f) / 0.8f, true, false},  // eased back, not yet let go
        {0, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        Feed({Axis(c.value)});
        Frame();
        EXPECT_NEAR(in().acceleration().x, c.tilt, 1e-4f) << c.value;
        EXPECT_EQ(in().GetKey(KeyCode::LeftArrow), c.left) << c.value;
        EXPECT_EQ(in().GetKey(KeyCode::RightArrow), c.right) << c.value;
    }
    Feed({Axis(32767, SDL_CONTROLLER_AXIS_LEFTY)});  // other axes are not steering
    Frame();
    EXPECT_FLOAT_EQ(in().acceleration().x, 0.0f);
    // Stick and key each ask for a full tilt to the left; added up they would give -2, so the sum
    // has to be limited.
    Feed({Axis(-32768), Key(SDL_KEYDOWN, SDLK_LEFT)});
    Frame();
    EXPECT_FLOAT_EQ(in().acceleration().x, -1.0f) << "stick and key together stay within -1..1";
}

TEST_F(InputTest, GamepadButtonsJumpAndGoBack) {
    Feed({Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)});
    Frame();
    EXPECT_TRUE(in().GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(in().GetKey(KeyCode::JoystickButton0));
    // A release and a press of different buttons arrive in the same frame, and both edges must be
    // seen after one step.
    Feed({Button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A),
          Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)});
    Frame();
    EXPECT_TRUE(in().GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(in().GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(in().GetKey(KeyCode::JoystickButton1));
}

TEST_F(InputTest, PullingOutAPadLetsGoOfWhatItHeld) {
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    Feed({Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), Axis(32767)});
    Frame();
    ASSERT_TRUE(in().GetKey(KeyCode::Space));
    // No button-up or centring event is fed, so the mapper must itself release the button and
    // level the tilt when the pad goes.
    Feed({removed});
    Frame();
    EXPECT_FALSE(in().GetKey(KeyCode::Space));
    EXPECT_FALSE(in().GetKey(KeyCode::RightArrow));
    EXPECT_FLOAT_EQ(in().acceleration().x, 0.0f);
}

TEST_F(InputTest, LosingFocusReportsItAndLetsGoOfEverything) {
    Feed({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), Key(SDL_KEYDOWN, SDLK_d), Key(SDL_KEYDOWN, SDLK_SPACE)});
    Frame();
    Feed({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    Frame();
    // 0 reports that focus was lost and 1, further down, that it came back.
    EXPECT_EQ(in().focusChange(), 0);
    ASSERT_EQ(in().touchCount(), 1);
    // The touch is cancelled rather than ended, so game code can tell an interruption from a
    // finger being lifted.
    EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(in().GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(in().GetKey(KeyCode::RightArrow));
    EXPECT_FLOAT_EQ(in().acceleration().x, 0.0f);
    // The release happens in another window; nothing is left to release here.
    Feed(
        {Mouse(SDL_MOUSEBUTTONUP, 10, 10), Key(SDL_KEYUP, SDLK_SPACE), Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    Frame();
    EXPECT_EQ(in().focusChange(), 1);
    EXPECT_EQ(in().touchCount(), 0);
    // Space was already let go when focus was lost, so its late key-up must not produce a second
    // release.
    EXPECT_FALSE(in().GetKeyUp(KeyCode::Space));
}
