// The clean-up behind the hero: cars that drive on their own go home once well behind him or fallen off
// the road, on a 2 s beat; parked cars wait for their block; boss obstacles go back to the obstacle pool.
#include <gtest/gtest.h>

#include "game/track/disable_behind.h"
#include "patterns_fixture.h"

using namespace bexo;
using namespace bexo::testing;

namespace {

class BehindCleanup : public PatternsFixture {
protected:
    void SetUp() override {
        PatternsFixture::SetUp();
        StopStreamer();
        gm().state = GameState::Playing;
        hero().speed = 0.0f;  // the road stands still: the cars stay where they are put
    }
    /// A car of the template taken out of the pool onto the road at `at`, as a pattern places it.
    EnemyCarEngine* Out(const char* name, Vector3 at) {
        GameObject* car = GameManager::GetObject(Template(name), ObjectType::OBSTACLE);
        EXPECT_TRUE(car) << name;
        if (!car) return nullptr;
        car->transform()->SetParent(nullptr);
        car->transform()->SetPosition(at);
        return car->GetComponent<EnemyCarEngine>();
    }
    bool Home(const Component* c) { return c->transform()->parent() == Pool(); }
};

}  // namespace

TEST_F(BehindCleanup, ADrivingCarGoesHomeOnTheBeatOnceBehindOrFallen) {
    struct Case {
        Vector3 at;
        bool home;
    };
    const Case cases[] = {
        {{0.9f, 0.0f, -7.9f}, false},   // just short of 8 behind
        {{0.9f, 0.0f, -8.1f}, true},    // just past it
        {{-0.9f, -9.9f, 5.0f}, false},  // sinking, not yet gone
        {{-0.9f, -10.1f, 5.0f}, true},  // fallen off the road
    };
    for (const Case& c : cases) {
        EnemyCarEngine* car = Out("SlowHatchback", c.at);
        ASSERT_TRUE(car);
        Seconds(1.9);
        EXPECT_FALSE(Home(car)) << "no look before 2 s, at z " << c.at.z << " y " << c.at.y;
        Seconds(0.2);
        EXPECT_EQ(Home(car), c.home) << "z " << c.at.z << " y " << c.at.y;
        if (!Home(car)) car->FakeDestroy();
    }
}

TEST_F(BehindCleanup, LaterLooksCatchACarThatFallsBehindAndAParkedCarIsLeftToItsBlock) {
    EnemyCarEngine* oncoming = Out("OncomingCoupe", {0.9f, 0.0f, 3.0f});
    EnemyCarEngine* parked = Out("ParkedSedan", {-0.9f, 0.0f, -20.0f});
    ASSERT_TRUE(oncoming && parked);
    Seconds(2.1);
    EXPECT_FALSE(Home(oncoming)) << "ahead at the first look";
    oncoming->transform()->SetPosition({0.9f, 0.0f, -12.0f});
    Seconds(1.5);
    EXPECT_FALSE(Home(oncoming)) << "waits for the next beat";
    Seconds(0.6);
    EXPECT_TRUE(Home(oncoming)) << "gone at the second look";
    EXPECT_FALSE(oncoming->placedBy) << "put back as it was";

    EXPECT_FALSE(Home(parked)) << "a parked car rides with its block, however far behind";
    EXPECT_FALSE(parked->GetComponent<DisableBehind>()->enabled());
    parked->FakeDestroy();

    // Out again, the same car is looked after afresh: the first look 2 s after it is back on the road.
    oncoming->transform()->SetParent(nullptr);
    oncoming->transform()->SetPosition({0.9f, 0.0f, -9.0f});
    Seconds(1.9);
    EXPECT_FALSE(Home(oncoming));
    Seconds(0.2);
    EXPECT_TRUE(Home(oncoming));
}

TEST_F(BehindCleanup, ABossObstacleGoesBackToTheObstaclePool) {
    struct Case {
        Vector3 at;
        bool home;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, -8.0f}, false},  // exactly 8 behind is not past it
        {{0.0f, 0.0f, -8.01f}, true},
        {{0.0f, -10.0f, 0.0f}, false},
        {{0.0f, -10.01f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        GameObject* rock = world->CreateObject("BossRock");
        rock->AddComponent<DisableBehindBoss>();
        rock->transform()->SetPosition(c.at);
        Seconds(2.1);
        EXPECT_EQ(rock->transform()->parent() == Pool(), c.home) << "z " << c.at.z << " y " << c.at.y;
        EXPECT_EQ(rock->activeInHierarchy(), !c.home) << "asleep in its pool";
    }
}
