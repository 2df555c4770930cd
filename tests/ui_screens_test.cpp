// The game's screens driven as a player would: by pointer and by keys, from the home screen into a run,
// through the HUD's pause button, and out of the game-over screen.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/window/input_mapping.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_overlay.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/player/swipe_manager.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"
#include "game_ui_fixture.h"
#include "patterns_fixture.h"

namespace bexo::testing {
namespace {

class ScreensTest : public GameUiFixture {
protected:
    void SetUp() override {
        prefs->SetString("BlahBlahBlackSheep", "1/1/2000");  // last played long ago: the day's bonus shows
        GameUiFixture::SetUp();
    }
    GameObject* At(const char* path) {
        GameObject* canvas = world->Find("/Canvas");
        if (!canvas) return nullptr;
        Transform* t = canvas->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    Button* ButtonAt(const char* path) {
        GameObject* go = At(path);
        return go ? go->GetComponent<Button>() : nullptr;
    }
    MenuScreen* Current() { return gm().menuSystem->CurrentScreen(); }
    std::string TextAt(const char* path) {
        GameObject* go = At(path);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};

TEST_F(ScreensTest, TheKeysTakeThePlayerFromTheFirstScreenIntoARun) {
    ASSERT_EQ(Current(), gm().dailyBonusMenu.get()) << "a launch greets with the day's bonus";
    Key(KeyCode::Return);
    ASSERT_EQ(Current(), gm().mainMenu.get()) << "its one button leads home";
    Seconds(1.2);  // the bonus fades out, then home fades in
    Button* play = ButtonAt("MainMenu/ButtonPlay");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(TextAt("MainMenu/Title"), "Valiant Bexo");
    EXPECT_EQ(EventSystem::Of(*world)->currentSelected(), play)
        << "the player is on the keys: the selection lands on Play once home has faded in";
    Key(KeyCode::Return);
    Seconds(0.6);
    EXPECT_FALSE(gm().mainMenu->gameObject()->activeSelf()) << "Play hides the menus for the villain's scene";
    Seconds(8);
    EXPECT_EQ(state(), GameState::Playing);
}

TEST_F(ScreensTest, AClickOnPlayStartsTheRunAndTheHudCountsIt) {
    Key(KeyCode::Escape);  // from the day's bonus home, as the back key does
    ASSERT_EQ(Current(), gm().mainMenu.get());
    Seconds(1.2);
    Click(ButtonAt("MainMenu/ButtonPlay"));
    Seconds(8);
    ASSERT_EQ(state(), GameState::Playing);
    Seconds(2);
    gm().creditsThisRace = 37;
    Frames(1);
    EXPECT_EQ(TextAt("HUD/Coins/CoinText"), "37");
    const long long metres = static_cast<long long>(std::floor(level().totalDistance));
    EXPECT_GT(metres, 0);
    EXPECT_EQ(TextAt("HUD/Distance/DistanceMeters"), std::to_string(metres) + " m");
}

TEST_F(ScreensTest, ThePauseButtonPausesAndResumeByKeyGoesOn) {
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    Button* pause = ButtonAt("HUD/ButtonPause");
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->gameObject()->activeInHierarchy()) << "shown with the HUD";
    Click(pause);
    ASSERT_EQ(state(), GameState::Paused);
    EXPECT_TRUE(gm().pauseMenu->gameObject()->activeSelf());
    // The pause screen's dim lies over the HUD: a second click on the pause button reaches nothing.
    Click(pause);
    EXPECT_EQ(state(), GameState::Paused);
    Key(KeyCode::Return);
    EXPECT_FALSE(gm().pauseMenu->gameObject()->activeSelf()) << "Enter pressed Resume";
    Seconds(5);
    EXPECT_EQ(state(), GameState::Playing) << "the countdown is over and the run goes on";
}

TEST_F(ScreensTest, ATouchThatBeginsOnThePauseButtonIsTheInterfacesUntilItLifts) {
    StartRun();
    hero().BtnTapInput();  // swipes steer and jump
    Button* pause = ButtonAt("HUD/ButtonPause");
    ASSERT_NE(pause, nullptr);
    EventSystem::Of(*world)->Layout();
    const Vector2 onPause = pause->screenRect().center();
    const Vector2 open{500, 300};
    struct Case {
        const char* name;
        Vector2 from, by;
        bool flick;  // lifted in the frame it first moves
        bool steers, jumps, pauses;
    };
    const Case cases[] = {
        {"dragged left in the open", open, {-300, 0}, false, true, false, false},
        {"flicked up in the open", open, {0, 120}, true, false, true, false},
        {"dragged left off the pause button", onPause, {-300, -40}, false, false, false, false},
        {"flicked up off the pause button", onPause, {-50, 60}, true, false, false, false},
        {"tapped on the pause button", onPause, {0, 0}, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(state(), GameState::Playing);
        const float x0 = hero().transform()->position().x;
        bool swipeSaw = false;  // the hero's swipe reader, in any frame of the touch's life
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                Frames(1);
                swipeSaw |= SwipeManager::SwipeDirection() != SwipeType::NONE;
            }
        };
        world->input.TouchDown(0, c.from);
        frames(1);
        if (!c.flick) {
            world->input.TouchMove(0, c.from + c.by);
            frames(2);
        }
        world->input.TouchUp(0, c.from + c.by);
        frames(3);
        EXPECT_EQ(swipeSaw, c.from != onPause);
        const float moved = hero().transform()->position().x - x0;
        if (c.steers) {
            EXPECT_LT(moved, -0.01f);
        } else {
            EXPECT_FLOAT_EQ(moved, 0.0f);
        }
        EXPECT_EQ(hero().jumpCount > 0, c.jumps);
        EXPECT_EQ(state() == GameState::Paused, c.pauses);
        Seconds(1.0);  // the jump window closes
    }
}

TEST_F(ScreensTest, UpOnTheDpadOrTheKeysMovesThroughMenusAndNeverJumps) {
    StartRun();
    InputMapper mapper;
    auto key = [](Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    };
    auto pad = [](Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = button;
        return e;
    };
    auto press = [&](SDL_Event down, SDL_Event up) {
        mapper.Apply(down, world->input);
        Frames(1);
        mapper.Apply(up, world->input);
        Frames(1);
    };
    struct Case {
        const char* name;
        SDL_Event down, up;
        bool jumps;
    };
    const Case cases[] = {
        {"gamepad A", pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
         pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A), true},
        {"d-pad up", pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
         pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP), false},
        {"Space", key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE), true},
        {"W", key(SDL_KEYDOWN, SDLK_w), key(SDL_KEYUP, SDLK_w), true},
        {"Up arrow", key(SDL_KEYDOWN, SDLK_UP), key(SDL_KEYUP, SDLK_UP), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(state(), GameState::Playing);
        press(c.down, c.up);
        EXPECT_EQ(hero().jumpCount > 0, c.jumps);
        Seconds(1.0);  // the jump window closes
    }

    Click(ButtonAt("HUD/ButtonPause"));
    ASSERT_EQ(state(), GameState::Paused);
    Button* resume = ButtonAt("PauseMenu/Card/ButtonResume");
    Button* home = ButtonAt("PauseMenu/Card/ButtonHome");
    ASSERT_NE(resume, nullptr);
    ASSERT_NE(home, nullptr);
    const EventSystem* events = EventSystem::Of(*world);
    const SDL_Event down = pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    const SDL_Event downUp = pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(down, downUp);  // the first press shows the selection
    EXPECT_EQ(events->currentSelected(), resume);
    press(down, downUp);
    EXPECT_EQ(events->currentSelected(), home);
    press(pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
          pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_EQ(events->currentSelected(), resume) << "the d-pad still moves through the menu";
}

TEST_F(ScreensTest, TheGameOverScreenOffersTheReviveOnlyWhileItStands) {
    StartRun();  // too short for the offer
    gm().creditsThisRace = 12;
    hero().Crash();
    Seconds(1.5);
    ASSERT_EQ(Current(), gm().restartMenu.get());
    Frames(1);
    EXPECT_FALSE(At("RestartMenu/Revive")->activeSelf());
    EXPECT_EQ(TextAt("RestartMenu/Crash/ImageCurrentScoreBG/TextCoinCollected"), "12");
    EXPECT_EQ(hero().homeButton.get(), At("RestartMenu/Crash/ButtonHome"))
        << "the hero can hide it after shots";
    Click(ButtonAt("RestartMenu/Crash/ButtonHome"));
    EXPECT_EQ(state(), GameState::InMenus);

    Seconds(1.5);
    ASSERT_EQ(Current(), gm().mainMenu.get());
    PlayerPrefs::SetInt("ShowTutorial", 1);
    Key(KeyCode::Return);  // Play, by key
    Seconds(8);
    ASSERT_EQ(state(), GameState::Playing);
    Seconds(12);
    hero().Crash();
    Seconds(1.5);
    ASSERT_EQ(RestartMenu::instance->window, RestartMenu::Window::Offer);
    Frames(1);
    EXPECT_TRUE(At("RestartMenu/Revive")->activeSelf());
    Button* coins = ButtonAt("RestartMenu/Revive/ButtonGRP/ButtonReviveCoin");
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->IsInteractable(), RestartMenu::instance->CanReviveWithCoins());
    EXPECT_EQ(TextAt("RestartMenu/Revive/ButtonGRP/ButtonReviveCoin/Price"), "500 coins");
    Click(ButtonAt("RestartMenu/Revive/ButtonNoThanks"));
    ASSERT_EQ(RestartMenu::instance->window, RestartMenu::Window::Crash);
    Seconds(3.2);  // Restart is held back a moment after the crash window opens
    const int started = gm().runsStarted;
    Key(KeyCode::Return);  // Restart is the crash window's first button
    Seconds(6);
    EXPECT_EQ(gm().runsStarted, started + 1);
    EXPECT_EQ(state(), GameState::Playing);
}

TEST_F(ScreensTest, TheHomeScreenDrawsItsTitleAndButton) {
    Key(KeyCode::Escape);
    Seconds(1.2);
    auto overlay = CreateNullUiOverlay();
    overlay->Render(*world, 1280, 720);
    const UiDrawList& frame = overlay->lastFrame();
    EXPECT_GT(frame.counts().shapes, 3u);
    GameObject* title = At("MainMenu/Title");
    ASSERT_NE(title, nullptr);
    const Font* font = Font::Get(FontStyle::Bold);
    if (!font) GTEST_SKIP() << "no DejaVu font installed";
    Rect ink = frame.InkOf(title->GetComponent<Text>());
    EXPECT_GT(ink.width, 500.0f) << "the title is drawn large";
    EXPECT_NEAR(ink.center().x, 640.0f, 8.0f) << "and centred";
    EXPECT_GT(ink.y, 720.0f * 0.6f) << "in the upper part of the screen";
}

TEST_F(ScreensTest, TheWorldIsCoveredWhileTheWarmUpWakesEveryPieceAndShowsWhenItEnds) {
    // The warm-up switches every theme piece on for a frame: behind the cover, so no piece is ever seen
    // and the window only makes the world ready. The menus show over the cover all along.
    auto overlay = CreateNullUiOverlay();
    auto renderer = CreateNullRenderer();
    uint32_t mostItemsCovered = 0;
    double uncoveredAt = -1.0;
    for (int f = 0; f < 180 && uncoveredAt < 0.0; ++f) {
        Frames(1);
        if (!overlay->HidesWorld(*world, 1280, 720)) {
            uncoveredAt = f / 60.0;
            break;
        }
        overlay->Render(*world, 1280, 720);
        renderer->Render(*world, 1280, 720);
        mostItemsCovered = std::max(mostItemsCovered, renderer->stats().items);
        EXPECT_GT(overlay->lastFrame().counts().glyphs, 0u) << "the home screen's words over the cover";
    }
    EXPECT_GT(mostItemsCovered, 500u) << "the warm-up woke the theme pieces while covered";
    EXPECT_GT(uncoveredAt, 0.5) << "covered from the first frame";
    EXPECT_LT(uncoveredAt, 2.0) << "and no longer than the warm-up";
    EXPECT_EQ(world->Find("/HideCanvas"), nullptr) << "the cover is gone";
    renderer->Render(*world, 1280, 720);
    EXPECT_LT(renderer->stats().items, 500u) << "the pieces asleep again";
}

TEST_F(ScreensTest, ASoundSettingsFileBringsNoNoticeHome) {
    Key(KeyCode::Escape);
    ASSERT_EQ(Current(), gm().mainMenu.get());
    GameObject* notice = At("MainMenu/Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeInHierarchy());
}

/// The game started on a settings file whose header was smashed, as the session opens it.
class DamagedSettingsScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        const std::filesystem::path db = dir.path() / "settings.db";
        {
            auto store = SettingsStore::Open(db, nullptr);
            ASSERT_TRUE(store);
            store->SetInt("TotalCredits", 1234);
        }
        std::string bytes;
        {
            std::ifstream in(db, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(bytes.size(), 100u);
        bytes.replace(0, 100, std::string(100, '\x5a'));
        std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;
        std::string error;
        prefs = SettingsStore::Open(db, &error);
        ASSERT_TRUE(prefs && prefs->recovery()) << error;
        ScreensTest::SetUp();
    }
    TempDir dir;
};

TEST_F(DamagedSettingsScreensTest, TheHomeScreenSaysOnceWhatBecameOfTheFile) {
    Key(KeyCode::Escape);
    Seconds(1.2);
    ASSERT_EQ(Current(), gm().mainMenu.get());
    GameObject* notice = At("MainMenu/Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeInHierarchy());
    const std::string text = TextAt("MainMenu/Notice/Text");
    EXPECT_NE(text.find("damaged"), std::string::npos) << text;
    EXPECT_NE(text.find(prefs->recovery()->movedTo.string()), std::string::npos)
        << "where the old file is kept";
    EXPECT_EQ(TextAt("MainMenu/Balance/Value"), "1234") << "the balance came through";

    // It sits clear of the Play button, and its words fit inside it.
    auto overlay = CreateNullUiOverlay();
    overlay->Render(*world, 1280, 720);
    const Rect panel = notice->GetComponent<Image>()->screenRect();
    const Rect play = At("MainMenu/ButtonPlay")->GetComponent<Image>()->screenRect();
    EXPECT_LE(panel.yMax(), play.yMin());
    EXPECT_GE(panel.yMin(), 0.0f);
    if (Font::Get(FontStyle::Regular)) {
        const Rect ink = overlay->lastFrame().InkOf(At("MainMenu/Notice/Text")->GetComponent<Text>());
        EXPECT_GT(ink.width, 100.0f);
        EXPECT_GE(ink.xMin(), panel.xMin());
        EXPECT_LE(ink.xMax(), panel.xMax());
        EXPECT_GE(ink.yMin(), panel.yMin());
        EXPECT_LE(ink.yMax(), panel.yMax());
    }

    Click(ButtonAt("MainMenu/Notice/ButtonOk"));
    EXPECT_FALSE(notice->activeInHierarchy()) << "OK dismisses it";
    GameObject* home = gm().mainMenu->gameObject();
    home->SetActive(false);
    Frames(1);
    home->SetActive(true);
    Frames(1);
    EXPECT_FALSE(notice->activeInHierarchy()) << "and it is not shown again";
}

}  // namespace
}  // namespace bexo::testing
