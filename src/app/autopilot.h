// Plays the game as a person would, through the same controls: it clicks the on-screen buttons it sees
// (Play, the daily bonus's Continue, pause, Resume or Home, after a crash revive, Restart or Home, now
// and then a run boost on the boost panel, and between runs the store: the carousel's arrows, an outfit's
// rent button when the coins cover it, a shop row, and the way back)
// with a finger on the screen, steers in each input mode in turn round the traffic it sees, goes for the
// coins and powerups it can take safely, and jumps; in a boss fight it keeps clear of what the villain
// throws and goes for the missile pickups. Like a person it looks away now and then and tires as
// a run goes on, and that is what ends its runs.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "game/core/game_state.h"

namespace bexo {

class PlayerControl;
enum class MobileInputMode;

class Autopilot {
public:
    /// `humanErrors` false: a pilot that never looks away nor tires (for tests of its driving).
    explicit Autopilot(uint64_t seed, bool humanErrors = true)
        : rng_(seed ^ 0xA5A5A5A5ull),
          panelRng_(seed ^ 0x5EED0B0057ull),
          storeRng_(seed ^ 0x5A0E5A0Eull),
          humanErrors_(humanErrors) {}
    /// Looks at the game and feeds this frame's input; call once per frame before the world steps.
    void Tick(World& world, double realSeconds);

    float maxDistance() const { return maxDistance_; }
    uint32_t statesSeen() const { return statesSeen_; }
    int modeRuns(int mode) const { return modeRuns_[mode]; }
    /// The pilot's eyes are off the road this frame.
    bool lookingAway() const { return now_ < lapseUntil_; }
    /// The line across the road the pilot is steering for.
    float targetX() const { return targetX_; }
    /// Buttons pressed down and let go on by the pilot's finger.
    int clicks() const { return clicks_; }
    /// Runs left from the pause screen's Home button.
    int pauseHomes() const { return pauseHomes_; }
    /// Presses on the boost panel's buttons.
    int boostPresses() const { return boostPresses_; }
    /// Times it has weighed the lines across the road and chosen one.
    int plans() const { return plans_; }
    /// Visits to the store, outfits rented there with coins, and shop rows bought.
    int storeVisits() const { return storeVisits_; }
    int storeRents() const { return storeRents_; }
    int storeBuys() const { return storeBuys_; }

    /// The finger the pilot presses buttons with (the steering swipes use finger 0).
    static constexpr int kButtonFinger = 1;

private:
    /// A car as the pilot reads it, relative to the hero: the x range the hero's centre must stay out of,
    /// the z range (grown by the hero's own length) it covers now, and how fast that range closes.
    struct Seen {
        float xMin, xMax, zNear, zFar, vz, height;
    };
    struct Pickup {
        float x, z, value;
    };
    static constexpr int kMaxSeen = 64;
    static constexpr int kMaxPickups = 160;
    static constexpr int kLines = 17;

    void InMenus(World& w);
    void StartOfPlay();
    void Drive(World& w, float dt);
    void Steer(World& w, float x, float target);
    /// The drive keys (-1 left, 0 none, 1 right) and the tilt the pilot gives for `target`.
    static int DriveKeys(float x, float steer, float tiltSpeed, float target);
    static float TiltFor(float x, float steer, float target);
    void AfterCrash(World& w);
    void InPause(World& w);
    /// On the home screen between runs, now and then: opens the store. Whether the finger went down.
    bool MaybeOpenStore(World& w);
    /// In the store: turns the carousel to an outfit it can afford and rents it, sometimes buys a shop row,
    /// then goes back home.
    void InStore(World& w);
    /// On some offers of the boost panel, presses one of its buttons: a boost it owns, or now and then a
    /// greyed one for the video that earns it. Whether the finger went down.
    bool UseBoostPanel(World& w);
    /// Puts the finger down on the middle of `b` if a player could press it now: laid out on screen,
    /// usable, and the front-most thing under that point. It is lifted on the next tick, and the event
    /// system turns the two into the button's click.
    bool Click(World& w, Component* button);
    /// The buttons of the screens, found once by where they sit.
    void FindButtons();
    void ReleaseKeys(World& w);
    void Press(World& w, int key);

    /// Reads the road ahead into seen_ and pickups_.
    void Look(PlayerControl* p, float lookAhead, float margin);
    /// Adds the roaming raiders in view to seen_, as Look does the cars.
    void LookAtRaiders(float speed, float heroZ, float lookAhead, float margin);
    /// In a boss fight, adds what the villain throws to seen_ and the missile pickups, worth more than
    /// anything else on the road, to pickups_.
    void LookBossFight(PlayerControl* p, float lookAhead, float margin);

    /// Where the hero will be across the road, step by step, if the pilot steers him for `target` from
    /// now: the pilot's own steering fed through the hero's steering, as PlayerControl::Move does it.
    static constexpr int kSteps = 80;
    static constexpr float kStep = 1.0f / 30.0f;
    struct Motion {
        MobileInputMode mode;
        float x, steer, lo, hi;
        float steerGain;  // steerSpeed times the speed multiplier's share
        float tiltSpeed;
        float sensitivity;
    };
    using Path = std::array<float, kSteps + 1>;
    static void Trajectory(const Motion& m, float target, Path& xs);
    /// Seconds until the hero on `path` first touches a car, the car's height in `height`; a large number
    /// when nothing is in the way. `late` widens every car's stay by the pilot's slowness.
    float HitTime(const Path& path, float late, float* height) const;
    /// What the pickups the hero meets on `path` before `until` are worth.
    float PickupValue(const Path& path, float speed, float until) const;
    /// The line to steer for, and whether to jump now.
    float ChooseLine(const Motion& m, float late, float speed, bool* jump);

    Rng rng_;
    /// The boost panel's choices draw from a stream of their own, so how often the panel shows does not
    /// change the pilot's driving.
    Rng panelRng_;
    // The store's decisions draw on a stream of their own, so the driving and the screens draw as before.
    Rng storeRng_;
    bool humanErrors_ = true;
    double now_ = 0.0;
    double nextAction_ = 0.0;
    double resumeAt_ = -1.0;
    double nextPause_ = -1.0;
    double nextJump_ = -1.0;
    double decideAt_ = -1.0;
    double nextLapse_ = 1e18, lapseUntil_ = -1.0, tiredAt_ = 1e18;
    float targetX_ = 0.0f;
    float lapseDrift_ = 0.0f;
    int planIn_ = 0;          // frames until the next look down the road
    double replanAt_ = -1.0;  // when the pilot next weighs the lines again
    int plannedSeen_ = -1;    // cars in view when it last did
    float heroHalfWidth_ = 0.1f, heroHalfLength_ = 0.2f, jumpClear_ = 0.0f;
    int runOfTiredness_ = -1;
    int mode_ = 0;
    bool buttonsFound_ = false;
    bool fingerDown_ = false;
    Vector2 fingerAt_;
    int clicks_ = 0, pauseHomes_ = 0, plans_ = 0;
    bool homeFromPause_ = false;
    Ref<Component> play_, bonusContinue_, pause_, resume_, pauseHome_, restart_, crashHome_, reviveCoins_,
        reviveVideo_, declineOffer_, retryCoins_, declineRetry_;
    std::array<Ref<Component>, 3> boostButtons_;
    Ref<Component> storeButton_, storeBack_, storeNext_, storePrevious_;
    bool storeWeighed_ = false;  // this stay on the home screen already decided about the store
    int storeTarget_ = -1;       // the carousel index of the outfit to rent, or -1
    bool storeShopDone_ = false;
    int storeActions_ = 0;  // looks at the store this visit; a visit that gets nowhere ends after a few
    int storeVisits_ = 0, storeRents_ = 0, storeBuys_ = 0;
    bool panelWasShown_ = false;
    double panelPressAt_ = -1.0;  // when to press the panel's button panelPick_, or -1
    int panelPick_ = 0;
    int boostPresses_ = 0;
    bool leftDown_ = false, rightDown_ = false;
    int releaseKey_ = -1;
    int swipeFrames_ = 0;
    float swipeDir_ = 0.0f;
    GameState lastState_ = GameState::InMenus;
    float maxDistance_ = 0.0f;
    uint32_t statesSeen_ = 0;
    int modeRuns_[4] = {0, 0, 0, 0};

    std::array<Seen, kMaxSeen> seen_{};
    int seenCount_ = 0;
    std::array<Pickup, kMaxPickups> pickups_{};
    int pickupCount_ = 0;
    Path path_{};
};

}  // namespace bexo
