// Powerups on the road and in force: how often a block gets one, the friend's cage, collection through
// the fly-in, one timed power at a time, the traffic-clear ally, cancelling, and the pickup counters.
#include <cmath>

#include "engine/anim/animator.h"
#include "game/core/game_manager.h"
#include "game/pickups/magnet_control.h"
#include "game/pickups/traffic_clear.h"
#include "game/pickups/vorkan_control.h"
#include "pickups_fixture.h"

using namespace bexo;
using namespace bexo::testing;

namespace {

// Places powerups on a test block, collects them through their fly-in and checks what the power
// does to credits, counters, the pool and the road. Pickups come from the shared pool under
// GameManager::Powerups() and must return there, whether by collection, by cancelling or by an
// explicit reset. A running power shows in three places that the tests compare: the isPowersActive
// flag, PowerupManager::ActivePowerup() and VorkanControl::instance. These do not all change at
// the same moment, so the order of waits and checks matters.
struct PowerupTest : PickupsFixture {
    PowerupSpawner* spawner = nullptr;
    GameObject* block = nullptr;

    // The base set-up runs first because it supplies the world and the templates used here. The
    // spawner gets a single template, so unless a test changes the list, each spawn that succeeds
    // is a traffic-clear.
    void SetUp() override {
        PickupsFixture::SetUp();
        ASSERT_NE(trafficClearTpl, nullptr);
        ASSERT_NE(vorkanTpl, nullptr);
        spawner = world->CreateObject("TestSpawner")->AddComponent<PowerupSpawner>();
        spawner->powerupTemplates = {trafficClearTpl};
        block = Block();
        for (float x : {-0.9f, 0.0f, 0.9f})
            content::AddPowerupSpawnPoint(block->transform(), {x, 0, 5});
        // The spawner places nothing outside play, so the state must be Playing. A multiplier of 1
        // lets tests compare awarded credits directly with creditBonus.
        gm().state = GameState::Playing;
        GameManager::SetCreditMultiplier(1.0f);
    }

    Transform* Powerups() { return GameManager::Powerups(); }
    /// A traffic-clear pickup lying on the test block.
    GameObject* LayTrafficClear(float x = 0.0f) {
        // Takes the pickup from the pool, so it returns null when none can be had. It stays on the
        // block until something sends it home; the tests rely on collection, cancelling or game
        // over for that.
        GameObject* p = GameManager::GetObject(trafficClearTpl, ObjectType::POWERUP);
        if (!p) return nullptr;
        p->transform()->SetParent(block->transform(), false);
        p->transform()->SetLocalPosition({x, 0, 8});
        return p;
    }
    void CollectPickup(GameObject* p) { Collect(p->GetComponent<MoveToPlayer>()); }
    // The true includes inactive children, so the power is found whether or not the pickup is
    // switched on at that moment.
    TrafficClear* PowerOf(GameObject* p) { return p->GetComponentInChildren<TrafficClear>(true); }
    // Null means there is none to hand out, which the tests read as Vorkan being out on the road.
    GameObject* VorkanInPool() { return GameManager::GetObject(vorkanTpl, ObjectType::POWERUP); }
    /// Share of `trials` spawns that placed a powerup, each given back at once.
    double SpawnRate(int trials) {
        // Each placed powerup goes back before the next trial, so the pool cannot run dry and pull
        // the rate down. That lets hundreds of trials run on a few pooled objects.
        int placed = 0;
        for (int i = 0; i < trials; ++i)
            if (GameObject* p = spawner->SpawnPowerups(block)) {
                ++placed;
                EXPECT_EQ(p->transform()->parent()->gameObject()->name, "PowerupSpawnPoint");
                GameManager::ResetObject(p, ObjectType::POWERUP);
            }
        // The cast comes before the division; with integers, 400 of 800 would give 0 instead of
        // 0.5.
        return static_cast<double>(placed) / trials;
    }
};

// The chance is a tenth of the rating but not less than one half: 3 gives 0.5, 6 gives 0.6 and 10
// gives 1.0.
TEST_F(PowerupTest, TheChanceOfAPowerupGrowsWithTheRating) {
    struct Case {
        int rating;
        float frequency;
    };
    for (Case c : {Case{0, 0.5f}, Case{3, 0.5f}, Case{5, 0.5f}, Case{6, 0.6f}, Case{9, 0.9f}, Case{10, 1.0f}})
        EXPECT_FLOAT_EQ(PowerupSpawner::FrequencyFor(c.rating), c.frequency) << c.rating;

    gm().difficultyRating = 3;
    double rate = SpawnRate(800);
    // The spawns are random, so the tolerance has to allow for chance. With 800 trials at 0.5 the
    // standard deviation is about 0.018, and 0.06 is more than three of those.
    EXPECT_NEAR(rate, 0.5, 0.06) << "about half the blocks at rating 3";
    // Spawning also refreshes the stored frequency from the current rating, so a change of rating
    // takes effect without setting the spawner up again.
    EXPECT_FLOAT_EQ(spawner->powerupFrequency, 0.5f);
    gm().difficultyRating = 8;
    EXPECT_NEAR(SpawnRate(800), 0.8, 0.05);
    gm().difficultyRating = 10;
    // At a chance of 1.0 luck plays no part, so the comparison is exact: a single miss in 300
    // fails the test.
    EXPECT_EQ(SpawnRate(300), 1.0) << "mixed mode: every block with a spawn point";
}

TEST_F(PowerupTest, NoPowerupIsPlacedWhenTheRoadCannotTakeOne) {
    // Rating 10 makes every permitted spawn succeed, so a rate of zero below can only come from
    // the condition under test.
    gm().difficultyRating = 10;
    struct Case {
        const char* why;
        GameState state;
        bool powersActive;
        bool points;
    };
    const Case cases[] = {
        {"in the menus", GameState::InMenus, false, true},
        {"in the boss fight", GameState::Boss, false, true},
        {"while a power runs", GameState::Playing, true, true},
        {"on a block without spawn points", GameState::Playing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        gm().state = c.state;
        gm().isPowersActive = c.powersActive;
        for (Transform* t : block->transform()->children())
            t->gameObject()->SetActive(c.points);
        EXPECT_EQ(SpawnRate(50), 0.0);
    }
    // A switched-off marker is no spawn point either.
    gm().state = GameState::Playing;
    gm().isPowersActive = false;
    // The objects are switched on again and only the component is disabled, so this checks the
    // component's own switch apart from the object's. The loop needs every child of the block to
    // carry a PowerupSpawnPoint.
    for (Transform* t : block->transform()->children()) {
        t->gameObject()->SetActive(true);
        t->gameObject()->GetComponent<PowerupSpawnPoint>()->SetEnabled(false);
    }
    EXPECT_EQ(SpawnRate(50), 0.0);
}

// There is one cage, and the spawner hands out that very object instead of a copy of the template.
// The template in the list only makes the cage a possible choice.
TEST_F(PowerupTest, TheCageIsPlacedOnlyWhileItWaitsInThePool) {
    gm().difficultyRating = 10;
    // This object lies in the pool and is the one to be placed. The next one has the same name but
    // sits under the templates, so the check on the returned pointer tells them apart.
    GameObject* cage = world->CreateObject(PowerupSpawner::kCageName, Powerups());
    GameObject* cageTpl = world->CreateObject(PowerupSpawner::kCageName, templates->transform());
    spawner->powerupTemplates = {cageTpl};
    GameObject* placed = spawner->SpawnPowerups(block);
    ASSERT_EQ(placed, cage);
    EXPECT_EQ(cage->transform()->parent()->gameObject()->name, "PowerupSpawnPoint");
    EXPECT_EQ(cage->transform()->localScale(), Vector3::one());

    // Out on the road: choosing the cage gives nothing, and no other template is tried instead.
    spawner->powerupTemplates = {cageTpl, trafficClearTpl};
    // At rating 10 every spawn picks a template. Half the picks fall on the absent cage and place
    // nothing, the other half place a traffic-clear, hence 0.5 and not 1.0.
    double rate = SpawnRate(400);
    EXPECT_NEAR(rate, 0.5, 0.08);
    EXPECT_EQ(spawner->SpawnCagedFriend(block), nullptr);

    GameManager::ResetObject(cage, ObjectType::POWERUP);  // the block's retirement brings it home
    EXPECT_EQ(spawner->SpawnCagedFriend(block), cage);
}

// Follows one coin from the call that starts the flight to its place in the pool. The start
// distance must exceed 5 so that the coin is still under way at the check after five frames.
TEST_F(PowerupTest, TheFlyInReachesTheHeroShrinkingAndCollectsOnArrival) {
    CoinSection* row = Row(block->transform(), false, 10);
    CoinCollectable* coin = All<CoinCollectable>(row->childCoinPosition->gameObject())[0];
    auto* fly = coin->GetComponent<MoveToPlayer>();
    float startDistance = coin->transform()->position().z - hero().transform()->position().z;
    ASSERT_GT(startDistance, 5.0f);
    fly->ComeToPapa();
    // Checked before any frame runs: the coin leaves its parent in the call itself, so a block
    // retired during the flight no longer has it as a child.
    EXPECT_EQ(coin->transform()->parent(), nullptr) << "off the road at once";
    Frames(5);
    EXPECT_TRUE(fly->willGo);
    float z = coin->transform()->position().z - hero().transform()->position().z;
    EXPECT_LT(z, startDistance);
    Seconds(2);
    EXPECT_FALSE(fly->willGo);
    ASSERT_EQ(coin->transform()->parent(), GameManager::LeftCoins()) << "collected on arrival";
    // Parked with the values it arrived with: within 0.01 of the hero along z, shrunk toward a quarter.
    EXPECT_LT(std::fabs(coin->transform()->localPosition().z - hero().transform()->position().z), 0.01f);
    // The two bounds together say that the shrink is nearly complete on arrival and does not go
    // below a quarter.
    EXPECT_LT(coin->transform()->localScale().x, 0.3f);
    EXPECT_GE(coin->transform()->localScale().x, 0.25f);
}

TEST_F(PowerupTest, WithTheCompanionOutPickupsFlyToHim) {
    GameObject* magnet = world->CreateObject("MagnetControl");
    auto* mc = magnet->AddComponent<MagnetControl>();
    GameObject* tiko = world->CreateObject("Tiko");
    GameObject* follow = world->CreateObject("TikoAnimGRP", tiko->transform());
    // The follow point is moved away from its parent, which stays where it was created. A coin
    // arriving at x 1.2 and z 0.5 therefore flew to the follow point and not to the companion's
    // root.
    follow->transform()->SetPosition({1.2f, 0.4f, 0.5f});
    mc->tikoInstance = tiko;
    mc->tikoFollow = follow->transform();

    CoinSection* row = Row(block->transform(), false, 10);
    CoinCollectable* coin = All<CoinCollectable>(row->childCoinPosition->gameObject())[0];
    coin->GetComponent<MoveToPlayer>()->ComeToPapa();
    Frames(40);
    // The local position serves in both cases: in flight the coin has no parent, so it equals the
    // world position, and parking keeps the values it arrived with.
    Vector3 at = coin->transform()->localPosition();  // parked, or still closing in
    EXPECT_NEAR(at.x, 1.2f, 0.05f);
    EXPECT_NEAR(at.z, 0.5f, 0.05f);
    Seconds(1);
    EXPECT_EQ(gm().stats.coinsCollected, 1);
}

TEST_F(PowerupTest, TrafficClearIsOnePowerAtATimeAndSweepsTimedPickupsOffTheRoad) {
    GameObject* first = LayTrafficClear(-0.9f);
    GameObject* second = LayTrafficClear(0.9f);
    ASSERT_TRUE(first && second);
    CoinSection* row = Row(block->transform(), false, 10);
    // The counters are read before collecting, so the checks below measure only what this one
    // pickup adds.
    int credits = gm().creditsThisRace;
    int counted = gm().stats.Collected("TrafficClear");
    int vorkans = gm().collectedVorkan;

    // One collection does everything checked down to the spawn rate: it pays the bonus, counts the
    // pickup, marks the power active, brings Vorkan out and clears the other timed pickup.
    CollectPickup(first);
    TrafficClear* tc = PowerOf(first);
    EXPECT_EQ(gm().creditsThisRace - credits, tc->creditBonus);
    EXPECT_EQ(gm().collectedVorkan - vorkans, 1);
    EXPECT_EQ(gm().stats.Collected("TrafficClear") - counted, 1);
    EXPECT_TRUE(gm().isPowersActive);
    EXPECT_TRUE(tc->isApplied);
    EXPECT_EQ(PowerupManager::ActivePowerup(), tc);
    EXPECT_EQ(first->transform()->parent(), Powerups()) << "the collected pickup is pooled";
    ASSERT_NE(VorkanControl::instance, nullptr);
    Transform* vorkan = VorkanControl::instance->transform();
    EXPECT_EQ(vorkan->parent(), nullptr);
    EXPECT_EQ(vorkan->position(), TrafficClear::kVorkanSpot);
    EXPECT_TRUE(VorkanControl::instance->anim->GetBool("COME"));
    EXPECT_EQ(VorkanInPool(), nullptr);

    // The second pickup was never collected, so only the sweep can have sent it home. The coin row
    // beside it shows that the sweep leaves coins alone.
    EXPECT_EQ(second->transform()->parent(), Powerups()) << "a lying timed pickup vanishes";
    EXPECT_EQ(row->childCoinPosition->transform()->parent(), row->transform()) << "coins stay";
    EXPECT_EQ(SpawnRate(50), 0.0) << "no new powerups while a power runs";

    // Another traffic-clear pickup collected meanwhile does nothing.
    credits = gm().creditsThisRace;
    // Laid by hand from the pool, because the spawner gives nothing while a power runs.
    GameObject* third = LayTrafficClear();
    ASSERT_NE(third, nullptr);
    CollectPickup(third);
    EXPECT_EQ(gm().creditsThisRace, credits);
    EXPECT_EQ(VorkanControl::instance->transform(), vorkan);

    // He leaves on his own after his stay, and is pooled a few seconds later.
    Seconds(VorkanControl::instance->stayDuration);
    // The power ends when he starts to leave, but his instance lives on for destructionDelay. The
    // delay can therefore still be read from it, and the extra 0.1 s takes the test past its end.
    EXPECT_FALSE(gm().isPowersActive);
    Seconds(VorkanControl::instance->destructionDelay + 0.1);
    EXPECT_EQ(VorkanControl::instance, nullptr);
    EXPECT_NE(VorkanInPool(), nullptr);
}

TEST_F(PowerupTest, CancelAllEndsTheActivePowerAndSendsTheAllyHome) {
    GameObject* p = LayTrafficClear();
    CollectPickup(p);
    ASSERT_TRUE(gm().isPowersActive);
    ASSERT_NE(PowerupManager::ActivePowerup(), nullptr);
    // The pointer is kept because the static instance becomes null once he is pooled, while the
    // object itself lives on and is checked under its new parent.
    VorkanControl* v = VorkanControl::instance;
    ASSERT_NE(v, nullptr);
    Seconds(2);

    // Active powerup, flag and COME are checked without a frame in between, so cancelling must
    // clear them in the call itself. Only the return to the pool waits for the delay.
    PowerupManager::CancelAll();
    EXPECT_EQ(PowerupManager::ActivePowerup(), nullptr);
    EXPECT_FALSE(gm().isPowersActive);
    EXPECT_FALSE(v->anim->GetBool("COME"));
    Seconds(v->destructionDelay + 0.1);
    EXPECT_EQ(VorkanControl::instance, nullptr);
    EXPECT_EQ(v->transform()->parent(), Powerups());
    PowerupManager::CancelAll();  // nothing left to cancel
    EXPECT_EQ(PowerupManager::ActivePowerup(), nullptr);

    // At game over lying timed pickups go home too.
    GameObject* lying = LayTrafficClear();
    GameManager::OnGameOut();
    EXPECT_EQ(lying->transform()->parent(), Powerups());
}

TEST_F(PowerupTest, ATrafficClearThatRefusedStaysActiveAndDoesNothingWhenCollectedAgain) {
    gm().state = GameState::Boss;
    GameObject* p = LayTrafficClear();
    int credits = gm().creditsThisRace;
    CollectPickup(p);
    TrafficClear* tc = PowerOf(p);
    EXPECT_EQ(gm().creditsThisRace, credits) << "nothing in a boss fight";
    EXPECT_EQ(VorkanControl::instance, nullptr);
    EXPECT_FALSE(gm().isPowersActive);
    // The two signs of a power differ here: the refused pickup is registered as the active powerup
    // although isPowersActive stays false. That registration is what the next part of the test
    // depends on.
    EXPECT_EQ(PowerupManager::ActivePowerup(), tc) << "still the active powerup";

    gm().state = GameState::Playing;
    // The same pickup, laid and collected again before the next cancel-all, does nothing.
    ASSERT_EQ(p->transform()->parent(), Powerups());
    // The pickup is put back by hand instead of through the pool, which might hand out a different
    // one.
    p->transform()->SetParent(block->transform(), false);
    p->transform()->SetLocalPosition({0, 0, 8});
    CollectPickup(p);
    EXPECT_EQ(gm().creditsThisRace, credits);
    EXPECT_EQ(VorkanControl::instance, nullptr);

    PowerupManager::CancelAll();
    CollectPickup(LayTrafficClear());
    // The baseline dates from before the first collection, so the difference covers all three: two
    // that paid nothing and one that paid a single bonus.
    EXPECT_EQ(gm().creditsThisRace - credits, tc->creditBonus) << "after cancel-all it works again";
    EXPECT_NE(VorkanControl::instance, nullptr);
}

TEST_F(PowerupTest, EachResumeDuringAVisitKeepsVorkanFourSecondsLonger) {
    CollectPickup(LayTrafficClear());
    VorkanControl* v = VorkanControl::instance;
    ASSERT_NE(v, nullptr);
    // Read before the resumes, because the extra time depends on the total count and not just on
    // the two added here.
    int resumesBefore = v->pauseCount;
    Seconds(3);
    GameManager::OnGameResumed();
    GameManager::OnGameResumed();
    EXPECT_TRUE(v->didResume);
    float stay = v->stayDuration + 4.0f * static_cast<float>(resumesBefore + 2);
    // Three seconds have already passed, so this wait ends half a second before the expected
    // departure and the next one half a second after it. Starting from a count of 0, the two
    // resumes add 8 s to stayDuration.
    Seconds(stay - 3.0 - 0.5);
    EXPECT_TRUE(v->anim->GetBool("COME"));
    Seconds(1.0);
    EXPECT_FALSE(v->anim->GetBool("COME"));
}

TEST_F(PowerupTest, PickupCountersAreReadyForEveryKindAndCountEachCollection) {
    // A reference, so the later checks see the counts as they change.
    const SessionStats& stats = gm().stats;
    for (const char* kind : SessionStats::kKnownKinds)
        EXPECT_EQ(stats.Collected(kind), 0) << kind << ": a fresh world counts from zero";
    CollectPickup(LayTrafficClear());
    EXPECT_EQ(stats.Collected("TrafficClear"), 1);
    EXPECT_EQ(stats.CollectedTotal(), 1);
    EXPECT_EQ(stats.kindCount, static_cast<int>(SessionStats::kKnownKinds.size()))
        << "a known kind takes no new slot";
}

// A slot of -1 means the kind has not been looked up yet; CountPickup fills it in. The first
// unlisted kind gets the index right after the known ones, and its second pickup adds to the same
// slot.
TEST(SessionStatsTest, AnUnlistedKindTakesAFreeSlotUntilTheTableIsFull) {
    SessionStats stats;
    int slot = -1;
    stats.CountPickup("Mystery", slot);
    stats.CountPickup("Mystery", slot);
    EXPECT_EQ(slot, static_cast<int>(SessionStats::kKnownKinds.size()));
    EXPECT_EQ(stats.Collected("Mystery"), 2);
    static const char* const kMore[] = {"K0", "K1", "K2", "K3", "K4",  "K5",
                                        "K6", "K7", "K8", "K9", "K10", "K11"};
    for (const char* kind : kMore) {
        // Each kind starts with its own -1; a slot carried over from the previous kind would
        // already point at that kind's entry.
        int s = -1;
        stats.CountPickup(kind, s);
    }
    // Mystery and K0 to K10 take the last 12 free slots, so K11 is the first kind refused. The
    // total is then 2 + 11 = 13, without K11.
    EXPECT_EQ(stats.kindCount, SessionStats::kMaxKinds);
    EXPECT_EQ(stats.Collected("K10"), 1);
    EXPECT_EQ(stats.Collected("K11"), 0) << "no slot left: not counted";
    EXPECT_EQ(stats.CollectedTotal(), 2 + 11);
}

}  // namespace
