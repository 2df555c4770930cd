// The camera rig driven through real sessions: the menu, play and game-out poses, the villain view, the
// follow with and without tap steering, the speed lines, the screenshot camera and the image effects.
#include <cmath>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/alloc_counter.h"
#include "app/runner.h"
#include "content/look/look.h"
#include "engine/render/components.h"
#include "game/camera/air_streak.h"
#include "game/camera/cam_follow.h"
#include "game/camera/camera_effect_manager.h"
#include "game/camera/screenshot_cam_control.h"
#include "game/core/session_stats.h"
#include "game/ui/restart_menu.h"
#include "game_fixture.h"

using namespace bexo;
using State = CamFollow::PlayerState;

namespace {

// Fixture for tests that start with the camera already on in the menus. SetUp stops at a fatal
// failure and the test body is then skipped, so the helpers below can use the camera without a
// null check. A test that needs a run calls StartRun itself.
class CameraTest : public bexo::testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        cam = world->Find("/GvrMainX/Head/Main Camera");
        ASSERT_NE(cam, nullptr);
        Seconds(3.5);  // the warm-up switches the camera on, in the menus
        ASSERT_TRUE(follow().enabled());
    }
    CamFollow& follow() { return *cam->GetComponent<CamFollow>(); }
    Transform* ct() { return cam->transform(); }
    // Makes a bare object to stand for a villain or a follow target; it has no components of its
    // own added here, since the camera calls in these tests take just a transform. The world holds
    // the object, so nothing here frees it.
    GameObject* Marker(Vector3 at) {
        GameObject* go = world->CreateObject("Marker");
        go->transform()->SetPosition(at);
        return go;
    }
    /// How far the camera's view misses `p`, in degrees.
    float AimError(Vector3 p) {
        Vector3 to = (p - ct()->position()).normalized();
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN; the clamp prevents that. A dot of 1 gives 0 degrees and a dot of 0 gives
        // 90.
        return std::acos(Mathf::Clamp(Vector3::Dot(ct()->forward(), to), -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Finds the name's index in kCameraPoseNames and reads the counter at the same index, so both
    // arrays must keep one order. An unknown name gives -1, which no expected count equals, so a
    // misspelling fails instead of passing as zero.
    int Poses(const char* name) {
        for (size_t i = 0; i < SessionStats::kCameraPoseNames.size(); ++i)
            if (std::string_view(SessionStats::kCameraPoseNames[i]) == name) return gm().stats.cameraPoses[i];
        return -1;
    }
    bool StreakOn() { return follow().airStreak->activeSelf(); }

    GameObject* cam = nullptr;
};

void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// The scene reaches the menus while the warm-up still holds the camera off; it must still show them.
TEST_F(CameraTest, TheMenusShowTheHeroFromTheFrontInThreeQuarterView) {
    EXPECT_EQ(follow().playerState, State::IDLE);
    ExpectNear(ct()->localPosition(), follow().camMenuPosition, 1e-4f);
    Vector3 at = hero().transform()->position();
    EXPECT_GT(ct()->position().z, at.z + 0.3f) << "in front of the hero, who faces +z";
    // A dot above 0.8 means the view is within about 37 degrees of straight back along z, which
    // leaves room for the three-quarter angle.
    EXPECT_GT(Vector3::Dot(ct()->forward(), Vector3::back()), 0.8f) << "looking back at his face";
    EXPECT_LT(AimError(at + Vector3(0, 0.2f, 0)), 15.0f) << "the hero is in the middle of the picture";
    EXPECT_GT(std::fabs(ct()->position().x - at.x), 0.15f) << "from a little to one side";
    // The pose is taken up while the camera is still off, and switching the camera on must not
    // count it a second time.
    EXPECT_EQ(Poses("menu"), 1);
}

// Uses the plain fixture because CameraTest waits 3.5 seconds in SetUp, and by then a swing into
// the menu pose could be over and go unseen.
class CameraWarmUpTest : public bexo::testing::GameFixture {};

TEST_F(CameraWarmUpTest, TheFirstPictureOfTheMenusIsAlreadyTheMenuPose) {
    // No swing from behind the hero on the home screen's first frames: the pose is there when the warm-up
    // switches the camera on.
    GameObject* cam = world->Find("/GvrMainX/Head/Main Camera");
    ASSERT_NE(cam, nullptr);
    CamFollow* follow = cam->GetComponent<CamFollow>();
    // Steps one frame at a time so that the check below lands on the first frame with the camera
    // on. The limit of 600 frames turns a camera that stays off into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 600 && !follow->enabled(); ++i)
        Frames(1);
    ASSERT_TRUE(follow->enabled());
    EXPECT_LT((cam->transform()->localPosition() - follow->camMenuPosition).magnitude(), 1e-4f);
}

TEST_F(CameraTest, APoseChangeStopsTheRoutineBeforeIt) {
    StartRun();
    GameObject* near = Marker({3, 0, 20});
    GameObject* far = Marker({-3, 0, 60});
    follow().MoveCamToVillain(near->transform());
    // The handle is copied now because the next MoveCamToVillain puts a new routine in camEnum,
    // and the test must still be able to ask about the old one.
    RoutineHandle first = follow().camEnum;
    ASSERT_TRUE(follow().IsRunning(first));
    follow().MoveCamToVillain(far->transform());
    EXPECT_FALSE(follow().IsRunning(first));
    EXPECT_TRUE(follow().IsRunning(follow().camEnum));
    Frames(30);
    // Compared in world space, since the villain stands in the world; the menu, play and game-out
    // poses are compared as local positions under the camera's parent.
    ExpectNear(ct()->position(), far->transform()->position() + CamFollow::kVillainOffset, 0.02f);
    EXPECT_LT(AimError(far->transform()->position()), 1.0f);
    EXPECT_EQ(follow().playerState, State::SHOWING_BOSS);
    // Both calls count, although the second cut the first one short.
    EXPECT_EQ(Poses("showing_boss"), 2);

    // The run ends while the villain is in view: the camera leaves him for the game-out pose.
    RoutineHandle villain = follow().camEnum;
    hero().Crash();
    // Checked with no frame in between: the crash itself has to stop the villain routine.
    EXPECT_FALSE(follow().IsRunning(villain));
    EXPECT_EQ(follow().playerState, State::DEAD);
    EXPECT_FALSE(StreakOn());
    // Longer than the three seconds the villain view holds. A routine that had survived the crash
    // would have set the state back to PLAYING by now.
    Seconds(3.5);
    EXPECT_EQ(follow().playerState, State::DEAD) << "the villain view's end does not take over";
    ExpectNear(ct()->localPosition(), follow().camDeadPosition, 1e-4f);
    Vector3 at = hero().transform()->position();
    EXPECT_LT(AimError(at), 1.0f);
    EXPECT_GT(ct()->position().y, at.y + 0.8f) << "from above";
    EXPECT_LT(ct()->position().z, at.z - 0.8f) << "and behind";
}

TEST_F(CameraTest, TheVillainViewHoldsThreeSecondsThenFollowsTheHeroAgain) {
    StartRun();
    GameObject* v = Marker({2, 0, 15});
    follow().MoveCamToVillain(v->transform());
    // The two waits bracket the hold: 2.5 seconds is still inside it, and 3.5 seconds in total is
    // past it.
    Seconds(2.5);
    EXPECT_EQ(follow().playerState, State::SHOWING_BOSS);
    Seconds(1.0);
    EXPECT_EQ(follow().playerState, State::PLAYING);
    // The state changes at once but the camera needs time to travel back, so the position is
    // checked two seconds later.
    Seconds(2);
    EXPECT_NEAR(ct()->localPosition().z, follow().camPlayPosition.z, 0.01f);
}

TEST_F(CameraTest, ARevivedRunGoesBackFromTheGameOutPoseToThePlayPose) {
    PlayerPrefs::SetInt("ShowTutorial", 1);
    // The revive below is bought with coins, so the credits have to be there before the button is
    // pressed.
    GameManager::SetTotalCredits(1000);
    StartRun();
    Seconds(10);  // past the distance where a revive is offered
    hero().Crash();
    Seconds(1.5);
    EXPECT_EQ(follow().playerState, State::DEAD);
    ExpectNear(ct()->localPosition(), follow().camDeadPosition, 1e-4f);
    // Fatal, because pressing the revive button makes sense only while the restart menu is the
    // current one.
    ASSERT_TRUE(gm().menuSystem->IsCurrent(RestartMenu::instance));
    RestartMenu::instance->ReviveCoinsPressed();
    Seconds(4.0);
    ASSERT_EQ(state(), GameState::Playing);
    EXPECT_EQ(follow().playerState, State::PLAYING);
    Seconds(2);
    Vector3 p = ct()->localPosition();
    // Just y and z are compared with the play pose; x depends on where the follow target stands
    // sideways.
    EXPECT_NEAR(p.y, follow().camPlayPosition.y, 1e-3f);
    EXPECT_NEAR(p.z, follow().camPlayPosition.z, 1e-3f);
    EXPECT_LT(Quaternion::Angle(ct()->localRotation(), follow().camPlayRotation), 0.5f);
    // One play pose for the start and one for the revive, while the single crash gives one
    // game-out pose.
    EXPECT_EQ(Poses("play"), 2);
    EXPECT_EQ(Poses("dead"), 1);
}

// The target stands 2.5 to the side. With WillTap at 1 the camera goes to x = 1.0, which is 0.4 of
// the move; with WillTap at 0 it goes the whole 2.5.
TEST_F(CameraTest, TapSteeringTakesLessOfTheHerosSidewaysMove) {
    struct Case {
        int willTap;
        float cameraX;
    };
    for (Case c : {Case{1, 1.0f}, Case{0, 2.5f}}) {
        SCOPED_TRACE(c.willTap);
        PlayerPrefs::SetInt("WillTap", c.willTap);
        // The first case starts the run and the second goes on in it, so the second relies on the
        // pause and resume to read the new setting.
        if (state() != GameState::Playing) StartRun();
        // The steering is read when a run starts or resumes: a pause and resume picks up the change.
        gm().PauseGame();
        gm().ResumeGame();
        Seconds(4.5);
        ASSERT_EQ(state(), GameState::Playing);
        // A fixed marker replaces the hero as target, so nothing that happens in the run can shift
        // the expected x while the camera settles.
        follow().SetTarget(Marker({2.5f, 0, 0})->transform());
        Seconds(2);
        EXPECT_NEAR(ct()->localPosition().x, c.cameraX, 1e-3f);
        EXPECT_EQ(follow().isTouch, c.willTap == 1);
    }
}

TEST_F(CameraTest, PauseTakesTheSpeedLinesAwayAtOnceAndResumeBringsThemBackFiveSecondsLater) {
    StartRun();
    EXPECT_FALSE(StreakOn());
    Seconds(5.2);
    ASSERT_TRUE(StreakOn()) << "five seconds into play";
    gm().PauseGame();
    EXPECT_FALSE(StreakOn());
    // Longer than the five-second delay, so a timer that went on counting during the pause would
    // show the lines here.
    Seconds(7);
    EXPECT_FALSE(StreakOn()) << "not while paused";
    gm().ResumeGame();
    // The waits of 4.9 and then 0.2 seconds bracket the five-second mark, counted from the resume.
    // Time played before the pause earns no credit: the delay starts again from zero.
    Seconds(4.9);
    EXPECT_FALSE(StreakOn());
    Seconds(0.2);
    EXPECT_TRUE(StreakOn());
}

// The camera's part of a steady run allocates nothing, the speed lines' first showing included.
TEST_F(CameraTest, TheFollowAndTheSpeedLinesAllocateNothingInARun) {
    StartRun();
    // Leaves the first second of the run, with the work of starting it, outside the measured
    // window.
    Seconds(1);
    // The lines must still be off here. The window then runs from second 1 to second 6 and
    // contains their first showing at second 5.
    ASSERT_FALSE(StreakOn());
    const uint64_t before = HeapAllocationCount();
    Seconds(5);
    ASSERT_TRUE(StreakOn());
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
}

// The streaks rush toward the camera and keep to the edges of the picture, leaving its middle clear.
TEST_F(CameraTest, SpeedLinesRushPastNearTheEdgesOfThePicture) {
    GameObject* lines = follow().airStreak.get();
    // Switched on by hand in the menus, so the streaks can be checked without a run and its
    // five-second delay.
    lines->SetActive(true);
    auto* streak = lines->GetComponent<AirStreak>();
    ASSERT_GE(streak->streakCount(), 6u);
    Camera* c = cam->GetComponent<Camera>();
    // Half the height and half the width of the view at distance 1, for a 16:9 picture. At a field
    // of view of 60 degrees, ty is about 0.577 and tx about 1.026.
    const float ty = std::tan(0.5f * c->fieldOfView * Mathf::Deg2Rad), tx = ty * 16.0f / 9.0f;
    Transform* first = lines->transform()->GetChild(0);
    float z0 = first->localPosition().z;
    Frames(1);
    EXPECT_LT(first->localPosition().z, z0);
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        for (Transform* s : lines->transform()->children()) {
            Vector3 p = s->localPosition();
            // The far end, where the streak is nearest the middle of the picture.
            float fz = p.z + look::kAirStreakLength;
            // Distance from the picture's middle as a share of its half size at depth fz: 0 is the
            // centre, 1 the middle of an edge and about 1.41 a corner. Dividing by fz matters,
            // because the same sideways offset looks closer to the centre the farther away it is.
            float r = std::hypot(p.x / (fz * tx), p.y / (fz * ty));
            ASSERT_GT(r, 0.5f) << "frame " << f;
            // With its far end still beyond the near plane, a streak has a positive fz, so the
            // ratio above means a place in the picture.
            ASSERT_GT(fz, c->nearClipPlane);
        }
    }
}

TEST_F(CameraTest, ThePinchKeepsTheFieldOfViewBetweenTenAndOneHundredFifty) {
    Camera* c = cam->GetComponent<Camera>();
    // The key needs a frame while it is down to be noticed, and its release lets the second press
    // at the end count as a new one.
    world->input.KeyDown(KeyCode::F9);
    Frames(1);
    world->input.KeyUp(KeyCode::F9);
    auto* shot = cam->GetComponent<ScreenShotCamControl>();
    ASSERT_EQ(shot->mode, ScreenShotCamControl::Mode::ON);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // While the mode is on, the camera hangs under the rotator instead of its usual parent, so
    // turning the rotator carries the camera round.
    EXPECT_EQ(ct()->parent(), shot->rotator->transform());

    struct Pinch {
        float step;  // change in finger distance each frame
        float bound;
    };
    // The field of view carries over from case to case, so each one drives it to the opposite
    // bound. The small steps creep there: the gap goes from 100 to 1260, or from 1200 to 40, in 29
    // moves. The large ones must hit the bound in a jump or two: 100, 500, 900, or 1200 straight
    // to 300.
    for (Pinch p :
         {Pinch{40.0f, 10.0f}, Pinch{-40.0f, 150.0f}, Pinch{400.0f, 10.0f}, Pinch{-900.0f, 150.0f}}) {
        SCOPED_TRACE(p.step);
        float gap = p.step > 0 ? 100.0f : 1200.0f;
        // The fingers stay level and equally far from x = 640, so the gap changes while their
        // midpoint rests.
        world->input.TouchDown(0, {640.0f - gap / 2, 360});
        world->input.TouchDown(1, {640.0f + gap / 2, 360});
        // One frame with both fingers down lets the starting gap be seen before the first move
        // changes it.
        Frames(1);
        for (int f = 0; f < 40 && gap + p.step > 0 && gap + p.step < 1280; ++f) {
            gap += p.step;
            world->input.TouchMove(0, {640.0f - gap / 2, 360});
            world->input.TouchMove(1, {640.0f + gap / 2, 360});
            Frames(1);
            // Checked after each move, since an overshoot put right a frame later would not show
            // in the final value.
            ASSERT_GE(c->fieldOfView, 10.0f);
            ASSERT_LE(c->fieldOfView, 150.0f);
        }
        EXPECT_EQ(c->fieldOfView, p.bound);
        world->input.TouchUp(0, {640.0f - gap / 2, 360});
        world->input.TouchUp(1, {640.0f + gap / 2, 360});
        Frames(1);
    }

    world->input.KeyDown(KeyCode::F9);
    Frames(1);
    world->input.KeyUp(KeyCode::F9);
    EXPECT_EQ(shot->mode, ScreenShotCamControl::Mode::OFF);
    // The last pinch left the field of view at 150, so leaving the mode has to restore it.
    EXPECT_EQ(c->fieldOfView, 60.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(ct()->parent()->gameObject()->name, "Head");
    Frames(2);
    EXPECT_EQ(world->Find("rotator"), nullptr);
    Seconds(2);
    ExpectNear(ct()->localPosition(), follow().camMenuPosition, 1e-4f);  // back in the menus' pose
}

// Leaving the screenshot camera on the pause screen leaves the game paused.
TEST_F(CameraTest, TheScreenshotCameraGivesBackTheTimeScaleItFound) {
    StartRun();
    gm().PauseGame();
    ASSERT_EQ(Time::timeScale(), 0.0f);
    auto* shot = cam->GetComponent<ScreenShotCamControl>();
    // Called directly, with no key press and no frame between, so nothing else can touch the time
    // scale before the check.
    shot->Init();
    shot->Disable();
    // A Disable that simply set the scale to 1 would pass the pinch test, where time was running
    // before, and fail here.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    float distance = level().totalDistance;
    Seconds(1);
    EXPECT_EQ(level().totalDistance, distance);
    EXPECT_EQ(state(), GameState::Paused);
}

TEST_F(CameraTest, ADragOrbitsTheCameraRoundTheHero) {
    world->input.KeyDown(KeyCode::F9);
    Frames(1);
    world->input.KeyUp(KeyCode::F9);
    auto* shot = cam->GetComponent<ScreenShotCamControl>();
    Transform* pivot = shot->rotator->transform();
    Vector3 at = hero().transform()->position();
    float radius = (ct()->position() - at).magnitude();
    world->input.TouchDown(0, {600, 300});
    Frames(1);
    // Twenty small moves take the finger 80 across and 20 along y, from (600, 300) to (680, 320).
    for (int f = 1; f <= 20; ++f) {
        world->input.TouchMove(
            0, {600.0f + 4.0f * static_cast<float>(f), 300.0f + 1.0f * static_cast<float>(f)});
        Frames(1);
    }
    // Euler angles may come back as 359 where -1 is meant. DeltaAngle from 0 gives the signed
    // short way, so the checks for turn and roll hold on both sides of zero.
    Vector3 e = pivot->eulerAngles();
    EXPECT_GT(Mathf::Abs(Mathf::DeltaAngle(0.0f, e.y)), 5.0f) << "a horizontal drag turns the camera round";
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, e.z), 0.0f, 1e-3f) << "never rolled";
    EXPECT_NEAR((ct()->position() - at).magnitude(), radius, 1e-3f) << "at the same distance from the hero";
    EXPECT_EQ(follow().playerState, State::IDLE);
}

TEST_F(CameraTest, TheEffectsSwitchTogetherAndTheChoiceIsKept) {
    auto* fx = cam->GetComponent<CameraEffectManager>();
    auto* vignette = cam->GetComponent<Vignette>();
    EXPECT_TRUE(vignette->enabled()) << "on without a stored choice";
    fx->ToggleEffects(false);
    EXPECT_FALSE(vignette->enabled());
    EXPECT_EQ(PlayerPrefs::GetString("IsEffectsOn"), "false");

    struct Case {
        const char* stored;
        bool on;
    };
    // The text "false" switches the effects off; unreadable text counts as on, the same as no
    // stored choice.
    for (Case c : {Case{"false", false}, Case{"true", true}, Case{"garbage", true}}) {
        SCOPED_TRACE(c.stored);
        PlayerPrefs::SetString("IsEffectsOn", c.stored);
        // The old world is destroyed before the new one is built; assigning directly would have
        // both alive for a moment. From here on fx, vignette and the fixture's cam point into the
        // destroyed world, so the camera is looked up again. The stored preference outlives the
        // world.
        world.reset();
        world = std::make_unique<World>();
        content::BuildMainScene(*world);
        Frames(2);
        GameObject* again = world->Find("/GvrMainX/Head/Main Camera");
        EXPECT_EQ(again->GetComponent<Vignette>()->enabled(), c.on);
    }
}

// The headless report names each pose with the times the camera took it up: once per visit to the
// menus, per start or revive of a run, and per run's end.
TEST(CameraReport, TheHeadlessReportCountsEachPoseAsItIsTakenUp) {
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.seconds = 300;  // a few runs, boss fights among them
    o.report = "json";
    o.dataDir = (std::filesystem::temp_directory_path() / "bexo_camera_report").string();
    // Starts from an empty data folder, so that saved data from an earlier run cannot change the
    // counts.
    std::filesystem::remove_all(o.dataDir);
    Debug::SetQuiet(true);
    std::ostringstream out;
    ASSERT_EQ(RunHeadless(o, out), 0);
    Debug::SetQuiet(false);
    std::filesystem::remove_all(o.dataDir);
    auto j = nlohmann::json::parse(out.str());
    ASSERT_TRUE(j.contains("camera_poses"));
    const auto& poses = j["camera_poses"];
    const auto& events = j["events"];
    EXPECT_GE(poses["menu"].get<int>(), 1);
    EXPECT_EQ(poses["play"].get<int>(), events["OnGamePlaying"].get<int>());
    EXPECT_EQ(poses["dead"].get<int>(), events["OnGameOut"].get<int>());
    // Without at least one crash, the equality above could hold as 0 = 0 and show nothing.
    EXPECT_GE(poses["dead"].get<int>(), 1) << "the autopilot crashed at least once in five minutes";
    // An upper bound and not an equality, because a run can end after a villain is met but before
    // he is in place.
    EXPECT_LE(poses["showing_boss"].get<int>(), j["bosses_met"].get<int>())
        << "the villain view is taken once by each villain who reaches his place";
    EXPECT_TRUE(j.contains("helmet_saves")) << "the other fields stay";
}
