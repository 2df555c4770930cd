// Section generators, pools and the start-up warm-up.
#include "game/camera/cam_follow.h"
#include "game/core/pool_components.h"
#include "game/track/level_section.h"
#include "game/track/texture_replace_object.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
struct SectionTest : ::testing::Test {
    World world;
    GameObject* Template(const char* name) {
        GameObject* t = world.CreateObject(name);
        t->AddComponent<ThemePieceInfo>();
        return t;
    }
};
}  // namespace

// The counting is done by StartNewBlockRow: six calls make one pass over two templates, here A, A,
// B, B, B, A. GenerateBlock then hands out the block for the row just started, so the two must be
// called in that order.
TEST_F(SectionTest, SequenceWithTwoTemplatesPlaysZeroZeroOneOneOneZero) {
    auto* s = world.CreateObject("seq")->AddComponent<SectionSequence>();
    s->blockSequence = {Template("A"), Template("B")};
    std::string order;
    for (int row = 0; row < 6; ++row) {
        // Asked before each row starts, so the section must still be open after five rows and
        // close only with the sixth.
        EXPECT_FALSE(s->IsCompleted()) << "row " << row;
        s->StartNewBlockRow(0);
        order += s->GenerateBlock(0, 35.0f * row)->name;
    }
    EXPECT_EQ(order, "AABBBA");
    EXPECT_TRUE(s->IsCompleted());
    // Reset starts the count again. With repeats at 2 a pass is still six rows, so the section is
    // open after row 6 and done after row 12, and no block needs to be generated for that.
    s->Reset();
    s->repeats = 2;
    for (int row = 0; row < 6; ++row)
        s->StartNewBlockRow(0);
    EXPECT_FALSE(s->IsCompleted()) << "two passes needed";
    for (int row = 0; row < 6; ++row)
        s->StartNewBlockRow(0);
    EXPECT_TRUE(s->IsCompleted());
}

// Each row's block is parked under themesRoot before the next row is asked for, so one copy can
// serve all 100 rows.
TEST_F(SectionTest, SequenceReusesRetiredCopiesInsteadOfPilingThemUp) {
    GameObject* parked = world.CreateObject("parked");
    parked->SetActive(false);
    auto* s = world.CreateObject("seq")->AddComponent<SectionSequence>();
    s->blockSequence = {Template("A")};
    s->themesRoot = parked->transform();
    // Taken once the template, the parked root and the section exist, so that any growth after
    // this comes from GenerateBlock.
    size_t objects = world.objectCount();
    for (int row = 0; row < 100; ++row) {
        s->StartNewBlockRow(0);
        GameObject* b = s->GenerateBlock(0, 0);
        EXPECT_EQ(b->name, "A");
        EXPECT_EQ(b->transform()->parent(), nullptr);
        b->transform()->SetParent(parked->transform());  // as the streamer retires it
    }
    // Room for one object more than the baseline: the copy that goes back and forth. A new copy
    // for each row would add about 100.
    EXPECT_LE(world.objectCount(), objects + 1);
}

// A block counts as free while it hangs under its home. The blocks come in list order here, A then
// B, so the third row is A's turn again while A is still out, and a copy has to take its place.
TEST_F(SectionTest, RandomSectionCopiesABlockStillOnTheRoad) {
    GameObject* home = world.CreateObject("home");
    auto* s = world.CreateObject("rand")->AddComponent<RandomSection>();
    GameObject* a = Template("A");
    GameObject* b = Template("B");
    a->transform()->SetParent(home->transform());
    b->transform()->SetParent(home->transform());
    s->blocks = {a, b};
    s->StartNewBlockRow(0);
    EXPECT_EQ(s->GenerateBlock(0, 0), a);
    s->StartNewBlockRow(35);
    EXPECT_EQ(s->GenerateBlock(0, 35), b);
    s->StartNewBlockRow(70);
    GameObject* third = s->GenerateBlock(0, 70);  // A is still out on the road
    EXPECT_NE(third, a);
    EXPECT_EQ(third->name, "A");
    EXPECT_EQ(a->transform()->position().z, 0.0f) << "the live block is left where it is";
    EXPECT_EQ(third->transform()->position().z, 70.0f);
    EXPECT_FALSE(s->IsCompleted());

    // The new length is followed by a Reset, which drops the three rows already counted; the
    // single row after it must then complete the section.
    s->length = 1;
    s->Reset();
    s->StartNewBlockRow(0);
    EXPECT_TRUE(s->IsCompleted()) << "a one-row section is done after one row";
}

// A one-row section draws its block at random, but never one still out on the road while another is free:
// a copy would carry the live block's pattern and cars with it.
TEST_F(SectionTest, RandomRowTakesAFreeBlockRatherThanCopyingOneOnTheRoad) {
    GameObject* home = world.CreateObject("home");
    auto* s = world.CreateObject("rand")->AddComponent<RandomSection>();
    GameObject* a = Template("A");
    GameObject* b = Template("B");
    GameObject* c = Template("C");
    for (GameObject* t : {a, b, c})
        t->transform()->SetParent(home->transform());
    s->blocks = {a, b, c};
    s->length = 1;
    // Having no parent is what marks a block as out, so with A and C detached B is the only free
    // one.
    a->transform()->SetParent(nullptr);  // out on the road
    c->transform()->SetParent(nullptr);
    const size_t objects = world.objectCount();
    // The draw is random, so one hit proves little. A draw blind to free blocks would take B one
    // time in three, and 20 times running almost never.
    for (int i = 0; i < 20; ++i) {
        s->StartNewBlockRow(0);
        EXPECT_EQ(s->GenerateBlock(0, 0), b);
        // Puts B back under its home; otherwise the next round would find no free block and would
        // have to copy one.
        b->transform()->SetParent(home->transform());
    }
    EXPECT_EQ(world.objectCount(), objects) << "no copies";
}

namespace {
// The pools belong to the GameManager, so these tests need the fixture's full scene instead of a
// bare World.
class PoolTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(PoolTest, LookupsAndReturnsFollowThePoolRules) {
    Transform* straight = gm().coinStraightPool.get();
    ASSERT_NE(straight, nullptr);
    world->CreateObject("CoinRow", straight);
    world->CreateObject("CoinRow", straight);
    GameObject* first = straight->GetChild(0)->gameObject();
    // The lookup returns the pool's first child and leaves it there. Asking again gives the same
    // object until the caller moves it to another parent.
    EXPECT_EQ(GameManager::GetObject(ObjectType::COIN_STRAIGHT), first) << "taking does not detach";
    EXPECT_EQ(GameManager::GetObject(ObjectType::COIN_STRAIGHT), first);
    EXPECT_EQ(GameManager::GetObject(ObjectType::OBSTACLE), nullptr) << "only coin kinds come first-come";

    GameObject* tpl = world->CreateObject("Helmet");
    // The template itself is not in the pool, so nothing is found yet. Once the other Helmet is
    // returned below, the same lookup finds it, though the two share nothing but the name.
    EXPECT_EQ(GameManager::GetObject(tpl, ObjectType::POWERUP), nullptr);
    GameObject* helmet = world->CreateObject("Helmet");
    helmet->transform()->SetLocalPosition({1, 2, 3});
    GameManager::ResetObject(helmet, ObjectType::POWERUP);
    EXPECT_EQ(helmet->transform()->parent(), gm().powerupsPool.get());
    EXPECT_EQ(helmet->transform()->localPosition(), (Vector3{1, 2, 3})) << "local values kept";
    EXPECT_EQ(GameManager::GetObject(tpl, ObjectType::POWERUP), helmet);
    GameObject* bag = world->CreateObject("Bag");
    GameManager::ResetObject(bag, ObjectType::COIN_BAG);
    EXPECT_EQ(bag->transform()->parent(), nullptr) << "coin bags have no return rule";
}

// The object goes home on the frame that completes two seconds: it is still loose after 119 frames
// of 1/60 s and pooled after the 120th.
TEST_F(PoolTest, PoolBackAfterReturnsItsObjectLater) {
    GameObject* pickup = world->CreateObject("Magnet");
    auto* back = pickup->AddComponent<PoolBackAfter>();
    back->SetEnabled(false);
    back->SetEnabled(true);
    Seconds(2.0 - 1.0 / 60);
    EXPECT_EQ(pickup->transform()->parent(), nullptr);
    Frames(1);
    EXPECT_EQ(pickup->transform()->parent(), gm().powerupsPool.get());
}

TEST_F(PoolTest, ReserveMakesNamedCopiesUnderItself) {
    GameObject* tpl = world->CreateObject("Taxi");
    GameObject* pool = world->CreateObject("Reserve");
    auto* r = pool->AddComponent<PoolReserve>();
    // poolObj and poolNum run in parallel: entry i of the second says how many copies of entry i
    // of the first are made.
    r->poolObj = {tpl};
    r->poolNum = {3};
    r->GenPool();
    EXPECT_EQ(pool->transform()->childCount(), 3);
    for (Transform* c : pool->transform()->children())
        EXPECT_EQ(c->gameObject()->name, "Taxi");
    EXPECT_FALSE(pool->activeSelf());
}

TEST_F(PoolTest, WarmUpLiftsTheCoverAndStartsTheCamera) {
    EXPECT_NE(world->Find("/HideCanvas"), nullptr);
    GameObject* cam = world->Find("/GvrMainX/Head/Main Camera");
    ASSERT_NE(cam, nullptr);
    // The camera must not follow anything while the cover is up; CamFollow is switched on by the
    // warm-up itself.
    EXPECT_FALSE(cam->GetComponent<CamFollow>()->enabled());
    Seconds(3);
    EXPECT_EQ(world->Find("/HideCanvas"), nullptr);
    EXPECT_EQ(world->Find("/GameStart"), nullptr);
    EXPECT_NE(world->Find("/Scenery"), nullptr) << "the start objects were set free";
    EXPECT_TRUE(cam->GetComponent<CamFollow>()->enabled());
    GameObject* themes = world->Find("Themes");
    EXPECT_EQ(themes, nullptr) << "the theme groups sleep after the warm-up";
}

TEST(TextureReplaceObjectTest, SwitchesMainTextureAndEmissionMapOfEveryMaterial) {
    // Each call makes a new texture, so comparing handles is enough to tell the high set from the
    // low one.
    auto tex = [] { return std::make_shared<Texture2D>(2, 2); };
    auto brick = std::make_shared<Material>("Brick"), glass = std::make_shared<Material>("Glass");
    TextureReplaceObject asset;
    asset.objectMaterial = {{brick, tex(), tex()},
                            {nullptr, tex(), tex()},  // a missing material is passed over
                            {glass, tex(), tex()}};
    auto both = [](const Material& m, const TextureHandle& t) {
        return m.GetTexture(ShaderId::MainTex) == t && m.GetTexture(ShaderId::EmissionMap) == t;
    };
    // Entry 1 has no material, so the entries checked are 0 and 2; reaching the last one shows
    // that the null does not end the loop.
    const ObjectMaterial &b = asset.objectMaterial[0], &g = asset.objectMaterial[2];
    asset.SetHighRes();
    EXPECT_TRUE(both(*brick, b.highResTexture) && both(*glass, g.highResTexture));
    asset.SetLowRes();
    EXPECT_TRUE(both(*brick, b.lowResTexture) && both(*glass, g.lowResTexture));
    asset.SetNone();
    EXPECT_TRUE(both(*brick, nullptr) && both(*glass, nullptr));
}
