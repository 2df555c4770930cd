// The scene's semantics as the game relies on them: lifecycle order, activation cascades, copies,
// deferred destruction, lookup and transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/scene.h"

using namespace bexo;

namespace {
// Checks the scene mostly by its trace: hooks of the small components below append "label.Hook" to
// this one shared list, a test drives a World by direct calls or by stepping it, then compares the
// whole list, so an extra, missing or reordered call fails. The fixture empties the list before
// each of its tests, and tests clear it again after their setup so that Awake and OnEnable noise
// does not count. The remaining tests compare pointers, counts and transform values directly.
// Tests about several worlds do without the fixture, because its own world would already be the
// current one.
std::vector<std::string> journal;

// Logs every hook it overrides. The label is read when a hook runs, not when the component is
// made, so the text in the journal also tells which fields were already set at that moment.
class Probe : public Component {
public:
    std::string label = "p";
    // This and the next two fields hold references in three shapes, to an object, to a component
    // and in a vector, so that the Instantiate test can check how each is carried into a copy.
    Ref<GameObject> other;
    Ref<Probe> peer;
    std::vector<Ref<Transform>> list;
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override { journal.push_back(label + ".Update"); }
    void LateUpdate() override { journal.push_back(label + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

// The test framework builds a new fixture for each test, so every test starts with an empty world
// of its own. The journal is global and outlives the fixture, which is why SetUp has to clear it.
struct SceneTest : ::testing::Test {
    World world;
    void SetUp() override { journal.clear(); }
    void Frame() { world.Step(1.0 / 60.0); }
    // Hands back the object through `go` and the component as the result. On an active object
    // Awake and OnEnable run inside AddComponent, before the label is assigned, so they are logged
    // as "p"; later hooks carry the given label.
    Probe* Make(const char* label, GameObject*& go, Transform* parent = nullptr) {
        go = world.CreateObject(label, parent);
        auto* p = go->AddComponent<Probe>();
        p->label = label;
        return p;
    }
};
}  // namespace

TEST_F(SceneTest, LifecycleRunsInOrderAndStartPrecedesFirstUpdate) {
    GameObject* go;
    Probe* p = Make("a", go);
    EXPECT_EQ(journal, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));  // label set after AddComponent
    journal.clear();
    Frame();
    Frame();
    // Two frames give one Start but two rounds of Update and LateUpdate. Start is held back until
    // the first frame, which is why it was not in the list right after AddComponent.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    journal.clear();
    // SetEnabled calls OnDisable and OnEnable at once, without waiting for a frame. The frame in
    // between must add nothing, and being enabled again must not bring a second Awake.
    p->SetEnabled(false);
    Frame();
    p->SetEnabled(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    journal.clear();
    world.Destroy(go);
    EXPECT_EQ(journal.size(), 0u) << "destroy is deferred to the end of the frame";
    Frame();
    // An object marked for destruction still gets its full last frame. Only after LateUpdate is it
    // disabled and then destroyed, in that order.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(SceneTest, ActivationCascadesThroughTheHierarchy) {
    GameObject *root, *mid, *leaf;
    Make("root", root);
    Make("mid", mid, root->transform());
    Make("leaf", leaf, mid->transform());
    // The leaf is switched off by its own flag before the root is. It is therefore already
    // inactive when the root goes off, and logs no second OnDisable.
    leaf->SetActive(false);
    journal.clear();

    root->SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"root.OnDisable", "mid.OnDisable"}));
    EXPECT_FALSE(mid->activeInHierarchy());
    // The cascade changes only the effective state. Each object keeps its own flag, and that is
    // what lets the root's return wake mid without anyone touching mid.
    EXPECT_TRUE(mid->activeSelf());
    journal.clear();

    leaf->SetActive(true);  // parent chain inactive: nothing wakes
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(leaf->activeInHierarchy());

    // The leaf's own flag was set while its parents were off, and it takes effect only now.
    // Enabling runs from parent to child.
    root->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"root.OnEnable", "mid.OnEnable", "leaf.OnEnable"}));
    EXPECT_TRUE(leaf->activeInHierarchy());
}

TEST_F(SceneTest, AwakeWaitsForFirstActivationAndRunsOnce) {
    GameObject* parent = world.CreateObject("parent");
    parent->SetActive(false);
    GameObject* go = world.CreateObject("child", parent->transform());
    // The object's own flag is on, but its parent is off, so adding the component calls nothing:
    // Awake is owed until the object first becomes active in the hierarchy.
    auto* p = go->AddComponent<Probe>();
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    parent->SetActive(false);
    parent->SetActive(true);
    // The first activation gives Awake and OnEnable, switching off gives OnDisable, and the second
    // activation gives OnEnable alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
    (void)p;
}

TEST_F(SceneTest, ReparentingUnderAnInactiveObjectDisables) {
    GameObject *pool, *coin;
    Make("pool", pool);
    pool->SetActive(false);
    Make("coin", coin);
    journal.clear();
    // Changing the parent recomputes the effective state at once, in both directions: under the
    // inactive pool the coin is disabled, and as a root again it is enabled, with its own flag
    // never touched.
    coin->transform()->SetParent(pool->transform());
    EXPECT_EQ(journal, (std::vector<std::string>{"coin.OnDisable"}));
    coin->transform()->SetParent(nullptr);
    EXPECT_EQ(journal.back(), "coin.OnEnable");
}

TEST_F(SceneTest, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
    GameObject *tpl, *child, *outside;
    Probe* p = Make("Car", tpl);
    Probe* c = Make("Wheel", child, tpl->transform());
    Make("Road", outside);
    // The wiring mixes targets inside the template (child, c and the wheel's transform) with one
    // outside it (the road). Inner ones must point into the copy afterwards, outer ones must stay
    // as they are.
    p->other = child;
    p->peer = c;
    p->list = {child->transform(), outside->transform()};
    c->other = outside;
    tpl->tag = "Obstacle";
    tpl->transform()->SetLocalPosition({1, 2, 3});
    journal.clear();

    // The copy's fields are filled in before its hooks run: its Awake is logged as "Car.Awake",
    // not as "p.Awake" as for a component fresh from AddComponent.
    GameObject* copy = world.Instantiate(tpl);
    EXPECT_EQ(copy->name, "Car") << "copies keep the exact name pools find them by";
    EXPECT_EQ(copy->tag, "Obstacle");
    EXPECT_EQ(copy->transform()->position(), (Vector3{1, 2, 3}));
    auto* cp = copy->GetComponent<Probe>();
    Transform* wheel = copy->transform()->Find("Wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(cp->other.get(), wheel->gameObject());
    EXPECT_EQ(cp->peer.get(), wheel->gameObject()->GetComponent<Probe>());
    EXPECT_EQ(cp->list[0].get(), wheel);
    EXPECT_EQ(cp->list[1].get(), outside->transform()) << "references out of the tree stay";
    EXPECT_EQ(wheel->gameObject()->GetComponent<Probe>()->other.get(), outside);
    EXPECT_EQ(p->other.get(), child) << "the original is untouched";
    // Components wake once the whole copy exists, parent first.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Car.Awake", "Car.OnEnable", "Wheel.Awake", "Wheel.OnEnable"}));
}

TEST_F(SceneTest, InstantiateOfAnInactiveTemplateStaysAsleep) {
    GameObject* tpl;
    Make("Coin", tpl);
    tpl->SetActive(false);
    journal.clear();
    // The copy takes over the template's inactive flag, so none of its hooks run yet. They come
    // with the first SetActive(true), and by then the label has been copied as well.
    GameObject* copy = world.Instantiate(tpl);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(journal.empty());
    copy->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Coin.Awake", "Coin.OnEnable"}));
}

TEST_F(SceneTest, ReferencesReadEmptyOnceDestroyed) {
    GameObject *a, *b;
    Probe* pa = Make("a", a);
    Make("b", b, a->transform());
    // References do not keep their target alive. They go on reading true after Destroy, because
    // the object exists until the frame ends, and read false from then on.
    Ref<GameObject> ra = a, rb = b;
    Ref<Probe> rp = pa;
    world.Destroy(a);
    EXPECT_TRUE(ra) << "still there until the frame ends";
    Frame();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb) << "children go with their parent";
    EXPECT_FALSE(rp);
    GameObject* reuse = world.CreateObject("c");  // may take the freed slot
    // Even if the new object occupies the old one's storage, a reference to the old one must not
    // come back to life and point at it.
    EXPECT_FALSE(ra);
    (void)reuse;
}

TEST_F(SceneTest, DestroyInsideUpdateIsSafeAndOtherComponentsStillRun) {
    struct Killer : Component {
        Ref<GameObject> victim;
        // Finds its world through World::current(), which here is the fixture's, the only one
        // alive.
        void Update() override { World::current()->Destroy(victim.get()); }
    };
    GameObject *k, *v;
    k = world.CreateObject("k");
    Make("v", v);
    k->AddComponent<Killer>()->victim = v;
    journal.clear();
    Frame();
    // The Probe was added before the Killer, so it has already updated when Destroy is called in
    // the middle of the frame. Its LateUpdate must still follow, and only then the teardown.
    EXPECT_EQ(journal, (std::vector<std::string>{"v.Start", "v.Update", "v.LateUpdate", "v.OnDisable",
                                                 "v.OnDestroy"}));
    // The Killer updates once more with its victim gone, so this frame calls Destroy with what an
    // emptied reference yields.
    Frame();
}

TEST_F(SceneTest, LookupByPathNameTagAndChild) {
    GameObject* rig = world.CreateObject("GvrMainX");
    GameObject* head = world.CreateObject("Head", rig->transform());
    GameObject* cam = world.CreateObject("Main Camera", head->transform());
    cam->tag = "MainCamera";
    // The decoy makes the bare name "Head" ambiguous. A path with a leading slash must start at a
    // root, while one without it may match deeper down, so "Head/Main Camera" has to get past this
    // root and find the head under the rig.
    GameObject* decoy = world.CreateObject("Head");  // a root with the same name
    (void)decoy;
    EXPECT_EQ(world.Find("/GvrMainX/Head/Main Camera"), cam);
    EXPECT_EQ(world.Find("Head/Main Camera"), cam);
    EXPECT_EQ(world.Find("/Head/Main Camera"), nullptr) << "the root Head has no camera";
    EXPECT_EQ(world.Find("Main Camera"), cam);
    EXPECT_EQ(world.FindWithTag("MainCamera"), cam);
    EXPECT_EQ(rig->transform()->Find("Head/Main Camera"), cam->transform());
    EXPECT_EQ(cam->transform()->path(), "/GvrMainX/Head/Main Camera");
    // Switching off the head hides the camera below it from the world's Find, though the camera's
    // own flag is still on. Transform::Find takes a path relative to its transform and ignores
    // activation.
    head->SetActive(false);
    EXPECT_EQ(world.Find("/GvrMainX/Head/Main Camera"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(rig->transform()->Find("Head/Main Camera"), cam->transform())
        << "child lookup includes inactive";
}

TEST_F(SceneTest, GetComponentsInChildrenRespectsActivation) {
    GameObject *a, *b, *c;
    Make("a", a);
    Make("b", b, a->transform());
    Make("c", c, b->transform());
    b->SetActive(false);
    std::vector<Probe*> found;
    a->GetComponentsInChildren(found);
    // Only a counts: b is off by its own flag and c through b. Passing true takes in inactive
    // objects and gives all three.
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    a->GetComponentsInChildren(found, true);
    EXPECT_EQ(found.size(), 3u);
    // The search upwards begins with the object itself, so c finds its own Probe before b's or
    // a's.
    EXPECT_EQ(c->GetComponentInParent<Probe>(), c->GetComponent<Probe>());
}

TEST_F(SceneTest, SetParentKeepsWorldOrLocalValues) {
    GameObject* p = world.CreateObject("p");
    p->transform()->SetPosition({10, 0, 0});
    p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    p->transform()->SetLocalScale({2, 2, 2});
    GameObject* c = world.CreateObject("c");
    c->transform()->SetPosition({10, 0, 5});

    // Keeping world values means new local ones. The world offset from the parent is (0, 0, 5); a
    // yaw of 90 turns the parent's local x to world -z, so that is -5 along local x, and the scale
    // of 2 halves it to -2.5.
    c->transform()->SetParent(p->transform(), true);
    Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    Vector3 l = c->transform()->localPosition();
    EXPECT_NEAR(l.x, -2.5f, 1e-4) << "5 units along the parent's turned, doubled axes";
    // Under a parent scaled by 2, the local scale has to become 0.5 for the overall scale to stay
    // 1.
    EXPECT_NEAR(c->transform()->lossyScale().x, 1.0f, 1e-5);

    // With false the local numbers are kept and the world position changes instead: without a
    // parent, local x of -2.5 is also world x.
    c->transform()->SetParent(nullptr, false);
    EXPECT_NEAR(c->transform()->position().x, -2.5f, 1e-4) << "local values kept";
}

TEST_F(SceneTest, ChildrenKeepTheirOrder) {
    GameObject* p = world.CreateObject("p");
    GameObject* a = world.CreateObject("a", p->transform());
    GameObject* b = world.CreateObject("b", p->transform());
    GameObject* c = world.CreateObject("c", p->transform());
    // Traced as a list: a, b, c becomes c, a, b here, and c, b, a once a is sent last, which
    // leaves b at index 1.
    c->transform()->SetSiblingIndex(0);
    EXPECT_EQ(p->transform()->GetChild(0), c->transform());
    EXPECT_EQ(p->transform()->GetChild(1), a->transform());
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(p->transform()->GetChild(2), a->transform());
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
}

TEST_F(SceneTest, ChildrenVersionMovesOnWhenAChildJoinsLeavesOrMovesAndOnlyThen) {
    GameObject* p = world.CreateObject("p");
    GameObject* other = world.CreateObject("other");
    GameObject* a = world.CreateObject("a", p->transform());
    GameObject* b = world.CreateObject("b", p->transform());
    GameObject* grandchild = world.CreateObject("g", a->transform());
    Transform* t = p->transform();
    struct Case {
        const char* what;
        std::function<void()> apply;
        bool moves;
    };
    // The cases run in this order on the same objects, each starting from what the one before
    // left. The children of p go from a, b to b, a, then b, then b, a, then b, a, c, and finally
    // a, c; b is destroyed last because earlier cases use it.
    const std::vector<Case> cases = {
        {"a child is read", [&] { (void)b->transform()->GetSiblingIndex(), (void)t->GetChild(1); }, false},
        {"a grandchild leaves", [&] { grandchild->transform()->SetParent(other->transform()); }, false},
        {"a child moves in the world",
         [&] {
             a->transform()->SetPosition({1, 2, 3});
         },
         false},
        {"a child changes place", [&] { b->transform()->SetAsFirstSibling(); }, true},
        {"a child leaves", [&] { a->transform()->SetParent(other->transform()); }, true},
        {"a child joins", [&] { a->transform()->SetParent(t); }, true},
        {"a child is made under it", [&] { world.CreateObject("c", t); }, true},
        {"a child is destroyed", [&] { world.DestroyImmediate(b); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, so a case answers only for its own step. A change is checked as
        // "different", not as "one more", so an operation may advance the number by more than one.
        const uint64_t before = t->childrenVersion();
        c.apply();
        if (c.moves)
            EXPECT_NE(t->childrenVersion(), before);
        else
            EXPECT_EQ(t->childrenVersion(), before);
    }
}

TEST(TransformMath, EulerRoundTripsAndRotatesLikeTheGame) {
    const Vector3 cases[] = {{0, 0, 0}, {15, 0, 0}, {0, 90, 0}, {0, 0, 30}, {10, 200, 5}, {-15, 45, 350}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // Compares rotations rather than the angles themselves, since one rotation can be written
        // in several ways: -15 and 345 degrees of pitch are the same.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    Vector3 f = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);  // yaw 90 turns forward to +x
    Vector3 pitched = Quaternion::Euler(15, 0, 0) * Vector3::forward();
    EXPECT_LT(pitched.y, 0) << "positive pitch looks down";
}

// ---- worlds side by side --------------------------------------------------------------------------

TEST(WorldChain, TheNewestLiveWorldIsCurrentWhicheverGoesFirst) {
    struct Case {
        const char* what;
        std::vector<int> destroyOrder;  // indices into the worlds built 0, 1, 2
    };
    const Case cases[] = {
        {"older first", {0, 1}},
        {"newer first", {1, 0}},
        {"middle, newest, oldest", {1, 2, 0}},
        {"middle, oldest, newest", {1, 0, 2}},
        {"oldest, newest, middle", {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must begin with no world alive. A leftover from the case before would falsify
        // every later answer, so the test stops here if there is one.
        ASSERT_EQ(World::current(), nullptr);
        std::vector<std::unique_ptr<World>> worlds;
        // Builds two worlds for the lists of two and three for the lists of three. Each list names
        // each of its worlds once, so none is left at the end of a case.
        const size_t count = std::max(size_t{2}, c.destroyOrder.size());
        for (size_t i = 0; i < count; ++i) {
            worlds.push_back(std::make_unique<World>());
            EXPECT_EQ(World::current(), worlds.back().get());
        }
        for (int i : c.destroyOrder) {
            worlds[static_cast<size_t>(i)].reset();
            // The loop does not stop at the first hit, so it ends with the last world still alive.
            // For the order 1, 2, 0 that is world 2, then world 0, then none: the step back from 2
            // has to skip the dead 1.
            World* newest = nullptr;
            for (auto& w : worlds)
                if (w) newest = w.get();
            EXPECT_EQ(World::current(), newest) << "after destroying world " << i;
            if (newest) {
                // The current world is a real one: objects made through the shorthands land in it.
                GameObject* go = new GameObject("probe");
                EXPECT_EQ(go->world(), newest);
                EXPECT_EQ(GameObject::Find("probe"), go);
                // Removed at once so that the name is free for the next round. In the order 1, 0,
                // 2 world 2 is current twice running, and a leftover "probe" could be found in
                // place of the new one.
                newest->DestroyImmediate(go);
            }
        }
        EXPECT_EQ(World::current(), nullptr);
        EXPECT_EQ(GameObject::Find("probe"), nullptr) << "no world: nothing is found";
        EXPECT_EQ(GameObject::FindWithTag("Untagged"), nullptr);
    }
}

TEST(WorldChain, LayerNamesBelongToTheirWorld) {
    auto a = std::make_unique<World>();
    // Asking for an unknown name registers it under the next free number, so this lookup changes
    // the current world.
    const int inA = World::NameToLayer("OnlyInA");
    EXPECT_EQ(inA, 8) << "the game's own layers start at 8";
    EXPECT_EQ(World::NameToLayer("OnlyInA"), inA) << "a name keeps its number";
    EXPECT_EQ(World::LayerToName(0), "Default");
    EXPECT_EQ(World::LayerToName(5), "UI");
    // Covers both ends out of range, with 32 the first number past the last layer, as well as 3
    // and 6, which are in range but have no name.
    const int none[] = {-1, 3, 6, 32, 1000};
    for (int layer : none)
        EXPECT_EQ(World::LayerToName(layer), "") << layer;
    EXPECT_EQ(World::NameToLayer(""), -1) << "an empty name is no layer, not the unnamed layer 3";

    // The static layer functions answer from the current world, and making b turns them away from
    // a's table without changing it.
    auto b = std::make_unique<World>();
    EXPECT_EQ(World::LayerToName(inA), "") << "b does not see a's names";
    EXPECT_EQ(World::NameToLayer("OnlyInB"), 8);
    // A world has room for 24 names of its own; a later world starts afresh.
    for (int i = 9; i < 32; ++i)
        EXPECT_EQ(World::NameToLayer("Filler" + std::to_string(i)), i);
    EXPECT_EQ(World::NameToLayer("OneTooMany"), -1);
    b.reset();
    EXPECT_EQ(World::LayerToName(inA), "OnlyInA");
    // With b gone, a is current again. It has never seen this name and gives it its own next
    // number, 9, although b had it at 8.
    EXPECT_EQ(World::NameToLayer("OnlyInB"), 9);
    a.reset();
    EXPECT_EQ(World::NameToLayer("NoWorld"), -1);
    // Even the built-in names belong to a world: layer 0 was "Default" above and has no name when
    // no world is alive.
    EXPECT_EQ(World::LayerToName(0), "");
}

TEST(WorldChain, AnObjectIsDestroyedAndParentedOnlyInItsOwnWorld) {
    World a;
    GameObject* keepA = a.CreateObject("keepA");
    GameObject* otherA = a.CreateObject("otherA");
    World b;
    GameObject* inB = b.CreateObject("inB");
    GameObject* childB = b.CreateObject("childB", inB->transform());
    Probe* probeB = b.CreateObject("probeB")->AddComponent<Probe>();
    Ref<GameObject> refB = inB, refChild = childB, refKeep = keepA, refOther = otherA;
    Ref<Probe> refProbe = probeB;

    // Asked of the wrong world, the destroy is done by the object's own.
    a.Destroy(inB);
    // Destroys only the component; the object that holds it stays. That is why b counts one object
    // after its frame: inB and childB are gone, the holder of the probe remains.
    a.Destroy(probeB);
    // Stepping a first shows that the request was not queued there: b's objects survive the end of
    // a's frame and go with b's.
    a.Step(1.0 / 60.0);
    EXPECT_TRUE(refB) << "b's objects go at the end of b's frame";
    b.Step(1.0 / 60.0);
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refProbe);
    EXPECT_TRUE(refKeep && refOther) << "a's own objects are untouched";
    EXPECT_EQ(a.objectCount(), 2u);
    EXPECT_EQ(b.objectCount(), 1u);
    // DestroyImmediate is also passed on to the object's own world, and takes effect without a
    // step: a's count falls from 2 to 1 while b's stays.
    b.DestroyImmediate(otherA);
    EXPECT_FALSE(refOther);
    EXPECT_EQ(a.objectCount(), 1u);
    EXPECT_EQ(b.objectCount(), 1u);

    // A transform cannot take a parent from another world: it stays where it is.
    GameObject* rootB = b.CreateObject("rootB");
    keepA->transform()->SetParent(rootB->transform());
    EXPECT_EQ(keepA->transform()->parent(), nullptr);
    EXPECT_EQ(rootB->transform()->childCount(), 0);
    // A foreign parent does not make creation fail. The object is made in the world that was
    // asked, as a root.
    GameObject* made = b.CreateObject("made", keepA->transform());
    EXPECT_EQ(made->world(), &b);
    EXPECT_EQ(made->transform()->parent(), nullptr);
    a.Step(1.0 / 60.0);
    b.Step(1.0 / 60.0);
}

TEST_F(SceneTest, GetChildOutOfRangeIsNull) {
    GameObject* p = world.CreateObject("p");
    GameObject* c = world.CreateObject("c", p->transform());
    EXPECT_EQ(p->transform()->GetChild(0), c->transform());
    // With one child only index 0 is valid, so 1 is the first index past the end.
    const int outside[] = {-1, 1, 1000};
    for (int i : outside)
        EXPECT_EQ(p->transform()->GetChild(i), nullptr) << i;
    EXPECT_EQ(c->transform()->GetChild(0), nullptr);
}

namespace {
// A chain from Base through Mid to Leaf, with Other beside it. Each Kind<N> is a separate class
// directly under Base, which gives many types that are Base but never Mid.
struct Base : Component {};
struct Mid : Base {};
struct Leaf final : Mid {};
struct Other : Component {};
template <int N>
struct Kind : Base {};

// The comma fold adds the components from left to right, so they stand in order of N and Kind<47>
// ends up last.
template <int... N>
void AddKinds(GameObject* go, std::integer_sequence<int, N...>) {
    (go->AddComponent<Kind<N>>(), ...);
}
}  // namespace

TEST_F(SceneTest, TypedLookupFindsTheFirstComponentOfThatClassOrOneDerivedFromIt) {
    GameObject* go = world.CreateObject("holder");
    Other* other = go->AddComponent<Other>();
    Leaf* leaf = go->AddComponent<Leaf>();
    Mid* mid = go->AddComponent<Mid>();
    GameObject* copy = world.Instantiate(go);
    for (int round = 0; round < 2; ++round) {  // the second round answers from what the first learnt
        for (GameObject* g : {go, copy}) {
            const auto& cs = g->components();
            SCOPED_TRACE(g == go ? "original" : "copy");
            EXPECT_EQ(g->GetComponent<Base>(), cs[1].get()) << "a Leaf is a Base";
            // The Leaf at index 1 wins over the exact Mid at index 2: position decides, not how
            // closely the class matches.
            EXPECT_EQ(g->GetComponent<Mid>(), cs[1].get());
            EXPECT_EQ(g->GetComponent<Leaf>(), cs[1].get());
            EXPECT_EQ(g->GetComponent<Other>(), cs[0].get());
            EXPECT_EQ(g->GetComponent<Component>(), cs[0].get());
            std::vector<Mid*> mids;
            g->GetComponents(mids);
            EXPECT_EQ(mids,
                      (std::vector<Mid*>{static_cast<Mid*>(cs[1].get()), static_cast<Mid*>(cs[2].get())}));
        }
    }
    EXPECT_EQ(go->GetComponent<Leaf>(), leaf);
    EXPECT_EQ(go->GetComponent<Other>(), other);
    EXPECT_NE(copy->GetComponent<Mid>(), mid);

    // More classes than the lookup remembers at once: every answer stays right however they crowd it.
    GameObject* crowd = world.CreateObject("crowd");
    AddKinds(crowd, std::make_integer_sequence<int, 48>{});
    // Asks for types that all, none or just the last of the 48 components match, and does so
    // twice, so an answer remembered from the first round is checked too.
    for (int round = 0; round < 2; ++round) {
        std::vector<Base*> bases;
        crowd->GetComponents(bases);
        EXPECT_EQ(bases.size(), 48u);
        std::vector<Mid*> none;
        crowd->GetComponents(none);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(crowd->GetComponent<Other>(), nullptr);
        EXPECT_EQ(crowd->GetComponent<Kind<47>>(), crowd->components().back().get());
    }
}

namespace {
// Classes that override only some of the frame's hooks, in the ways game code does it.
struct OnlyStarts : Component {
    void Start() override { journal.push_back("OnlyStarts.Start"); }
};
struct OnlyLate : Component {
    void LateUpdate() override { journal.push_back("OnlyLate.LateUpdate"); }
};
// The override is private, yet the frame must still call it: a virtual call checks access on the
// class it is made through, not on the overriding one.
class PrivateUpdate : public Component {
    void Update() override { journal.push_back("PrivateUpdate.Update"); }
};
// Overrides nothing itself; all its hooks come from Probe, so a hook counts as present even when a
// base class between it and Component supplies it.
struct InheritsUpdate : Probe {};
struct Quiet : Component {};
}  // namespace

TEST_F(SceneTest, EveryHookAClassOverridesRunsWhicheverOthersItLeavesOut) {
    GameObject* go = world.CreateObject("mixed");
    go->AddComponent<Quiet>();
    go->AddComponent<OnlyStarts>();
    go->AddComponent<OnlyLate>();
    go->AddComponent<PrivateUpdate>();
    go->AddComponent<InheritsUpdate>()->label = "inherits";
    journal.clear();
    Frame();
    Frame();
    // Start and Update share one pass, component by component, so PrivateUpdate updates before
    // "inherits" has started. LateUpdate is a second pass after it.
    EXPECT_EQ(journal,
              (std::vector<std::string>{
                  "OnlyStarts.Start", "PrivateUpdate.Update", "inherits.Start", "inherits.Update",
                  "OnlyLate.LateUpdate", "inherits.LateUpdate",  // frame 1
                  "PrivateUpdate.Update", "inherits.Update", "OnlyLate.LateUpdate", "inherits.LateUpdate"}));

    // Off and on again keeps its place among what has started, and a copy keeps its class's hooks.
    journal.clear();
    go->GetComponent<OnlyLate>()->SetEnabled(false);
    go->GetComponent<OnlyLate>()->SetEnabled(true);
    world.Instantiate(go)->name = "copy";
    journal.clear();  // the copy's Awake and OnEnable
    Frame();
    // Original first, then the copy, whose Start calls fall in this frame. In the late pass the
    // original's OnlyLate now comes after "inherits", because being enabled again put it at the
    // end, and the copy's two follow it.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "PrivateUpdate.Update", "inherits.Update", "OnlyStarts.Start",
                           "PrivateUpdate.Update", "inherits.Start", "inherits.Update", "inherits.LateUpdate",
                           "OnlyLate.LateUpdate", "OnlyLate.LateUpdate", "inherits.LateUpdate"}));
}

TEST_F(SceneTest, AComponentWithAHookRunsWhereverItStandsAmongManyWithout) {
    // The frame passes over runs of components with nothing to run; one with a hook at any place among
    // them, or right after them, still runs.
    for (int at = 0; at < 20; ++at) {
        SCOPED_TRACE(at);
        // A world of its own for each round keeps the row at exactly 20 components. The probe's
        // place runs from 0, with none before it, to 19, with none after it.
        World w;
        GameObject* go = w.CreateObject("row");
        for (int k = 0; k < 20; ++k) {
            if (k == at)
                go->AddComponent<Probe>()->label = "probe";
            else
                go->AddComponent<Quiet>();
        }
        journal.clear();
        w.Step(1.0 / 60.0);
        w.Step(1.0 / 60.0);
        EXPECT_EQ(journal, (std::vector<std::string>{"probe.Start", "probe.Update", "probe.LateUpdate",
                                                     "probe.Update", "probe.LateUpdate"}));
    }
}

namespace {
/// Updates only while told to; `wakes` is turned on from its own Update, before or after it in the frame.
class Sleeper : public Component {
public:
    std::string label = "s";
    // A plain pointer, unlike Probe's references. The test sets it back to null on both sleepers
    // before it copies the object.
    Sleeper* wakes = nullptr;
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override {
        journal.push_back(label + ".Update");
        if (wakes) wakes->Want(true);
    }
    // Switches only Update. Unlike SetEnabled it calls no hooks, and the component keeps its place
    // in the order.
    void Want(bool on) { SetUpdateWanted(on); }
};
}  // namespace

TEST_F(SceneTest, AComponentThatWantsNoUpdateIsPassedOverUntilItWantsOneAgain) {
    GameObject* go = world.CreateObject("sleepers");
    auto* a = go->AddComponent<Sleeper>();
    a->label = "a";
    auto* b = go->AddComponent<Sleeper>();
    b->label = "b";
    b->Want(false);
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.Update", "b.Start"}))
        << "Start still runs for one that wants no Update";

    // Turned on by one earlier in the same step it runs in that step; by one later, from the next.
    journal.clear();
    a->wakes = b;
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "b.Update"}));
    journal.clear();
    a->wakes = nullptr;
    a->Want(false);
    b->wakes = a;
    // When b turns a on, the pass has already gone by a's place, so a updates only from the next
    // frame, and then ahead of b as before.
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"b.Update"}));
    journal.clear();
    b->wakes = nullptr;
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "b.Update"}));

    // The setting lasts through a deactivation and goes with a copy.
    journal.clear();
    b->Want(false);
    go->SetActive(false);
    go->SetActive(true);
    GameObject* copy = world.Instantiate(go);
    copy->GetComponent<Sleeper>()->label = "copy";
    Frame();
    // The "b.Start" here comes from the copy's second Sleeper, which took over both the label and
    // the wish for no Update. The original b started long ago and stays silent.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "copy.Start", "copy.Update", "b.Start"}));
}

TEST_F(SceneTest, UpdatesKeepTheirOrderWhileComponentsComeAndGoOverManyFrames) {
    // Components leave the frame's list one by one, frame after frame, some come back at its end and
    // some leave again: each frame updates exactly those enabled, in the order they (re)joined.
    GameObject* go = world.CreateObject("many");
    std::vector<Sleeper*> all;
    for (int k = 0; k < 40; ++k) {
        all.push_back(go->AddComponent<Sleeper>());
        all.back()->label = std::to_string(k);
    }
    std::vector<Sleeper*> order = all;  // the expected order of updates
    // Uses up all the Start calls, so that the frames below log nothing but Update.
    Frame();
    for (int f = 0; f < 60; ++f) {
        SCOPED_TRACE(f);
        // 7 and 40 share no factor, so frames 0 to 39 each pick a different component and switch
        // it off, until none is left. Frames 40 to 59 pick 0, 7, 14 and so on again and bring 20
        // of them back.
        Sleeper* s = all[static_cast<size_t>((f * 7) % 40)];
        if (s->enabled()) {
            s->SetEnabled(false);
            order.erase(std::find(order.begin(), order.end(), s));
        } else {
            s->SetEnabled(true);
            // A component that returns joins at the end, not at its old place, and does not start
            // a second time.
            order.push_back(s);
        }
        journal.clear();
        Frame();
        std::vector<std::string> want;
        for (Sleeper* o : order)
            want.push_back(o->label + ".Update");
        ASSERT_EQ(journal, want);
        // Disabled components are not counted, though they still exist: the count is down to 0
        // after frame 39 and back at 20 after the last.
        EXPECT_EQ(world.liveComponentCount(), order.size());
    }
}
