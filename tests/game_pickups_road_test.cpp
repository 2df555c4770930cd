// Pickups on the real road: patterns lay coin rows, sections place powerups, the hero picks them up, and
// over many runs no pool runs dry and every placement and pickup comes home.
#include "app/autopilot.h"
#include "content/patterns_content.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/pool_ledger.h"
#include "game/pickups/pickup_spin.h"
#include "game/track/level_manager.h"
#include "pickups_fixture.h"

using namespace bexo;
using namespace bexo::testing;

namespace {

/// Stands in for the hero's pickup trigger: anything on the pickup layer it touches flies in.
class TouchPickups : public Component {
public:
    void OnTriggerEnter(Collider* other) override {
        if (other->gameObject()->layer != PowerupCollectable::PickupLayer()) return;
        if (auto* m = other->GetComponent<MoveToPlayer>()) m->ComeToPapa();
    }
};

struct PickupRoadTest : PickupsFixture {
    void SetUp() override {
        PickupsFixture::SetUp();
        if (!RootNamed("Patterns")) {
            content::PatternContent patterns;
            ASSERT_TRUE(content::BuildPatternsAndTraffic(*world, patterns));
            content::WirePatternContent(*world, patterns);
        }
        for (const Ref<LevelSection>& s : level().levelSections) {
            auto* spawner = s->GetComponent<PowerupSpawner>();
            if (!spawner) continue;
            if (spawner->powerupTemplates.empty()) spawner->powerupTemplates = {trafficClearTpl};
            if (auto* rs = dynamic_cast<RandomSection*>(s.get()))
                for (const Ref<GameObject>& b : rs->blocks)
                    if (b && !b->GetComponentInChildren<PowerupSpawnPoint>(true))
                        content::AddPowerupSpawnPoints(b->transform());
        }
        GameObject* h = hero().gameObject();
        if (!h->GetComponent<Rigidbody>()) {
            auto* body = h->AddComponent<Rigidbody>();
            body->isKinematic = true;
            body->useGravity = false;
        }
        auto* reach = h->AddComponent<SphereCollider>();
        reach->isTrigger = true;
        reach->radius = 0.45f;
        h->AddComponent<TouchPickups>();
    }
};

TEST_F(PickupRoadTest, ManyRunsNeverEmptyAPoolAndBringEveryPickupHome) {
    hero().isCheating = false;  // runs end as a player's do
    Autopilot pilot(11);
    PoolLedger ledger;
    Frames(30);
    ledger.Register();
    const ObjectType coinKinds[] = {ObjectType::COIN_STRAIGHT, ObjectType::COIN_CURVE,
                                    ObjectType::COIN_ZIGZAG, ObjectType::COIN_BAG};
    int lowest[4];
    for (int k = 0; k < 4; ++k)
        lowest[k] = gm().PoolOf(coinKinds[k])->childCount();
    int credits = static_cast<int>(gm().creditsAwarded);

    const int kRuns = 12;
    int frames = 0;
    while (gm().runsStarted < kRuns && frames < kRuns * 60 * 60 * 3) {
        if (!SoakFrame(pilot, ledger, frames)) return;
        for (int k = 0; k < 4; ++k)
            lowest[k] = std::min(lowest[k], gm().PoolOf(coinKinds[k])->childCount());
    }
    EXPECT_GE(gm().runsStarted, kRuns);
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(lowest[k], 0) << ObjectTypeName(coinKinds[k]) << " ran dry";
    EXPECT_GT(gm().stats.coinsCollected, 100) << "coins are picked up on the road";
    EXPECT_GT(gm().stats.CollectedTotal(), 0) << "and powerups too";
    EXPECT_GT(gm().creditsAwarded - credits, 0);
}

}  // namespace

// Pickups turning at different speeds and phases, interleaved in one frame, each face where its own
// speed and phase put it: the shared turn of a frame is never another speed's.
TEST(PickupSpinTurn, EachPickupFacesWhereItsOwnSpeedAndPhasePutIt) {
    World w;
    World::CurrentScope scope(&w);
    struct Case {
        float speed, phase;
    };
    const Case cases[] = {{180.0f, 0.0f}, {90.0f, 30.0f}, {180.0f, 45.0f}, {-120.0f, 10.0f},
                          {60.0f, 0.0f},  {250.0f, 5.0f}, {90.0f, 200.0f}};
    std::vector<PickupSpin*> spins;
    for (const Case& c : cases) {
        auto* s = w.CreateObject("Spin")->AddComponent<PickupSpin>();
        s->degreesPerSecond = c.speed;
        s->phase = c.phase;
        spins.push_back(s);
    }
    for (int f = 0; f < 90; ++f) {
        w.Step(1.0 / 60.0);
        const float t = Time::time();
        for (size_t i = 0; i < spins.size(); ++i) {
            const Quaternion want = Quaternion::AngleAxis(cases[i].phase + cases[i].speed * t, Vector3::up());
            ASSERT_LT(Quaternion::Angle(spins[i]->transform()->localRotation(), want), 0.05f)
                << "pickup " << i << " at frame " << f;
        }
    }
}
