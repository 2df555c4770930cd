// The session's state machine driven frame by frame: the start chain, pause, revive, restart and home.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "app/session.h"
#include "content/main_scene.h"
#include "engine/audio/audio.h"
#include "engine/render/components.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/selectable.h"
#include "game/store/date_time_manager.h"
#include "game/track/placement.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"
#include "game_fixture.h"

using namespace bexo;
using bexo::testing::Fired;

namespace {
// Drives the session through the GameFixture helpers: gm(), hero() and level() reach into the
// scene, while Seconds and Frames move the clock in steps of 1/60 s. Many tests look one frame
// before a change is due and again on that frame, which pins the timing to a single frame.
class SessionTest : public bexo::testing::GameFixture {
protected:
    /// A button of the pause screen by name, as the player finds it there.
    Button* PauseButton(const char* name) {
        std::vector<Button*> buttons;
        // The true also takes in inactive children, so a button is found even while its screen is
        // hidden. The caller has to check for null, the answer when no button has the name.
        gm().pauseMenu->gameObject()->GetComponentsInChildren(buttons, true);
        for (Button* b : buttons)
            if (b->gameObject()->name == name) return b;
        return nullptr;
    }
};
}  // namespace

TEST_F(SessionTest, StartsInTheMenusOnTheHomeScreen) {
    EXPECT_EQ(state(), GameState::InMenus);
    MenuSystem* ms = gm().menuSystem.get();
    // Which of the two screens is up depends on the stored date of the last use, so either one is
    // accepted.
    EXPECT_TRUE(ms->IsCurrent(gm().mainMenu.get()) || ms->IsCurrent(gm().dailyBonusMenu.get()));
    EXPECT_EQ(Audio::MusicNow(), "IntroLoop");
}

// OnGamePlaying fires at 1.5 s although the state is still InMenus. OnAboutToPlay and its state
// come together at 2.5 s, and the Playing state follows at 3.5 s without firing OnGamePlaying
// again.
TEST_F(SessionTest, StartChainRunsOnItsExactTimings) {
    Fired playing(GameManager::OnGamePlaying), about(GameManager::OnAboutToPlay);
    // Raised by hand, so that the later checks can see when the chain clears the run flags.
    gm().brokenRecord = true;
    gm().OnStartGame1();
    struct Step {
        double at;  // seconds after OnStartGame1
        GameState state;
        uint64_t playing, about;
    };
    const Step steps[] = {
        {1.5 - 1.0 / 60, GameState::InMenus, 0, 0},     {1.5, GameState::InMenus, 1, 0},
        {2.5 - 1.0 / 60, GameState::InMenus, 1, 0},     {2.5, GameState::AboutToPlay, 1, 1},
        {3.5 - 1.0 / 60, GameState::AboutToPlay, 1, 1}, {3.5, GameState::Playing, 1, 1},
    };
    double now = 0;
    for (const Step& s : steps) {
        // The table holds times since the start, while Seconds takes a span. From 1.5 - 1/60 to
        // 1.5 that is one frame, and from there to the next row 59 frames.
        Seconds(s.at - now);
        now = s.at;
        EXPECT_EQ(state(), s.state) << "at " << s.at;
        EXPECT_EQ(playing(), s.playing) << "at " << s.at;
        EXPECT_EQ(about(), s.about) << "at " << s.at;
    }
    EXPECT_TRUE(gm().brokenRecord) << "the run flags are cleared only at 4 s";
    // The table ended at 3.5 s, so this reaches 4.0 s, and the next half second reaches 4.5 s.
    Seconds(0.5);
    EXPECT_FALSE(gm().brokenRecord && gm().targetDistance > 0);
    EXPECT_EQ(gm().creditsThisRace, 0);
    EXPECT_NE(Audio::MusicNow(), "GameLoop");
    Seconds(0.5);
    EXPECT_EQ(Audio::MusicNow(), "GameLoop") << "the run's music starts at 4.5 s";
    EXPECT_FALSE(gm().isRevived);
    EXPECT_EQ(gm().runsStarted, 1);
}

TEST_F(SessionTest, PauseFromPlayingOrBossFiresTwiceAndRestoresTheState) {
    for (GameState live : {GameState::Playing, GameState::Boss}) {
        SCOPED_TRACE(GameStateName(live));
        // Starts a run on the first pass only. That pass ends with the state back at Playing, so
        // the second goes on in the same run.
        if (state() != GameState::Playing) StartRun();
        // Set by hand, which spares the test the long ride to the boss; PauseGame has to remember
        // whichever live state it finds here.
        gm().state = live;
        // Made anew on each pass and after StartRun, so the counts cover this one pause and
        // resume.
        Fired paused(GameManager::OnGamePaused), resumed(GameManager::OnGameResumed);
        gm().PauseGame();
        EXPECT_EQ(paused(), 2u);
        EXPECT_EQ(state(), GameState::Paused);
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_TRUE(gm().menuSystem->IsCurrent(gm().pauseMenu.get()));
        float distance = level().totalDistance;
        Seconds(2);
        EXPECT_EQ(level().totalDistance, distance) << "the road stands still under the pause screen";
        gm().ResumeGame();
        // The clock runs again at once, but the state stays Paused for the four seconds of the
        // countdown and then goes back to the state saved by PauseGame.
        EXPECT_EQ(resumed(), 1u);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        Seconds(4.0 - 1.0 / 60);
        EXPECT_EQ(state(), GameState::Paused) << "the countdown holds the pause";
        Frames(1);
        EXPECT_EQ(state(), live);
    }
}

// The event goes out even in the menus, once instead of twice. The state and the time scale stay
// as they were, since there is no run to hold.
TEST_F(SessionTest, PauseOutsideARunFiresOnceAndShowsNothing) {
    Fired paused(GameManager::OnGamePaused);
    gm().PauseGame();
    EXPECT_EQ(paused(), 1u);
    EXPECT_EQ(state(), GameState::InMenus);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SessionTest, BackKeyPausesThenDuringTheCountdownShowsThePauseScreenAgain) {
    StartRun();
    // The key goes down before the frame that reads it and up right after, so each of these blocks
    // is a single press.
    world->input.KeyDown(KeyCode::Escape);
    Frames(1);
    world->input.KeyUp(KeyCode::Escape);
    EXPECT_EQ(state(), GameState::Paused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Back on the pause screen resumes with a new countdown.
    world->input.KeyDown(KeyCode::Escape);
    Frames(1);
    world->input.KeyUp(KeyCode::Escape);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(gm().menuSystem->IsCurrent(gm().pauseMenu.get()));
    Seconds(1);
    // Back while the countdown runs: the pause screen again.
    world->input.KeyDown(KeyCode::Escape);
    Frames(1);
    world->input.KeyUp(KeyCode::Escape);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(gm().menuSystem->IsCurrent(gm().pauseMenu.get()));
    // Longer than the four-second countdown, so a countdown left running behind the pause screen
    // would have ended the pause by now.
    Seconds(5);
    EXPECT_EQ(state(), GameState::Paused) << "the stopped countdown never ends the pause";
}

TEST_F(SessionTest, ReviveKeepsDistanceSectionAndCoins) {
    PlayerPrefs::SetInt("ShowTutorial", 1);  // the offer comes from 50 on
    // Enough for the revive, which costs 500: the balance must read 500 at the end.
    GameManager::SetTotalCredits(1000);
    StartRun();
    Seconds(10);
    gm().creditsThisRace = 37;
    // Read right before the crash with no frame between, so the distance can be compared for
    // equality once the road has stood still.
    float distance = level().totalDistance;
    int section = level().currentSection;
    ASSERT_GT(distance, 0.0f);
    hero().Crash();
    EXPECT_EQ(state(), GameState::Dead);
    // The game-over screen comes one second after the crash; the extra half second makes sure that
    // RestartMenu is up before its button is used.
    Seconds(1.5);
    ASSERT_TRUE(gm().menuSystem->IsCurrent(RestartMenu::instance));
    RestartMenu::instance->ReviveCoinsPressed();
    // The revive runs in two steps: Dead for one more second, then AboutToPlay for three, and
    // Playing four seconds after the press.
    Seconds(1.0 - 1.0 / 60);
    EXPECT_EQ(state(), GameState::Dead);
    Frames(1);
    EXPECT_EQ(state(), GameState::AboutToPlay);
    EXPECT_EQ(level().totalDistance, distance) << "the road stood still";
    Seconds(3.0 - 1.0 / 60);
    EXPECT_EQ(state(), GameState::AboutToPlay);
    Frames(1);
    EXPECT_EQ(state(), GameState::Playing) << "4 s after the revive";
    EXPECT_EQ(gm().creditsThisRace, 37);
    EXPECT_EQ(level().currentSection, section);
    // Only a lower bound, since the road may already have moved on the frame that turned to
    // Playing.
    EXPECT_GE(level().totalDistance, distance);
    EXPECT_EQ(gm().runsStarted, 1) << "a revive continues the same run";
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerReviveCount"), 1);
    EXPECT_EQ(GameManager::TotalCredits(), 500) << "the price came out of the balance";
}

TEST_F(SessionTest, RestartStartsOnSectionTenOnTheOpenRoad) {
    StartRun();
    // Far from 10, so that the section checked below can only come from the restart.
    level().currentSection = 27;
    // The run that ends was last paused in the boss phase; the new one must not inherit it.
    gm().state = GameState::Boss;
    gm().WaitGame();
    gm().ResumeGame();
    // Covers the four-second countdown with half a second to spare. The assert that follows makes
    // sure that Boss really was the remembered state before the run is ended.
    Seconds(4.5);
    ASSERT_EQ(state(), GameState::Boss);
    hero().Crash();
    Seconds(1.5);
    RestartMenu::instance->RestartPressed();
    Seconds(1.0);
    EXPECT_EQ(state(), GameState::AboutToPlay);
    EXPECT_EQ(level().currentSection, 10);
    EXPECT_EQ(level().totalDistance, 0.0f);
    // Well past the three seconds that AboutToPlay lasts. Playing here, and not Boss, shows that
    // the new run did not pick up the old run's saved state.
    Seconds(5);
    EXPECT_EQ(state(), GameState::Playing);
    EXPECT_EQ(gm().runsStarted, 2);
    EXPECT_EQ(gm().runsEnded, 1);
}

TEST_F(SessionTest, HomeCancelsAPendingStartChain) {
    Fired playing(GameManager::OnGamePlaying);
    gm().OnStartGame1();
    // Stops between the call and the first event at 1.5 s. The six seconds after RestartHome would
    // be enough for the whole chain to play out if it were still pending.
    Seconds(1.0);
    gm().RestartHome();
    Seconds(6);
    EXPECT_EQ(playing(), 0u) << "the chain never reached its second step";
    EXPECT_EQ(state(), GameState::InMenus);
    EXPECT_TRUE(gm().menuSystem->IsCurrent(gm().mainMenu.get()));
}

TEST_F(SessionTest, HomeFromThePauseScreenEndsTheRunGoesHomeAndBanksOnce) {
    StartRun();
    GameManager::AwardCredits(25);
    gm().PauseGame();
    MenuSystem* ms = gm().menuSystem.get();
    ASSERT_TRUE(ms->IsCurrent(gm().pauseMenu.get()));
    Button* home = PauseButton("ButtonHome");
    ASSERT_NE(home, nullptr);
    Fired menus(GameManager::OnGameMenus);

    // The run is ended and its coins are banked within the press itself, before any frame. The
    // second press finds the run already over and must change nothing: runsEnded and bankings both
    // stay at 1.
    home->Press();
    home->Press();  // a second press on the way home
    EXPECT_EQ(state(), GameState::InMenus);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(gm().runsEnded, 1);
    EXPECT_EQ(gm().creditsThisRace, 0);
    EXPECT_EQ(GameManager::TotalCredits(), 25);
    EXPECT_EQ(GameManager::LifetimeCredits(), 0) << "a run left from the pause screen adds no lifetime coins";
    EXPECT_EQ(gm().bankings, 1);
    // The state is InMenus at once, but OnGameMenus waits a second, so it is checked one frame
    // before and on the frame.
    Seconds(1.0 - 1.0 / 60);
    EXPECT_EQ(menus(), 0u);
    Frames(1);
    EXPECT_EQ(menus(), 1u) << "the home screen comes a second later";
    EXPECT_TRUE(ms->IsCurrent(gm().mainMenu.get()));
    EXPECT_FALSE(gm().pauseMenu->gameObject()->activeSelf());
    Seconds(1);
    EXPECT_EQ(state(), GameState::InMenus);

    // The next run crashes with nothing collected: the old run's coins are not banked again.
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    hero().Crash();
    Seconds(1.5);
    EXPECT_TRUE(ms->IsCurrent(RestartMenu::instance));
    // The second run collected nothing, so both totals stay at 25; 50 would mean that the first
    // run's coins were counted twice.
    EXPECT_EQ(GameManager::TotalCredits(), 25);
    EXPECT_EQ(gm().coinsBanked, 25);
    EXPECT_EQ(gm().runsEnded, 2);
}

TEST_F(SessionTest, EachWorldCountsItsOwnSession) {
    // A run that lays patterns, takes a crash and fires the events, then a second world after it.
    StartRun();
    hero().isCheating = true;  // rides through the traffic: the crash comes when the test says
    Seconds(20);
    hero().Crash();
    Seconds(1.5);
    // A copy, not a reference: the GameManager that owns the stats goes away with the world below.
    const SessionStats first = gm().stats;
    ASSERT_GT(first.patterns.patternsLaid, 0);
    ASSERT_EQ(first.eventsFired[SessionStats::kOnGamePlaying], 1u);
    ASSERT_EQ(first.eventsFired[SessionStats::kOnGameOut], 1u);

    // The old world is destroyed before the new one is made. With the assignment alone, the new
    // World would be constructed while the old one still lived.
    world.reset();
    world = std::make_unique<World>();
    content::BuildMainScene(*world);
    Frames(2);
    const SessionStats& second = gm().stats;
    EXPECT_NE(&second, &first);
    EXPECT_EQ(second.coinsCollected, 0);
    EXPECT_EQ(second.CollectedTotal(), 0);
    EXPECT_EQ(second.patterns.patternsLaid, 0);
    EXPECT_EQ(second.patterns.carsPlaced, 0);
    for (int e = 0; e < SessionStats::kEventCount; ++e) {
        // Building the scene brings up the home screen, which fires OnGameMenus once; each other
        // event must still stand at zero.
        const uint64_t expected = e == SessionStats::kOnGameMenus ? 1u : 0u;  // only the new home screen
        EXPECT_EQ(second.eventsFired[static_cast<size_t>(e)], expected)
            << SessionStats::kEventNames[static_cast<size_t>(e)];
    }

    StartRun();
    hero().isCheating = true;  // rides through the traffic: the crash comes when the test says
    Seconds(20);
    hero().Crash();
    EXPECT_EQ(gm().stats.eventsFired[SessionStats::kOnGameOut], 1u);
    EXPECT_EQ(gm().stats.eventsFired[SessionStats::kOnGamePlaying], 1u);
    EXPECT_GT(gm().stats.patterns.patternsLaid, 0);
    // The patterns differ between runs, so half as many again is allowed. After 40 in the first
    // world up to 60 would pass, while counts carried over would come to about 80.
    EXPECT_LE(gm().stats.patterns.patternsLaid, first.patterns.patternsLaid + first.patterns.patternsLaid / 2)
        << "not the sum of both worlds: " << gm().stats.patterns.patternsLaid << " after "
        << first.patterns.patternsLaid;
}

TEST_F(SessionTest, CrashEndsTheRunAndShowsTheGameOverScreenASecondLater) {
    StartRun();
    Fired out(GameManager::OnGameOut);
    hero().Crash();
    // Fired inside Crash itself: no frame has passed yet, and the state has already changed.
    EXPECT_EQ(out(), 1u);
    EXPECT_EQ(state(), GameState::Dead);
    EXPECT_EQ(gm().justLaunch, 1);
    Seconds(1.0 - 1.0 / 60);
    EXPECT_FALSE(gm().menuSystem->IsCurrent(RestartMenu::instance));
    Frames(1);
    EXPECT_TRUE(gm().menuSystem->IsCurrent(RestartMenu::instance));
}

TEST_F(SessionTest, BossComesOnTheTickOnceTheVillainDistanceIsPassed) {
    StartRun();
    hero().isCheating = true;  // traffic must not end the run before the cave
    Fired boss(GameManager::OnBossCome);
    ASSERT_TRUE(RenderSettings::active());
    // Kept by value before the boss comes, because the fog of the active settings is changed in
    // place.
    const Color roadFog = RenderSettings::active()->fogColor;
    ASSERT_NE(roadFog, FogColorBossTunnel::kTunnelFog);
    // Jumps past the distance at which the villain comes. The check is made on a tick and not on
    // each frame, hence the long wait that follows.
    level().totalDistance = 5000.0f;
    Seconds(10.5);
    EXPECT_EQ(boss(), 1u);
    EXPECT_EQ(state(), GameState::Boss);
    EXPECT_NE(level().bossLevel, BossLevel::NONE);
    Seconds(20);
    EXPECT_EQ(level().bossLevel, BossLevel::CAVE_BOSS) << "the bridge and the cave entrance were built";
    // The fade begins after kDelay seconds and takes 1 / kRate seconds, so a rate of 0.5 would
    // mean two seconds. The extra tenth lets the last step land on the exact colour.
    Seconds(FogColorBossTunnel::kDelay + 1.0 / FogColorBossTunnel::kRate + 0.1);
    EXPECT_EQ(RenderSettings::active()->fogColor, FogColorBossTunnel::kTunnelFog) << "the cave's own fog";
    // Read before BossDied, which uses this value to bring the road back and then sets it to zero.
    const int roadSection = level().lastSectionBeforeBoss;
    ASSERT_GT(roadSection, 0) << "the section the road left for the bridge is kept";

    gm().BossDied();
    EXPECT_EQ(level().bossLevel, BossLevel::NONE);
    EXPECT_EQ(level().currentSection, roadSection) << "the road returns to its section after the boss";
    EXPECT_EQ(level().lastSectionBeforeBoss, 0);
    Seconds(FogColorBossTunnel::kDelay + 1.0 / FogColorBossTunnel::kRate + 0.1);
    EXPECT_EQ(RenderSettings::active()->fogColor, roadFog) << "and to the road's fog";
}

TEST_F(SessionTest, ACrashInTheBossTunnelGivesTheRoadItsFogBack) {
    StartRun();
    const Color roadFog = RenderSettings::active()->fogColor;
    // The full length of one fade, delay included, plus a small margin; it is the same in both
    // directions.
    const double ease = FogColorBossTunnel::kDelay + 1.0 / FogColorBossTunnel::kRate + 0.1;
    FogColorBossTunnel::ChangeToTunnelColor();
    Seconds(1.0);
    // If the second call saved the current fog as the road's colour, the fade back would end on
    // the wrong one and the last check would fail.
    FogColorBossTunnel::ChangeToTunnelColor();  // the cave entrance built twice keeps the road's colour
    ASSERT_TRUE(FogColorBossTunnel::InTunnel());
    Seconds(ease);
    ASSERT_EQ(RenderSettings::active()->fogColor, FogColorBossTunnel::kTunnelFog);
    hero().Crash();
    // The flag drops with the crash itself, while the colour needs the whole fade to get back.
    EXPECT_FALSE(FogColorBossTunnel::InTunnel());
    Seconds(ease);  // on real time: the game-over screen's stopped clock does not hold it
    EXPECT_EQ(RenderSettings::active()->fogColor, roadFog);
}

// ---- the daily bonus card: once a calendar day at most ----------------------------------------------

TEST(DateTimeManager, ReadsShortDatesAndTurnsDownWhatIsNoDay) {
    // The order is month/day/year with slashes. Leading zeros are accepted, but the whole text has
    // to match, so one trailing space is enough to turn it down, and the day must exist in that
    // month and year.
    const struct {
        const char* text;
        std::optional<CalendarDate> date;
    } cases[] = {
        {"12/26/2026", CalendarDate{2026, 12, 26}},
        {"1/5/2027", CalendarDate{2027, 1, 5}},
        {"02/29/2024", CalendarDate{2024, 2, 29}},
        {"2/29/2023", std::nullopt},  // no leap day that year
        {"13/1/2026", std::nullopt},
        {"4/31/2026", std::nullopt},
        {"0/1/2026", std::nullopt},
        {"-1/1/2026", std::nullopt},
        {"12/26/2026 ", std::nullopt},
        {"12-26-2026", std::nullopt},
        {"2026/12/26", std::nullopt},
        {"", std::nullopt},
        {"baa baa", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeManager::ParseShortDate(c.text), c.date) << "'" << c.text << "'";
    // Written without leading zeros, the same form the tests expect in the settings.
    EXPECT_EQ(DateTimeManager::ShortDate({2026, 3, 7}), "3/7/2026");
}

namespace {
// Sets today to 26 December 2026, so that the stored dates in these tests are the same day or
// another one whenever the tests are run.
class DailyBonusTest : public bexo::testing::GameFixture {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, so that the first launch already sees the chosen day.
        DateTimeManager::SetToday(CalendarDate{2026, 12, 26});
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The chosen day is static and would carry over into later tests. It is cleared last, so
        // the base tear-down still runs on it.
        DateTimeManager::SetToday(std::nullopt);
    }
    /// A fresh launch on the same settings.
    void Relaunch() {
        // Only the world is replaced; prefs stays, which is what makes this a second launch and
        // not a new install.
        world.reset();
        world = std::make_unique<World>();
        content::BuildMainScene(*world);
        Frames(2);
    }
    bool BonusShown() { return gm().menuSystem->IsCurrent(gm().dailyBonusMenu.get()); }
    // The fallback text tells a missing key apart from one that holds an empty string.
    std::string Stored() { return prefs->GetString(DateTimeManager::kLastDateKey, "<none>"); }
};
}  // namespace

TEST_F(DailyBonusTest, TheCardShowsOnlyWhenTheLastUseWasAnotherDay) {
    const struct {
        const char* stored;  // null: nothing stored yet
        bool shown;
    } cases[] = {
        {nullptr, false},  // nothing stored reads as today
        {"12/26/2026", false}, {"12/25/2026", true},
        {"12/26/2025", true},  {"not a date", true},  // unreadable: a new day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        // Deleting the key is not the same as storing junk: no key reads as today and shows no
        // card, while text that is no date counts as another day and shows it. The same day a year
        // earlier also counts as another day.
        if (c.stored)
            prefs->SetString(DateTimeManager::kLastDateKey, c.stored);
        else
            prefs->DeleteKey(DateTimeManager::kLastDateKey);
        Relaunch();
        EXPECT_EQ(BonusShown(), c.shown);
        EXPECT_EQ(state(), GameState::InMenus);
    }
}

TEST_F(DailyBonusTest, LosingFocusStoresTodayExceptAsARunStartsOrEnds) {
    for (bool aboutToPlay : {false, true}) {
        SCOPED_TRACE(aboutToPlay ? "about to play" : "in the menus");
        // An old date as a marker: it is still there if the focus loss stored nothing, and
        // replaced by 12/26/2026 if it did.
        prefs->SetString(DateTimeManager::kLastDateKey, "1/1/2000");
        Relaunch();
        if (aboutToPlay) {
            gm().OnStartGame1();
            // Goes frame by frame for at most 300 frames and stops on the first one in
            // AboutToPlay, a state that lasts only a second.
            for (int f = 0; f < 5 * 60 && state() != GameState::AboutToPlay; ++f)
                Frames(1);
            ASSERT_EQ(state(), GameState::AboutToPlay);
        }
        // The loss of focus is noticed in the next frame, so the stored date can be read only
        // after that frame has run.
        world->input.SetFocus(false);
        Frames(1);
        EXPECT_EQ(Stored(), aboutToPlay ? "1/1/2000" : "12/26/2026");
        world->input.SetFocus(true);
        Frames(1);
    }
    // Mid-run, and after a crash.
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    // Marked again only once the run is going, so that the date read below can come from this
    // focus loss alone.
    prefs->SetString(DateTimeManager::kLastDateKey, "1/1/2000");
    world->input.SetFocus(false);
    Frames(1);
    EXPECT_EQ(Stored(), "12/26/2026") << "paused by the focus loss in the middle of a run";
    world->input.SetFocus(true);
    Frames(1);
    // The focus loss paused the run and getting the focus back does not resume it, so it is
    // resumed by hand and the countdown waited out before the crash.
    gm().ResumeGame();
    Seconds(4);
    hero().Crash();
    Frames(2);
    ASSERT_EQ(state(), GameState::Dead);
    prefs->SetString(DateTimeManager::kLastDateKey, "1/1/2000");
    world->input.SetFocus(false);
    Frames(1);
    EXPECT_EQ(Stored(), "1/1/2000") << "dead";
}

namespace {
// Sets an environment variable for the length of a scope, or removes it when value is null. The
// destructor puts back the old value, or removes the variable if there was none.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char* n, const char* value) : name(n) {
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // has changed the variable.
        if (const char* v = std::getenv(n)) old = v;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvVar() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

/// A folder for one test, removed with it.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const char* name) : path(std::filesystem::temp_directory_path() / name) {
        // Clears what a test that was cut short may have left under the same name, so each test
        // starts with an empty folder.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

/// Every file under `dir` with its bytes.
std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        // Folders are passed over, so an empty new folder does not show up in a comparison; added,
        // removed or changed files do.
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        // Keyed by the path relative to dir, so two snapshots are equal exactly when the same
        // files hold the same bytes.
        all[std::filesystem::relative(e.path(), dir).string()] =
            std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return all;
}

int DemoFolders() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        n += e.path().filename().string().starts_with("bexo-demo-");
    return n;
}
}  // namespace

TEST(SessionEnd, StoresTodayAsTheLastUse) {
    TempDir dir("bexo_session_end_test");
    DateTimeManager::SetToday(CalendarDate{2031, 7, 4});
    Options o;
    o.dataDir = dir.path.string();
    std::string error;
    {
        // The inner scope ends the session before the settings are opened again: the date is
        // stored as the session goes away, and the check must read it from the file.
        std::unique_ptr<GameSession> s = GameSession::Create(o, false, &error);
        ASSERT_NE(s, nullptr) << error;
        s->Frame(1.0 / 60.0);
    }
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(dir.path / kSettingsFileName, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetString(DateTimeManager::kLastDateKey, "<none>"), "7/4/2031");
    // Back to the real date, since the override would outlive this test.
    DateTimeManager::SetToday(std::nullopt);
}

// ---- the demo plays in a folder of its own -------------------------------------------------------

// A player's save (a copy, in a data home of the test's own) stays byte for byte what it was after the
// demo that stands in for a window nobody can open, and after a bare headless run.
TEST(Demo, NeverWritesThePlayersSave) {
    // Declared first and so destroyed last: the two variables are restored before the folder is
    // removed.
    TempDir home("bexo_demo_home_test");
    EnvVar xdg("XDG_DATA_HOME", home.path.c_str());
    EnvVar video("SDL_VIDEODRIVER", "dummy");  // no window can open
    const std::filesystem::path save = DefaultDataDir();
    // Must hold before anything is written. If the data folder did not follow XDG_DATA_HOME, the
    // lines below would write into a real save.
    ASSERT_EQ(save, home.path / "valiant-bexo");
    {
        std::filesystem::create_directories(save);
        std::string error;
        std::unique_ptr<SettingsStore> store = SettingsStore::Open(save / kSettingsFileName, &error);
        ASSERT_NE(store, nullptr) << error;
        store->SetInt("TotalCredits", 294);
        store->SetString(DateTimeManager::kLastDateKey, "1/1/2000");
        // Written out here, and the store is closed at the end of the scope, so the snapshot taken
        // next holds the finished file.
        ASSERT_TRUE(store->Save());
    }
    const std::map<std::string, std::string> before = Contents(save);
    ASSERT_FALSE(before.empty());
    // Compared with a count from before the launches and not with zero, as the temp folder may
    // already hold such folders from elsewhere.
    const int demos = DemoFolders();
    const char* launches[][5] = {
        {"bexo", "--seconds", "20", nullptr},                     // the window's fallback
        {"bexo", "--headless", "--autoplay", "--seconds", "20"},  // as `make play` without a display
    };
    for (const auto& argv : launches) {
        SCOPED_TRACE(argv[1]);
        // The first row fills only four of its five places and the last one is null, so its argc
        // is 3; the second row uses all five.
        const int argc = argv[4] ? 5 : 3;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunMain(argc, argv), 0);
        const std::string report = ::testing::internal::GetCapturedStdout();
        // Shows that a demo really played. Without this, a launch that gave up early would also
        // leave the save untouched.
        EXPECT_NE(report.find("runs started"), std::string::npos) << report;
        EXPECT_EQ(Contents(save), before);
        EXPECT_EQ(DemoFolders(), demos) << "the demo's folder is removed after it";
    }
    // The launches may leave logging switched off for the whole process, so it is turned on again
    // for the tests that follow.
    Debug::SetQuiet(false);
}

TEST_F(SessionTest, ARunCountsDownTheActiveOutfitsUsesAndNoKeyWithoutOne) {
    // No outfit is active on a fresh install: no run may count down a key of no name.
    StartRun();
    // The key is the outfit's name followed by _Uses_Left. With no active outfit the name is
    // empty, and this bare suffix is what would be left.
    EXPECT_FALSE(PlayerPrefs::Store()->HasKey("_Uses_Left"));
    hero().Crash();
    Seconds(1.5);

    PlayerPrefs::SetString("ActiveBexoName", "RedBexoCraft");
    PlayerPrefs::SetInt("RedBexoCraft_Uses_Left", 3);
    // Ends the first run and goes home, so that the next StartRun is a new run; it takes one use
    // off, from 3 to 2.
    gm().RestartHome();
    Seconds(2);
    StartRun();
    EXPECT_EQ(PlayerPrefs::GetInt("RedBexoCraft_Uses_Left", 0), 2);
    EXPECT_FALSE(PlayerPrefs::Store()->HasKey("_Uses_Left"));
}

// The text report counts the autopilot's own time apart from the game's: part of the wall time when it
// plays, nothing when nobody does. The JSON report keeps to counts that one seed repeats exactly.
TEST(HeadlessReportTest, CountsTheAutopilotsTimeApart) {
    for (bool autoplay : {true, false}) {
        SCOPED_TRACE(autoplay ? "autoplay" : "no pilot");
        TempDir dir("bexo_report_pilot_test");
        Options o;
        o.headless = true;
        o.autoplay = autoplay;
        o.seconds = 20;
        o.dataDir = dir.path.string();
        o.report = "text";
        std::ostringstream out;
        ASSERT_EQ(RunHeadless(o, out), 0);
        const std::string text = out.str();
        double wall = 0, pilot = -1;
        // Both marker texts are 19 characters long, hence the + 19 below. From there stod reads
        // the number and stops at the first character that is not part of it.
        const size_t in = text.find(" s of game time in ");
        const size_t took = text.find("the autopilot took ");
        ASSERT_NE(in, std::string::npos) << text;
        ASSERT_NE(took, std::string::npos) << text;
        wall = std::stod(text.substr(in + 19));
        pilot = std::stod(text.substr(took + 19));
        if (autoplay) {
            EXPECT_GT(pilot, 0.0);
            // The pilot's time is a share of the wall time, so it has to be the smaller of the
            // two.
            EXPECT_LT(pilot, wall);
        } else {
            EXPECT_EQ(pilot, 0.0);
        }
        o.report = "json";
        std::ostringstream json;
        ASSERT_EQ(RunHeadless(o, json), 0);
        // A measured time differs from run to run even with the same seed, so it must stay out of
        // the JSON. Output that is not valid JSON makes parse throw, which fails the test as well.
        EXPECT_FALSE(nlohmann::json::parse(json.str()).contains("autopilot_seconds"));
    }
}
