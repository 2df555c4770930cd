// Coin rows, coins and credit pickups: placements taken and given back, coins paid through the run's
// multiplier and restored by a reset, bags of credits, the coin reserve, the burst and the heap merge.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "game/core/game_manager.h"
#include "game/core/pool_ledger.h"
#include "pickups_fixture.h"

using namespace bexo;
using namespace bexo::testing;

namespace {

// Adds short ways to the pools, to the parent that holds collected coins and to a row's coins.
// Coins reads the placement the row holds at that moment, so call it before ResetCoins, which
// empties that reference. The coin pointers stay good afterwards, as the coins are moved between
// parents and not destroyed.
struct CoinTest : PickupsFixture {
    Transform* Pool(ObjectType t) { return gm().PoolOf(t); }
    Transform* Left() { return GameManager::LeftCoins(); }
    std::vector<CoinCollectable*> Coins(CoinSection* row) {
        return All<CoinCollectable>(row->childCoinPosition->gameObject());
    }
};

// The curve flag is decided first. Without it a count of 2 gives a bag, 3 a zigzag, and the other
// counts tried, 7 and 10, a straight line.
TEST_F(CoinTest, ARowTakesThePlacementItsSettingsAskFor) {
    struct Case {
        bool willCurve;
        int coinCount;
        const char* placement;
        ObjectType pool;
    };
    const Case cases[] = {
        {false, 10, "CoinPlacement", ObjectType::COIN_STRAIGHT},
        {false, 7, "CoinPlacement", ObjectType::COIN_STRAIGHT},
        {false, 2, "CoinPlacementBag", ObjectType::COIN_BAG},
        {false, 3, "CoinPlacementZigZag", ObjectType::COIN_ZIGZAG},
        {true, 2, "CoinPlacementCurve", ObjectType::COIN_CURVE},  // a curve whatever the count says
        {true, 3, "CoinPlacementCurve", ObjectType::COIN_CURVE},
        {true, 10, "CoinPlacementCurve", ObjectType::COIN_CURVE},
    };
    GameObject* block = Block();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.willCurve << "/" << c.coinCount);
        // Read before Row is called, because creating the row already takes its placement out of
        // the pool.
        int before = Pool(c.pool)->childCount();
        CoinSection* row = Row(block->transform(), c.willCurve, c.coinCount, {0.9f, 0, 4});
        ASSERT_TRUE(row->childCoinPosition);
        // Kept apart from the row, whose own reference is empty after the reset.
        Transform* p = row->childCoinPosition->transform();
        EXPECT_EQ(p->gameObject()->name, c.placement);
        EXPECT_EQ(p->parent(), row->transform());
        // The offset (0.9, 0, 4) belongs to the row; the placement sits exactly on it.
        EXPECT_EQ(p->localPosition(), Vector3::zero());
        EXPECT_EQ(Pool(c.pool)->childCount(), before - 1);
        row->ResetCoins();
        EXPECT_EQ(p->parent(), Pool(c.pool)) << "given back on reset";
        EXPECT_FALSE(row->childCoinPosition);
    }
}

// With the block turned by 30 degrees, the zigzag ends up at 30 in the world. The straight line
// hangs under an equally turned row but keeps a world rotation of zero, so its local rotation must
// cancel the row's.
TEST_F(CoinTest, AZigZagTurnsWithItsRowAndOtherRowsKeepTheRoadsHeading) {
    GameObject* block = Block();
    block->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    CoinSection* zig = Row(block->transform(), false, 3);
    CoinSection* line = Row(block->transform(), false, 10);
    EXPECT_LT(
        Quaternion::Angle(zig->childCoinPosition->transform()->rotation(), block->transform()->rotation()),
        0.01f);
    EXPECT_LT(Quaternion::Angle(line->childCoinPosition->transform()->rotation(), Quaternion::identity()),
              0.01f);
}

TEST_F(CoinTest, ACoinPaysItsValueThroughTheRunsMultiplier) {
    struct Case {
        float multiplier;
        int expected;  // a coin is worth 1; awards are rounded up
    };
    // At 1.5 a coin worth 1 comes to 1.5 credits and is rounded up to 2, the same award as at 2.0.
    const Case cases[] = {{1.0f, 1}, {2.0f, 2}, {1.5f, 2}, {3.0f, 3}};
    GameObject* block = Block();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        GameManager::SetCreditMultiplier(c.multiplier);
        CoinSection* row = Row(block->transform(), false, 10);
        CoinCollectable* coin = Coins(row)[0];
        // Credits add up over the cases, so each case compares with the value just before its own
        // coin.
        int credits = gm().creditsThisRace;
        int64_t collected = gm().stats.coinsCollected;
        Collect(coin->GetComponent<MoveToPlayer>());
        EXPECT_EQ(gm().creditsThisRace - credits, c.expected);
        // This counter is for coins and not credits: it rises by 1 even when the multiplier is 3.
        EXPECT_EQ(gm().stats.coinsCollected - collected, 1);
        EXPECT_EQ(coin->transform()->parent(), Left()) << "parked until the row is reset";
        // Brings the coin back and frees the placement, so the next case starts with a full pool.
        row->ResetCoins();
    }
}

TEST_F(CoinTest, TheStoreItemDoublesEveryAward) {
    GameObject* item = world->CreateObject("Doubler");
    item->AddComponent<CreditMultiplier>()->Apply();
    // Apply sets the run's own multiplier, and the coin below is then paid through the same path
    // as in the test before.
    EXPECT_FLOAT_EQ(gm().creditMultiplier, 2.0f);
    int credits = gm().creditsThisRace;
    CoinSection* row = Row(Block()->transform(), false, 10);
    Collect(Coins(row)[2]->GetComponent<MoveToPlayer>());
    EXPECT_EQ(gm().creditsThisRace - credits, 2);
}

TEST_F(CoinTest, AResetPutsCollectedCoinsBackAtTheirSpotsAtFullSize) {
    GameObject* block = Block();
    CoinSection* row = Row(block->transform(), false, 10, {-0.9f, 0, 3});
    ChildCoinPosition* placement = row->childCoinPosition.get();
    std::vector<CoinCollectable*> coins = Coins(row);
    // The placement's own list has to match the coins found under it, since the checks after the
    // reset go through the coins found here.
    ASSERT_EQ(coins.size(), placement->childCoins.size());
    // Coin 0 is collected and coin 1 is left in flight, so a third is needed as one that is never
    // touched.
    ASSERT_GE(coins.size(), 3u);
    // Noted before any coin moves. They are local positions, so they stay comparable wherever the
    // placement goes.
    std::vector<Vector3> spots;
    for (CoinCollectable* c : coins)
        spots.push_back(c->transform()->localPosition());

    Collect(coins[0]->GetComponent<MoveToPlayer>());
    coins[1]->GetComponent<MoveToPlayer>()->ComeToPapa();  // still flying when the pattern is reset
    // Three frames are too few for coin 1 to arrive: it has left its placement but is not yet
    // parked with the collected ones.
    Frames(3);
    EXPECT_LT(coins[0]->transform()->localScale().x, 0.5f) << "shrunk on the way in";
    EXPECT_EQ(coins[1]->transform()->parent(), nullptr);

    row->ResetCoins();
    for (size_t i = 0; i < coins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(coins[i]->transform()->parent(), placement->transform());
        EXPECT_EQ(coins[i]->transform()->localPosition(), spots[i]);
        EXPECT_EQ(coins[i]->transform()->localScale(), Vector3::one());
    }
    EXPECT_EQ(Left()->childCount(), 0);

    // The freed placement serves the next row; the coin that was flying lies still in it.
    while (Pool(ObjectType::COIN_STRAIGHT)->GetChild(0)->gameObject() != placement->gameObject())
        Row(Block({0, 0, 200})->transform(), false, 10);
    // A row takes the first child of the pool, and the loop above used up rows until the freed
    // placement came to the front. This row therefore gets that very placement.
    CoinSection* again = Row(block->transform(), false, 10);
    ASSERT_EQ(again->childCoinPosition.get(), placement);
    Vector3 at = coins[1]->transform()->position();
    Frames(10);
    // A flight that the reset had merely hidden would start again once the placement is in use,
    // and the coin would drift from its spot within these ten frames.
    EXPECT_FALSE(coins[1]->GetComponent<MoveToPlayer>()->willGo);
    EXPECT_EQ(coins[1]->transform()->position(), at);
}

TEST_F(CoinTest, ABagPaysItsCreditsAndGoesHomeWithItsRow) {
    // With a multiplier of 1 the award equals kBagValue exactly.
    GameManager::SetCreditMultiplier(1.0f);
    Transform* bags = Pool(ObjectType::COIN_BAG);
    int inPool = bags->childCount();
    CoinSection* row = Row(Block()->transform(), false, 2);
    ChildCoinPosition* placement = row->childCoinPosition.get();
    // A bag placement carries its content in childPickups and not as coins, so it takes a
    // different way through collect and reset.
    ASSERT_EQ(placement->childPickups.size(), 1u);
    PowerupCollectable* bag = placement->childPickups[0].get();
    // Noted before collecting, which moves the bag to another parent and shrinks it.
    Vector3 spot = bag->transform()->localPosition();
    int credits = gm().creditsThisRace;
    int bagsBefore = gm().stats.Collected("BagOfCredits");

    Collect(bag->GetComponent<MoveToPlayer>());
    EXPECT_EQ(gm().creditsThisRace - credits, content::kBagValue);
    EXPECT_EQ(gm().stats.Collected("BagOfCredits") - bagsBefore, 1);
    EXPECT_EQ(PowerupManager::ActivePowerup(), nullptr) << "an instant pickup is never the active one";
    EXPECT_EQ(bag->transform()->parent(), Left());
    Transform* burst = hero().transform()->Find("CoinBurst/CoinBurstFX");
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->gameObject()->activeSelf()) << "the bag sets off the coin burst";

    row->ResetCoins();
    EXPECT_EQ(placement->transform()->parent(), bags);
    EXPECT_EQ(bags->childCount(), inPool);
    // The reset works on two levels: the bag returns to its placement, and the placement returns
    // to the pool.
    EXPECT_EQ(bag->transform()->parent(), placement->transform());
    EXPECT_EQ(bag->transform()->localPosition(), spot);
    EXPECT_EQ(bag->transform()->localScale(), Vector3::one());
}

TEST_F(CoinTest, RowsNeverLoseAPlacementNorTakeOneThatServesAnotherRow) {
    GameObject* block = Block();
    Transform* pool = Pool(ObjectType::COIN_STRAIGHT);
    int total = pool->childCount();
    CoinSection* a = Row(block->transform(), false, 10);
    ChildCoinPosition* first = a->childCoinPosition.get();
    // Enabled again with no reset in between: the placement it held goes back first.
    a->gameObject()->SetActive(false);
    // Enabling takes a placement again. The count stays at total - 1 because the old one is
    // returned in the same step; otherwise it would fall to total - 2 and a placement would be
    // lost.
    a->gameObject()->SetActive(true);
    EXPECT_EQ(pool->childCount(), total - 1);
    EXPECT_EQ(first->transform()->parent(), pool);

    // A row reset twice must not pull away the placement that a later row has taken meanwhile.
    ChildCoinPosition* held = a->childCoinPosition.get();
    a->ResetCoins();
    // Turns the pool round until the placement just returned is at the front, where the next row
    // takes from.
    while (pool->GetChild(0)->gameObject() != held->gameObject())
        pool->GetChild(0)->SetAsLastSibling();
    CoinSection* b = Row(block->transform(), false, 10);
    ASSERT_EQ(b->childCoinPosition.get(), held);
    // Row a gave this placement up at its first reset. A second reset that still acted on it would
    // pull it out from under row b in the middle of use.
    a->ResetCoins();
    EXPECT_EQ(held->transform()->parent(), b->transform());
}

TEST_F(CoinTest, PoolsAndCoinsAreConservedOverCollectAndResetCycles) {
    const ObjectType kinds[] = {ObjectType::COIN_STRAIGHT, ObjectType::COIN_CURVE, ObjectType::COIN_ZIGZAG,
                                ObjectType::COIN_BAG};
    // Totals are taken while the pools are full; each later count is measured against them.
    int totals[4];
    size_t coinTotal = 0;
    for (int k = 0; k < 4; ++k) {
        totals[k] = Pool(kinds[k])->childCount();
        ASSERT_GT(totals[k], 0);
        coinTotal += All<CoinCollectable>(Pool(kinds[k])->gameObject()).size();
    }
    GameObject* block = Block();
    for (int cycle = 0; cycle < 6; ++cycle) {
        SCOPED_TRACE(cycle);
        std::vector<CoinSection*> rows = {
            Row(block->transform(), false, 10), Row(block->transform(), true, 10),
            Row(block->transform(), false, 3), Row(block->transform(), false, 2),
            Row(block->transform(), false, 10)};
        // In the order of kinds: the five rows above take two straight placements, one curve, one
        // zigzag and one bag.
        int out[4] = {2, 1, 1, 1};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Pool(kinds[k])->childCount() + out[k], totals[k]);
        for (CoinSection* r : rows) {
            auto coins = All<CoinCollectable>(r->childCoinPosition->gameObject());
            // The stride is 1, 2 or 3 as the cycle goes on: every coin in cycles 0 and 3, every
            // second in 1 and 4, every third in 2 and 5. As the wait below alternates between 5
            // and 90 frames, the six cycles cover each stride with both waits.
            for (size_t i = 0; i < coins.size(); i += 1 + static_cast<size_t>(cycle % 3))
                coins[i]->GetComponent<MoveToPlayer>()->ComeToPapa();
            for (PowerupCollectable* p : r->childCoinPosition->childPickups)
                p->GetComponent<MoveToPlayer>()->ComeToPapa();
        }
        Frames(cycle % 2 ? 90 : 5);  // every second cycle resets while coins are still flying
        for (CoinSection* r : rows)
            r->ResetCoins();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Pool(kinds[k])->childCount(), totals[k]);
        EXPECT_EQ(Left()->childCount(), 0);
        // Coins are counted anew because a pool can have its full number of placements while one
        // of them lacks a coin.
        size_t coins = 0;
        for (int k = 0; k < 4; ++k)
            coins += All<CoinCollectable>(Pool(kinds[k])->gameObject()).size();
        EXPECT_EQ(coins, coinTotal);
    }
}

TEST_F(CoinTest, TheLedgersInCountFollowsThePoolsAsMembersLeaveComeBackAndGo) {
    PoolLedger ledger;
    // Registered while the pools are still full, so the placements there now are the ledger's
    // members.
    ledger.Register();
    const ObjectType kind = ObjectType::COIN_STRAIGHT;
    const int total = Pool(kind)->childCount();
    // Leaves placements in the pool after one is taken by a row, so that the stranger added later
    // is not its first child.
    ASSERT_GT(total, 2);
    EXPECT_EQ(ledger.In(kind), total);
    GameObject* block = Block();
    CoinSection* row = Row(block->transform(), false, 10);
    // In and Count are two ways to ask for the same number, and they are compared after changes to
    // catch one drifting from the other.
    EXPECT_EQ(ledger.In(kind), ledger.Count(kind).in);
    EXPECT_EQ(ledger.In(kind), total - 1) << "a row took one placement out";
    // This raises the pool's childCount but not the ledger's figure, so the ledger cannot simply
    // count children.
    GameObject* stranger = world->CreateObject("stranger", Pool(kind));
    EXPECT_EQ(ledger.In(kind), total - 1) << "an object that is no member does not count";
    row->ResetCoins();
    EXPECT_EQ(ledger.In(kind), total);
    // Destroying a member lowers the count and marks one as lost, unlike a member on loan to a
    // row, which can still come back.
    world->DestroyImmediate(Pool(kind)->GetChild(0)->gameObject());
    EXPECT_EQ(ledger.In(kind), ledger.Count(kind).in);
    EXPECT_EQ(ledger.In(kind), total - 1);
    EXPECT_EQ(ledger.Count(kind).lost, 1);
    world->DestroyImmediate(stranger);
    // The pool itself goes, with the placements still in it; the ledger must cope with a missing
    // pool and report zero.
    world->DestroyImmediate(Pool(kind)->gameObject());
    EXPECT_EQ(ledger.In(kind), 0) << "with its pool gone nothing is in it";
    EXPECT_EQ(ledger.Count(kind).in, 0);
}

TEST_F(CoinTest, TheReserveHoldsItsCopiesAndSleepsFromTheSecondFrame) {
    GameObject* tpl = world->CreateObject("ReserveCoin");
    tpl->SetActive(false);
    GameObject* reserve = world->CreateObject("Reserve");
    auto* r = reserve->AddComponent<MakeCoinReserve>();
    // Set after the component is added and before the first frame, which works because the copies
    // are made in that frame and not on adding.
    r->coin = tpl;
    r->count = 7;
    Frames(1);
    EXPECT_EQ(reserve->transform()->childCount(), 7);
    for (Transform* c : reserve->transform()->children()) {
        // The copies carry the template's plain name, with no suffix for a copy.
        EXPECT_EQ(c->gameObject()->name, "ReserveCoin");
        EXPECT_EQ(c->position(), Vector3::zero());
    }
    // The reserve is still awake after the frame that fills it and switches itself off in the
    // next.
    EXPECT_TRUE(reserve->activeSelf());
    Frames(1);
    EXPECT_FALSE(reserve->activeSelf());
}

TEST_F(CoinTest, EnablingTheBurstTwiceRestartsItAndItEndsAfterItsTime) {
    Transform* holder = hero().transform()->Find("CoinBurst");
    ASSERT_NE(holder, nullptr);
    auto* burst = holder->GetComponent<BurstCoinAnimation>();
    Animator* anim = burst->coinBurstAnim.get();
    ASSERT_NE(anim, nullptr);
    burst->SetEnabled(true);
    // Long enough to be past the opening state, so the return to "New State" below proves a
    // restart.
    Frames(20);
    EXPECT_TRUE(anim->IsInState("Coin Burst"));
    burst->SetEnabled(false);
    burst->SetEnabled(true);
    // Asked before another frame runs: enabling rewinds the animator at once and does not wait for
    // its next update.
    EXPECT_TRUE(anim->IsInState("New State")) << "restarted from the beginning";
    Frames(2);
    EXPECT_TRUE(anim->IsInState("Coin Burst"));
    // The first burst began 20 frames before the second, so its end comes due earlier. If
    // disabling had left that timer running, the object would be switched off by now.
    Seconds(BurstCoinAnimation::kBurstTime - 0.2);
    EXPECT_TRUE(anim->gameObject()->activeSelf()) << "the first burst's end no longer applies";
    Seconds(0.3);
    EXPECT_FALSE(anim->gameObject()->activeSelf());
    EXPECT_FALSE(anim->enabled());
}

TEST_F(CoinTest, CoinParticlesTurnRedEnteringTheHeroAndGreenLeaving) {
    // A trigger of radius 0.3 gives the particle a region to enter and leave without pushing it or
    // the hero.
    auto* body = hero().gameObject()->AddComponent<SphereCollider>();
    body->isTrigger = true;
    body->radius = 0.3f;
    GameObject* fx = world->CreateObject("CoinFx");
    // One unit to the left and 0.1 up. At speed 1.5 the particle meets the new sphere after about
    // 0.48 seconds and leaves it after about 0.86, well within its lifetime of 3.
    fx->transform()->SetPosition(hero().transform()->position() + Vector3(-1.0f, 0.1f, 0));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 1.5f;
    ps->main.startLifetime = 3.0f;
    ps->main.startSize = 0.05f;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // No steady emission, so the one particle sent by Emit below is the one whose colour is read.
    ps->emission.rateOverTime = 0.0f;
    ps->shape.enabled = false;
    ps->trigger.enabled = true;
    fx->transform()->SetRotation(Quaternion::Euler(0, 0, -90));  // the shape's up points along +x
    auto* cp = fx->AddComponent<CoinParticle>();
    // Gives CoinParticle time to start and to fill the trigger's collider list; without that list
    // the particle would cross unnoticed.
    Frames(3);
    ASSERT_GT(ps->trigger.colliderCount(), 0) << "the hero's colliders are watched";
    ps->Emit(1);
    bool sawRed = false, sawGreen = false;
    for (int i = 0; i < 120 && !(sawRed && sawGreen); ++i) {
        Frames(1);
        // Once the particle has died there is no element 0 to read, so the loop ends and the
        // checks below report what was seen.
        if (ps->particleCount() == 0) break;
        Color c = ps->particles()[0].startColor;
        sawRed = sawRed || c == CoinParticle::kEnterColor;
        // Green counts only after red, so the order of entering and leaving is tested along with
        // the two colours.
        sawGreen = sawGreen || (sawRed && c == CoinParticle::kExitColor);
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawGreen);
    EXPECT_EQ(cp->ps.get(), ps);
}

}  // namespace
