// Trigger enters and leaves as the game relies on them, free flight of bodies, and the exact shape tests
// and queries behind them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"

using namespace bexo;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {
// One list shared by all Ears in all worlds of this file, so text left from earlier steps mixes
// with new text unless a test clears it. Entries carry object names, not identities: two objects
// both called "coin" write the same words, and a test can tell them apart only by how many entries
// arrive.
std::vector<std::string> heard;  // "<listener> enter|exit <other collider's object>"

/// Writes down every trigger message its object hears, and may act on it.
struct Ear : Component {
    // Optional reactions a test plugs in; an empty one is skipped. They run after the message is
    // written down, so a reaction that deactivates or destroys its own object still leaves its
    // line in `heard`.
    std::function<void(Ear*, Collider*)> onEnter, onExit;
    void OnTriggerEnter(Collider* other) override {
        heard.push_back(std::string(name()) + " enter " + std::string(other->name()));
        if (onEnter) onEnter(this, other);
    }
    void OnTriggerExit(Collider* other) override {
        heard.push_back(std::string(name()) + " exit " + std::string(other->name()));
        if (onExit) onExit(this, other);
    }
};

// Steps of a fixed 1/60 s let the tests turn frames into seconds: 60 frames are one second at time
// scale 1, and 30 are half a second. A different step would shift the frame numbers and distances
// expected below.
void Frames(World& w, int n = 1) {
    for (int i = 0; i < n; ++i)
        w.Step(1.0 / 60.0);
}

// Builds a unit box with no Rigidbody of its own, so it counts as static unless `parent` or
// something above it carries a body. The position is set after parenting and is a world position.
// The Ear sits on the collider's own object and so hears that collider's pairs.
GameObject* MakeBox(World& w, const char* name, Vector3 pos, bool trigger = false,
                    Transform* parent = nullptr) {
    GameObject* go = w.CreateObject(name, parent);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>()->isTrigger = trigger;
    go->AddComponent<Ear>();
    return go;
}

/// A small trigger sphere on a kinematic body: the way the game moves its player and pickups.
GameObject* MakeRider(World& w, const char* name, Vector3 pos, float radius = 0.25f) {
    GameObject* go = w.CreateObject(name);
    go->transform()->SetPosition(pos);
    auto* s = go->AddComponent<SphereCollider>();
    s->radius = radius;
    s->isTrigger = true;
    // Kinematic, so neither gravity nor velocity shifts it and it stays where the test puts it.
    // The body is also what makes a pair with a static box count.
    go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<Ear>();
    return go;
}

// Every test gets a fresh World from the fixture, but `heard` is a global and outlives it, hence
// the clearing in SetUp. Tests that loop over a table build a World of their own per case and
// clear `heard` themselves.
struct PhysicsTest : ::testing::Test {
    World world;
    void SetUp() override { heard.clear(); }
};
}  // namespace

TEST_F(PhysicsTest, ATriggerPassingThroughABoxEntersOnceAndLeavesOnce) {
    MakeBox(world, "wall", {0, 0, 0});
    GameObject* coin = MakeRider(world, "coin", {-2, 0, 0});
    std::vector<std::string> timeline;
    for (int f = 1; f <= 40; ++f) {
        // The position is computed from the frame number instead of being added up, so rounding
        // does not build up. Steps of 0.1 fall on either side of the 0.75 limit: frame 12 stands
        // at -0.8, still 0.05 short, and frame 28 at 0.8, just past it.
        coin->transform()->SetPosition({-2.0f + 0.1f * static_cast<float>(f), 0, 0});
        // Emptied before each step so that what is found afterwards belongs to this frame and can
        // be tagged with its number. A repeated enter in frames 14 to 27 would then show up as an
        // extra timeline entry.
        heard.clear();
        Frames(world);
        for (auto& h : heard)
            timeline.push_back(std::to_string(f) + " " + h);
    }
    // Touching from x = -0.75 to x = 0.75: frames 13 (x = -0.7) to 27 (x = 0.7).
    EXPECT_THAT(timeline, UnorderedElementsAre("13 wall enter coin", "13 coin enter wall",
                                               "28 wall exit coin", "28 coin exit wall"));
}

// A pair counts when at least one side is a trigger, at least one has a body, the two do not share
// one body, and their layers do not ignore each other. The rows break these conditions one at a
// time, or meet them in different ways.
TEST_F(PhysicsTest, OnlyPairsWithATriggerAndABodyAreReportedAndEachOnlyOnce) {
    struct Case {
        const char* what;
        bool aTrigger, aBody, bTrigger, bBody;
        bool sameBody = false, ignoredLayers = false;
        size_t messages;  // one per side when the pair counts
    };
    const Case cases[] = {
        {"two static triggers", true, false, true, false, false, false, 0},
        {"static trigger and a solid body", true, false, false, true, false, false, 2},
        {"static solid and a trigger body", false, false, true, true, false, false, 2},
        {"two solids, both with bodies", false, true, false, true, false, false, 0},
        {"two trigger bodies", true, true, true, true, false, false, 2},
        {"two colliders of one body", true, false, true, false, true, false, 0},
        {"layers that ignore each other", true, false, true, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        World w;
        Transform* owner = nullptr;
        // Both boxes become children of one object with a body, so both colliders belong to that
        // same body. With `owner` left null they are root objects, and the flags below decide
        // which of them gets its own body.
        if (c.sameBody) {
            GameObject* player = w.CreateObject("player");
            player->AddComponent<Rigidbody>()->isKinematic = true;
            owner = player->transform();
        }
        GameObject* a = MakeBox(w, "a", {0, 0, 0}, c.aTrigger, owner);
        // Half a unit apart, two unit boxes overlap by 0.5. Contact is thus given in all the rows,
        // and the message count depends on the flags alone.
        GameObject* b = MakeBox(w, "b", {0.5f, 0, 0}, c.bTrigger, owner);
        if (c.aBody) a->AddComponent<Rigidbody>()->isKinematic = true;
        if (c.bBody) b->AddComponent<Rigidbody>()->isKinematic = true;
        if (c.ignoredLayers) {
            // The objects get layers 9 and 10 while the call names 10 and 9, so the rule has to
            // hold whichever way round the layers are given. It is set before the first step, so
            // no pair can have started by then.
            a->layer = 9;
            b->layer = 10;
            Physics::IgnoreLayerCollision(10, 9);
        }
        // Three steps with nothing moving: if a standing pair were reported again, a count of 2
        // would grow to 4 or 6.
        Frames(w, 3);
        EXPECT_EQ(heard.size(), c.messages) << ::testing::PrintToString(heard);
    }
}

// The collider and its body are on different objects here: the solid box is on "feet", the
// Rigidbody on its parent "player". Both are told, yet the coin hears of "feet", because the
// message passes the collider that touched and not the object holding the body.
TEST_F(PhysicsTest, BothTheColliderObjectAndItsBodyObjectHear) {
    GameObject* player = world.CreateObject("player");
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->AddComponent<Ear>();
    GameObject* feet = MakeBox(world, "feet", {0, 0, 0}, false, player->transform());
    GameObject* coin = world.CreateObject("coin");
    coin->transform()->SetPosition({0, 0, 5});
    coin->AddComponent<SphereCollider>()->isTrigger = true;
    coin->AddComponent<Ear>();
    Frames(world);
    EXPECT_THAT(heard, IsEmpty());

    // Moving the player carries the child along. The feet then span z 4 to 5, and the coin, of
    // radius 0.5 at z 5, spans 4.5 to 5.5, so they overlap.
    player->transform()->SetPosition({0, 0, 4.5f});
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("feet enter coin", "player enter coin", "coin enter feet"));
    heard.clear();

    // A copy is a collider of its own: it does not share the original's place in the physics.
    GameObject* copy = world.Instantiate(coin);
    // The copy lies on the original and bears the same name, so this step reports the three
    // messages of a second pair. The original's pair is still standing and adds nothing, which is
    // why exactly three are expected and not six.
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("feet enter coin", "player enter coin", "coin enter feet"));
    heard.clear();
    // A destroyed object hears nothing of its own leaving, so "coin exit feet" is missing here. It
    // does appear further down, where the original coin is still alive when the player walks away.
    world.Destroy(copy);
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("feet exit coin", "player exit coin"));
    heard.clear();

    player->transform()->SetPosition({0, 0, 0});
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("feet exit coin", "player exit coin", "coin exit feet"));
    EXPECT_NE(feet, nullptr);
}

// However a side goes away, the rule is the same: the side that remains is told of the exit and
// the one that went is not. When the wall goes, both the coin and the player hear it, since the
// coin's body is on the player.
TEST_F(PhysicsTest, ThePairEndsWhenEitherSideGoesAway) {
    struct Case {
        const char* what;
        // `act` ends the contact and `undo` brings it back. Rows that destroy something pass
        // nullptr for `undo`, and the second half of the check is skipped for them.
        std::function<void(World&, GameObject*wall, GameObject*coin, GameObject*player)> act, undo;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"coin deactivated",
         [](World&, GameObject*, GameObject* c, GameObject*) { c->SetActive(false); },
         [](World&, GameObject*, GameObject* c, GameObject*) { c->SetActive(true); },
         {"wall exit coin"}},
        {"wall deactivated",
         [](World&, GameObject* w, GameObject*, GameObject*) { w->SetActive(false); },
         [](World&, GameObject* w, GameObject*, GameObject*) { w->SetActive(true); },
         {"coin exit wall", "player exit wall"}},
        {"coin collider disabled",
         [](World&, GameObject*, GameObject* c, GameObject*) {
             c->GetComponent<Collider>()->SetEnabled(false);
         },
         [](World&, GameObject*, GameObject* c, GameObject*) {
             c->GetComponent<Collider>()->SetEnabled(true);
         },
         {"wall exit coin"}},
        {"wall collider disabled",
         [](World&, GameObject* w, GameObject*, GameObject*) {
             w->GetComponent<Collider>()->SetEnabled(false);
         },
         [](World&, GameObject* w, GameObject*, GameObject*) {
             w->GetComponent<Collider>()->SetEnabled(true);
         },
         {"coin exit wall", "player exit wall"}},
        {"coin's body object deactivated",
         [](World&, GameObject*, GameObject*, GameObject* p) { p->SetActive(false); },
         [](World&, GameObject*, GameObject*, GameObject* p) { p->SetActive(true); },
         {"wall exit coin"}},
        {"coin destroyed",
         [](World& w, GameObject*, GameObject* c, GameObject*) { w.Destroy(c); },
         nullptr,
         {"wall exit coin"}},
        {"wall destroyed",
         [](World& w, GameObject* wall, GameObject*, GameObject*) { w.Destroy(wall); },
         nullptr,
         {"coin exit wall", "player exit wall"}},
        {"coin's body object destroyed",
         [](World& w, GameObject*, GameObject*, GameObject* p) { w.Destroy(p); },
         nullptr,
         {"wall exit coin"}},
        {"coin collider destroyed",
         [](World& w, GameObject*, GameObject* c, GameObject*) { w.Destroy(c->GetComponent<Collider>()); },
         nullptr,
         {"wall exit coin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // Wall, player and coin are all left at the origin, so the pair starts on the first frame
        // without any movement. The enters from that frame are cleared, leaving the list to hold
        // just what `act` causes.
        GameObject* wall = MakeBox(w, "wall", {0, 0, 0});
        GameObject* player = w.CreateObject("player");
        player->AddComponent<Rigidbody>()->isKinematic = true;
        player->AddComponent<Ear>();
        GameObject* coin = w.CreateObject("coin", player->transform());
        coin->AddComponent<SphereCollider>()->isTrigger = true;
        coin->AddComponent<Ear>();
        Frames(w);
        heard.clear();

        c.act(w, wall, coin, player);
        Frames(w);
        EXPECT_THAT(heard, UnorderedElementsAreArray(c.expect));
        heard.clear();
        Frames(w, 3);
        EXPECT_THAT(heard, IsEmpty()) << "a pair ends only once";
        // Silence alone could hide a pair that is still remembered. The count shows that it was
        // really dropped, which also allows a full new set of enters once `undo` has run.
        EXPECT_EQ(w.physics().pairCount(), 0u);
        if (c.undo) {
            c.undo(w, wall, coin, player);
            // The return counts as a new contact: the wall, the coin and the player, as holder of
            // the coin's body, all hear an enter again.
            Frames(w);
            EXPECT_THAT(heard,
                        UnorderedElementsAre("wall enter coin", "coin enter wall", "player enter wall"));
        }
    }
}

TEST_F(PhysicsTest, CallbacksMayDestroyDeactivateReparentOrAddColliders) {
    // The wall registers first, so it hears each pair's messages before the coin does.
    struct Case {
        const char* what;
        // Runs inside the wall's own enter message, before the coin has been told, so each row
        // changes the scene in the middle of delivery. `firstFrame` is all that is heard in the
        // frame of contact, and `later` what the next two frames add.
        std::function<void(World&, Ear* self, Collider* other)> wallOnEnter;
        std::vector<std::string> firstFrame, later;
    };
    // Deactivating or disabling works at once: a coin switched off by the wall misses its enter,
    // and the wall gets a matching exit in the same frame. Destroying takes effect later: a coin
    // whose collider is destroyed still hears its enter before the wall hears the exit. A side
    // that never heard an enter hears no exit, so a wall that deactivates itself leaves just one
    // message.
    const Case cases[] = {
        {"destroy both",
         [](World& w, Ear* self, Collider* other) {
             w.Destroy(other->gameObject());
             w.Destroy(self->gameObject());
         },
         // The coin goes first, and the wall, whose own destroy is still to come, hears it leave.
         {"wall enter coin", "coin enter wall", "wall exit coin"},
         {}},
        {"deactivate the other before it hears",
         [](World&, Ear*, Collider* other) { other->gameObject()->SetActive(false); },
         {"wall enter coin", "wall exit coin"},
         {}},
        {"deactivate itself",
         [](World&, Ear* self, Collider*) { self->gameObject()->SetActive(false); },
         {"wall enter coin"},
         {}},
        {"disable its own collider",
         [](World&, Ear* self, Collider*) { self->GetComponent<Collider>()->SetEnabled(false); },
         {"wall enter coin"},
         {}},
        {"re-parent the other under itself",
         [](World&, Ear* self, Collider* other) { other->transform()->SetParent(self->transform()); },
         {"wall enter coin", "coin enter wall"},
         {}},
        {"destroy the other's collider",
         [](World& w, Ear*, Collider* other) { w.Destroy(other); },
         {"wall enter coin", "coin enter wall", "wall exit coin"},
         {}},
        {"add a second collider",
         [](World&, Ear* self, Collider*) {
             // The new sphere makes a second pair with the coin, whose enter calls this reaction
             // again in the following frame. Without the check another sphere would be added then.
             // The sphere sits on the wall's object, so its messages read the same as the box's.
             if (!self->GetComponent<SphereCollider>()) self->gameObject()->AddComponent<SphereCollider>();
         },
         {"wall enter coin", "coin enter wall"},
         {"wall enter coin", "coin enter wall"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        World w;
        GameObject* wall = MakeBox(w, "wall", {0, 0, 0});
        // Captures the world and the row by reference. That holds because both live to the end of
        // this loop pass, and no step runs after it.
        wall->GetComponent<Ear>()->onEnter = [&w, &c](Ear* self, Collider* other) {
            c.wallOnEnter(w, self, other);
        };
        // Starts out of reach at z 3 so that one frame passes with both objects present and no
        // contact. The enter, and the reaction to it, then fall in the frame measured below.
        GameObject* coin = MakeRider(w, "coin", {0, 0, 3});
        Frames(w);
        coin->transform()->SetPosition({0, 0, 0});
        Frames(w);
        EXPECT_THAT(heard, UnorderedElementsAreArray(c.firstFrame));
        heard.clear();
        Frames(w, 2);
        EXPECT_THAT(heard, UnorderedElementsAreArray(c.later));
    }
}

// The coin touches two walls in the same step, so while the first one's callback asks for another
// step there are still messages waiting for the second.
TEST_F(PhysicsTest, AStepAskedForInsideACallbackIsIgnoredAndLosesNoMessages) {
    GameObject* first = MakeBox(world, "first", {0, 0, 0});
    MakeBox(world, "second", {0.2f, 0, 0});
    int nested = 0;
    first->GetComponent<Ear>()->onEnter = [&](Ear*, Collider*) {
        ++nested;
        // Called from within delivery. If this step ran, it could disturb the messages still on
        // their way; the four expected lines show that all arrive once, and `nested` staying at 1
        // shows that the first wall was not told again.
        world.physics().Step(1.0f / 60.0f);
    };
    GameObject* coin = MakeRider(world, "coin", {0, 0, 3});
    Frames(world);
    coin->transform()->SetPosition({0, 0, 0});
    Frames(world);
    EXPECT_EQ(nested, 1);
    EXPECT_THAT(heard, UnorderedElementsAre("first enter coin", "coin enter first", "second enter coin",
                                            "coin enter second"));
    // The two pairs are first with coin and second with coin. The walls overlap each other too,
    // but both are solid and without a body, so that contact does not count.
    EXPECT_EQ(world.physics().pairCount(), 2u);
}

namespace {
using ColliderPair = std::pair<const Collider*, const Collider*>;
// Holds both directions of a contact, since each side's Tally adds the pair from its own point of
// view: one touching pair is two entries.
std::set<ColliderPair> touching;  // (hearer, other) as told by the callbacks
int enters = 0;
/// Keeps `touching` from what its object's one collider hears.
struct Tally : Component {
    void OnTriggerEnter(Collider* other) override {
        // `insert` reports false in `second` if the entry was already there, which would mean an
        // enter with no exit in between. The exit does the reverse check: `erase` returns 1 when
        // there was an enter to undo and 0 when there was none.
        EXPECT_TRUE(touching.insert({GetComponent<Collider>(), other}).second) << "entered twice";
        ++enters;
    }
    void OnTriggerExit(Collider* other) override {
        EXPECT_EQ(touching.erase({GetComponent<Collider>(), other}), 1u) << "left without entering";
    }
};
}  // namespace

// Checks the engine's running set of contacts against a plain test of every pair, frame by frame,
// in a crowd of 150 still pieces and 8 moving riders. The callbacks build `touching` bit by bit
// while `expected` is made anew, so one lost or doubled message shows in the frame it happens.
TEST_F(PhysicsTest, TheSweepFindsExactlyThePairsATestOfEveryPairFinds) {
    // The fixture's SetUp clears `heard` but not these two globals, so the test resets them
    // itself.
    touching.clear();
    enters = 0;
    // A fixed seed gives the same scene on each run with a given standard library, so a failing
    // frame number can be found again. Adding or removing a draw shifts the values drawn after it
    // and so changes the scene.
    std::mt19937 gen(7);
    auto uni = [&gen](float a, float b) { return std::uniform_real_distribution<float>(a, b)(gen); };
    std::vector<Collider*> all;
    // Makes one random collider: turned any way, a box or a sphere, and a trigger about one time
    // in three. A body goes on the same object as the collider, so each object has one Tally that
    // hears a contact once.
    auto make = [&](bool body, bool slab) {
        GameObject* go = world.CreateObject(body ? "rider" : "piece");
        go->transform()->SetPosition({uni(-15, 15), uni(-3, 3), uni(-15, 15)});
        go->transform()->SetEulerAngles({uni(0, 360), uni(0, 360), uni(0, 360)});
        Collider* c;
        // A slab is forced to be a box. Otherwise a coin toss picks the shape.
        if (slab || gen() % 2) {
            auto* b = go->AddComponent<BoxCollider>();
            b->size = {uni(0.2f, 3), uni(0.2f, 3), uni(0.2f, 3)};
            if (slab) b->size.x = 30;  // long enough to stand aside from the sweep
            c = b;
        } else {
            auto* sp = go->AddComponent<SphereCollider>();
            sp->radius = uni(0.1f, 2);
            c = sp;
        }
        c->isTrigger = gen() % 3 == 0;
        go->AddComponent<Tally>();
        // About half the riders are kinematic and moved by hand below; the others fly by their
        // velocity. Both ways of moving have to keep the contacts right.
        if (body) go->AddComponent<Rigidbody>()->isKinematic = gen() % 2;
        all.push_back(c);
        return go;
    };
    // The pieces numbered 0, 20, 40 and so on to 140 become slabs, 8 of the 150.
    for (int i = 0; i < 150; ++i)
        make(false, i % 20 == 0);
    std::vector<GameObject*> riders;
    for (int i = 0; i < 8; ++i) {
        riders.push_back(make(true, false));
        // Without this the riders that are not kinematic would drop out of the crowd, which lies
        // between y -3 and 3, and soon touch nothing. At up to 20 units a second on an axis they
        // move as much as a third of a unit per frame.
        riders.back()->GetComponent<Rigidbody>()->useGravity = false;
        riders.back()->GetComponent<Rigidbody>()->velocity = {uni(-20, 20), 0, uni(-20, 20)};
    }

    for (int frame = 0; frame < 120; ++frame) {
        for (GameObject* r : riders) {
            Transform* t = r->transform();
            // True in frames 29, 59, 89 and 119. Such a jump can end many contacts and begin
            // others in a single step.
            if (frame % 30 == 29)
                t->SetPosition({uni(-15, 15), uni(-3, 3), uni(-15, 15)});  // as a pool respawns things
            else if (r->GetComponent<Rigidbody>()->isKinematic)
                t->SetPosition(t->position() + Vector3(uni(-0.5f, 0.5f), 0, uni(-0.5f, 0.5f)));
        }
        Frames(world);
        std::set<ColliderPair> expected;
        // Shapes and bodies are gathered once after the step, when the bodies have moved. The 158
        // colliders make 12,403 pairs, so asking each collider again for every pair would be slow.
        std::vector<Shape> shapes;
        std::vector<Rigidbody*> bodies;
        for (Collider* c : all) {
            shapes.push_back(c->worldShape());
            bodies.push_back(c->attachedRigidbody());
        }
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Collider *a = all[i], *b = all[j];
                Rigidbody *ra = bodies[i], *rb = bodies[j];
                // The same rule the engine is held to: a trigger on one side or the other, a body
                // on one side or the other, and not the same body on both. The shape test comes
                // last, so pairs that cannot count skip it.
                if ((a->isTrigger || b->isTrigger) && (ra || rb) && ra != rb &&
                    Overlap(shapes[i], shapes[j])) {
                    expected.insert({a, b});
                    expected.insert({b, a});
                }
            }
        ASSERT_EQ(touching, expected) << "frame " << frame;
    }
    // An empty world would pass the comparison too, with two empty sets in each frame. This makes
    // sure the scene really produced contacts.
    EXPECT_GT(enters, 100);
}

TEST_F(PhysicsTest, ABodyFallsUnderGravityAndTakesForces) {
    GameObject* ball = world.CreateObject("ball");
    auto* rb = ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    Frames(world, 60);
    // The tolerance asks for a fall close to the exact formula. Adding the new velocity times the
    // step each frame would give 9.81 * 1830 / 3600 = 4.987 instead of 4.905, far outside 0.001.
    EXPECT_NEAR(ball->transform()->position().y, -0.5f * 9.81f, 1e-3f);  // one second of free fall
    EXPECT_NEAR(rb->velocity.y, -9.81f, 1e-3f);
    // A copy made mid-fall is a body of its own that carries on at the same speed.
    GameObject* twin = world.Instantiate(ball);
    // Counted before any step has run: the copied body is registered as soon as it is made.
    EXPECT_EQ(world.physics().bodyCount(), 2u);
    Frames(world, 60);
    // Both have the same height and speed when the copy is made, so they stay level. A twin
    // starting at rest would reach only -9.81 by now, while the ball is at -19.62.
    EXPECT_NEAR(twin->transform()->position().y, ball->transform()->position().y, 1e-3f);
    EXPECT_NEAR(ball->transform()->position().y, -0.5f * 9.81f * 4, 2e-3f);
    world.Destroy(twin);
    world.Destroy(ball);

    struct Case {
        ForceMode mode;
        float velocityAfterOneStep;  // a push of 4 on a body of mass 2
    };
    // Force and Impulse divide by the mass, the other two do not; Force and Acceleration are
    // spread over the 1/60 s step, the other two act in full. The push of 4 thus gives about
    // 0.033, 0.067, 2 and 4 units per second.
    const Case cases[] = {{ForceMode::Force, 4.0f / 2 / 60},
                          {ForceMode::Acceleration, 4.0f / 60},
                          {ForceMode::Impulse, 4.0f / 2},
                          {ForceMode::VelocityChange, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* go = world.CreateObject("pushed");
        auto* body = go->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->mass = 2;
        body->AddForce({4, 0, 0}, c.mode);
        Frames(world);
        EXPECT_NEAR(body->velocity.x, c.velocityAfterOneStep, 1e-5f);
        Frames(world);
        // A second step without a new push must leave the speed alone. A force kept on the books
        // would double it.
        EXPECT_NEAR(body->velocity.x, c.velocityAfterOneStep, 1e-5f) << "a push lasts one step";
        EXPECT_NEAR(go->transform()->position().x, c.velocityAfterOneStep * 2 / 60,
                    0.05f * c.velocityAfterOneStep);
    }

    GameObject* spinner = world.CreateObject("spinner");
    auto* spin = spinner->AddComponent<Rigidbody>();
    spin->useGravity = false;
    // Drag would slow the spin and leave the turn short of 90 degrees. Without it, PI radians per
    // second for 30 frames is PI / 2, which carries forward from +z to +x.
    spin->angularDrag = 0;
    spin->AddTorque({0, Mathf::PI, 0}, ForceMode::VelocityChange);
    Frames(world, 30);  // half a turn per second for half a second: a quarter turn about y
    Vector3 f = spinner->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-3f);
    EXPECT_NEAR(f.z, 0, 1e-3f);

    GameObject* held = world.CreateObject("held");
    auto* kin = held->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    // Given both a velocity and a push, the kinematic body still has to stay at exactly zero after
    // ten frames. MovePosition is the way a body call does move it, and the new place is read
    // after the next step.
    kin->velocity = {5, 0, 0};
    kin->AddForce({0, 100, 0}, ForceMode::VelocityChange);
    Frames(world, 10);
    EXPECT_EQ(held->transform()->position(), Vector3::zero()) << "only its transform moves a kinematic body";
    kin->MovePosition({1, 2, 3});
    Frames(world);
    EXPECT_EQ(held->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(PhysicsTest, ShapesTouchExactlyWhenTurnedScaledAndOffset) {
    // Describes one shape for the table. `pos` and `parentEuler` go to a parent object, `euler`
    // and `scale` to the child, and `size`, `center` and `radius` to the collider, so that turns,
    // scales and offsets can be mixed across two levels.
    struct Solid {
        Vector3 pos, euler, scale = Vector3::one(), size = Vector3::one(), center, parentEuler;
        bool sphere = false;
        float radius = 0.5f;
        Solid Turn(Vector3 e) const { return With(&Solid::euler, e); }
        Solid Scale(Vector3 s) const { return With(&Solid::scale, s); }
        Solid Size(Vector3 s) const { return With(&Solid::size, s); }
        Solid Center(Vector3 c) const { return With(&Solid::center, c); }
        Solid ParentTurn(Vector3 e) const { return With(&Solid::parentEuler, e); }
        // Returns a changed copy and leaves the original alone, so calls can be chained inside a
        // row. The pointer to member picks which vector field is replaced.
        Solid With(Vector3 Solid::*field, Vector3 v) const {
            Solid s = *this;
            s.*field = v;
            return s;
        }
    };
    auto box = [](Vector3 pos = {}) {
        Solid s;
        s.pos = pos;
        return s;
    };
    auto ball = [](Vector3 pos, float radius) {
        Solid s;
        s.pos = pos;
        s.sphere = true;
        s.radius = radius;
        return s;
    };
    struct Case {
        const char* what;
        Solid a, b;
        bool touch;
    };
    // A unit box turned 45 degrees reaches 0.707 along the axis instead of 0.5. Against a straight
    // box the limit is 1.207, between the rows at 1.2 and 1.25; against another turned one it is
    // 1.414, between 1.4 and 1.45.
    const Vector3 y45{0, 45, 0}, tilt{20, 30, 10};
    // `ParentTurn` turns a box about its own position and does not move it. The second box's
    // offset is therefore turned by the same tilt, so the two keep their arrangement as if the
    // whole pair were tilted. Their ridges meet at 1.414 along that tilted axis, between 1.35 and
    // 1.5.
    const Quaternion tiltQ = Quaternion::Euler(tilt);
    // Rows mostly come in pairs just inside and just outside the limit. For the sphere at (0.8,
    // 0.8), the box corner at (0.5, 0.5) is 0.424 away, so radius 0.4 misses and 0.45 touches,
    // although the sphere's bounding box overlaps in both. A scale of (1, 3, 1) makes a 0.5 sphere
    // 1.5 in radius, which with the other 0.5 reaches 2, past 1.9.
    const Case cases[] = {
        {"aligned, overlapping", box(), box({0.9f, 0, 0}), true},
        {"aligned, apart", box(), box({1.1f, 0, 0}), false},
        {"a turned 45 about y pokes its corner in", box().Turn(y45), box({1.2f, 0, 0}), true},
        {"a turned 45 about y, just short", box().Turn(y45), box({1.25f, 0, 0}), false},
        {"both turned, corners crossing", box().Turn(y45), box({1.4f, 0, 0}).Turn(y45), true},
        {"both turned, corners apart", box().Turn(y45), box({1.45f, 0, 0}).Turn(y45), false},
        // Crossed ridges, tilted as a whole so that no world axis parts them: no face of either box
        // separates them, only the cross of their edges does.
        {"crossed ridges, apart", box().ParentTurn(tilt).Turn({0, 0, 45}),
         box(tiltQ * Vector3(0, 1.5f, 0)).ParentTurn(tilt).Turn({45, 0, 0}), false},
        {"crossed ridges, biting", box().ParentTurn(tilt).Turn({0, 0, 45}),
         box(tiltQ * Vector3(0, 1.35f, 0)).ParentTurn(tilt).Turn({45, 0, 0}), true},
        {"scaled along x", box().Scale({3, 1, 1}), box({1.9f, 0, 0}), true},
        {"scaled along x, apart", box().Scale({3, 1, 1}), box({2.1f, 0, 0}), false},
        {"long box under a parent turned 90 about z, along y", box().Size({4, 1, 1}).ParentTurn({0, 0, 90}),
         box({0, 2.3f, 0}), true},
        {"long box under a parent turned 90 about z, along x", box().Size({4, 1, 1}).ParentTurn({0, 0, 90}),
         box({2.3f, 0, 0}), false},
        {"offset center reaches", box().Center({0, 0, 2}), box({0, 0, 2.9f}), true},
        {"offset center left the origin", box().Center({0, 0, 2}), box({0, 0, 0.4f}), false},
        {"sphere near a corner, short", box(), ball({0.8f, 0.8f, 0}, 0.4f), false},
        {"sphere near a corner, touching", box(), ball({0.8f, 0.8f, 0}, 0.45f), true},
        {"sphere by a turned box's corner", box().Turn(y45), ball({1.0f, 0, 0}, 0.3f), true},
        {"sphere by a turned box's corner, apart", box().Turn(y45), ball({1.02f, 0, 0}, 0.3f), false},
        {"spheres touching", ball({}, 0.5f), ball({0.99f, 0, 0}, 0.5f), true},
        {"spheres apart", ball({}, 0.5f), ball({1.01f, 0, 0}, 0.5f), false},
        {"sphere grows with its largest scale", ball({}, 0.5f).Scale({1, 3, 1}), ball({1.9f, 0, 0}, 0.5f),
         true},
    };
    // Builds the two levels: the holder takes the world position and the parent's turn, and the
    // child takes local values, so the child's turn is applied inside the holder's.
    auto build = [](World& w, const char* name, const Solid& s) {
        GameObject* holder = w.CreateObject(name);
        holder->transform()->SetPosition(s.pos);
        holder->transform()->SetEulerAngles(s.parentEuler);
        GameObject* go = w.CreateObject(name, holder->transform());
        go->transform()->SetLocalEulerAngles(s.euler);
        go->transform()->SetLocalScale(s.scale);
        Collider* c;
        if (s.sphere) {
            auto* sc = go->AddComponent<SphereCollider>();
            sc->radius = s.radius;
            c = sc;
        } else {
            auto* bc = go->AddComponent<BoxCollider>();
            bc->size = s.size;
            c = bc;
        }
        c->center = s.center;
        c->isTrigger = true;
        go->AddComponent<Ear>();
        return go;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        World w;
        build(w, "a", c.a);
        // Both shapes are triggers, and the body on b alone makes the pair count. A touch then
        // gives one message per side, 2 in all, and a miss gives none.
        build(w, "b", c.b)->AddComponent<Rigidbody>()->isKinematic = true;
        Frames(w);
        EXPECT_EQ(heard.size(), c.touch ? 2u : 0u);
    }
}

TEST_F(PhysicsTest, NothingMovesOrTriggersWhileTimeStandsStill) {
    MakeBox(world, "wall", {0, 0, 0});
    GameObject* coin = MakeRider(world, "coin", {0, 0, 3});
    GameObject* ball = world.CreateObject("ball");
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->velocity = {1, 0, 0};
    // One frame at normal speed first, so that the ball is already moving and the coin is known to
    // be out of reach when time stops.
    Frames(world);
    const Vector3 at = ball->transform()->position();

    Time::SetTimeScale(0);
    // The coin is put into the wall during the pause. Its transform changes, yet no step looks at
    // it, so the enter is expected on the first frame after time runs again: delayed, not lost.
    coin->transform()->SetPosition({0, 0, 0});
    Frames(world, 10);
    EXPECT_EQ(ball->transform()->position(), at);
    EXPECT_THAT(heard, IsEmpty());

    Time::SetTimeScale(1);
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("wall enter coin", "coin enter wall"));
    EXPECT_GT(ball->transform()->position().x, at.x);
}

// No frame is run in this whole test, so the queries have to find colliders that no step has yet
// seen, and to follow a move made between two queries.
TEST_F(PhysicsTest, OverlapSphereAndRaycastSeeTheCollidersAsTheyStandNow) {
    const int far = 8;
    MakeBox(world, "near box", {5, 0, 0});
    MakeBox(world, "far box", {10, 0, 0})->layer = far;
    GameObject* ball = world.CreateObject("ball");
    ball->transform()->SetPosition({-3, 0, 0});
    ball->AddComponent<SphereCollider>()->isTrigger = true;
    GameObject* off = MakeBox(world, "disabled", {2, 0, 0});
    // The disabled box stands at x 2, right between the origin and the near box. The first ray
    // must pass through it to reach the face at 4.5.
    off->GetComponent<Collider>()->SetEnabled(false);

    RaycastHit hit;
    // The direction has length 2, yet the distance must come out as 4.5 in world units, so it has
    // to be measured along the unit direction.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider->name(), "near box");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-5f);
    // The last argument is a mask with one bit per layer. With just bit 8 set, the near box is
    // passed over although it is closer.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, &hit, 1 << far));
    EXPECT_EQ(hit.collider->name(), "far box");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 4.4f, &hit));
    ASSERT_TRUE(Physics::Raycast({5, 0, 0}, {1, 0, 0}, 100, &hit)) << "a box around the origin is not hit";
    EXPECT_EQ(hit.collider->name(), "far box");
    // Passing 0.2 beside the sphere's centre, the ray meets it at 3 - sqrt(0.25 - 0.04), about
    // 2.54, and not at 2.5. The ball is a trigger, so rays find triggers as well.
    ASSERT_TRUE(Physics::Raycast({0, 0.2f, 0}, {-1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider->name(), "ball");
    EXPECT_NEAR(hit.distance, 3 - std::sqrt(0.25f - 0.04f), 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0, 2, 0}, {1, 0, 0}, 100, &hit));

    std::vector<Collider*> found;
    // A radius of 2.2 around x 7 covers 4.8 to 9.2: it reaches the near box, which ends at 5.5,
    // but not the far one, which begins at 9.5. Around 7.5 with radius 3 it takes in both. The
    // same vector serves all these calls, and results of an earlier one must not stay in it.
    EXPECT_EQ(Physics::OverlapSphere({7, 0, 0}, 2.2f, found), 1);
    EXPECT_EQ(found[0]->name(), "near box");
    EXPECT_EQ(Physics::OverlapSphere({7.5f, 0, 0}, 3, found), 2);
    EXPECT_EQ(Physics::OverlapSphere({7.5f, 0, 0}, 3, found, 1 << far), 1);
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.1f, found), 0) << "a disabled collider is not there";
    ball->transform()->SetPosition({2, 0, 0});  // no step between: queries read the transform
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.1f, found), 1);
    EXPECT_EQ(found[0]->name(), "ball");
}

namespace {
/// A box that counts how often its world shape is read.
struct CountedBox : BoxCollider {
    // Mutable because worldShape() is const. The tests compare the count before and after a change
    // to see whether the shape was worked out again.
    mutable int reads = 0;
    Shape worldShape() const override {
        ++reads;
        return BoxCollider::worldShape();
    }
};
}  // namespace

// Two things must hold together: a collider at rest costs no shape read per step, and none of the
// ways its world shape can change is missed. Each row makes one such change and expects an enter
// to prove it was noticed.
TEST_F(PhysicsTest, AStillColliderIsReadOnceAndAgainOnlyAfterWhatShapesItChanges) {
    // A unit trigger box under a holder at x = 0; a rider waits at x = 2.5, out of reach, until one change
    // brings the box to it.
    struct Case {
        // Also serves as a key: the setup below compares this text to give two rows a different
        // start, so renaming a row here means renaming it there too.
        const char* change;
        std::function<void(GameObject* holder, CountedBox* box)> apply;
    };
    // The rider's near side is at 2.25. Moving the box to x 2 brings its face to 2.5, and so does
    // making it 5 long, with half of that on each side of the centre.
    const std::vector<Case> cases = {
        {"the holder moves",
         [](GameObject* h, CountedBox*) {
             h->transform()->SetPosition({2, 0, 0});
         }},
        {"the holder turns",
         [](GameObject* h, CountedBox*) { h->transform()->SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"the holder grows",
         [](GameObject* h, CountedBox*) {
             h->transform()->SetLocalScale({5, 1, 1});
         }},
        {"the box itself moves",
         [](GameObject*, CountedBox* b) {
             b->transform()->SetLocalPosition({2, 0, 0});
         }},
        {"the box's size changes",
         [](GameObject*, CountedBox* b) {
             b->size = {5, 1, 1};
         }},
        {"the box's centre changes",
         [](GameObject*, CountedBox* b) {
             b->center = {2, 0, 0};
         }},
        {"the box changes parent",
         [](GameObject* h, CountedBox* b) { b->transform()->SetParent(h->transform()->parent(), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        World w;
        heard.clear();
        GameObject* far = w.CreateObject("far");
        far->transform()->SetPosition({2, 0, 0});
        GameObject* holder = w.CreateObject("holder");
        GameObject* boxGo = w.CreateObject("box", holder->transform());
        // A box on the holder's centre would stay there when the holder turns. Set 2 along z, it
        // swings to x 2 with the 90 degree turn.
        if (std::string(c.change) == "the holder turns") boxGo->transform()->SetLocalPosition({0, 0, 2});
        if (std::string(c.change) == "the box changes parent")
            holder->transform()->SetParent(far->transform());
        auto* box = boxGo->AddComponent<CountedBox>();
        box->isTrigger = true;
        boxGo->AddComponent<Ear>();
        MakeRider(w, "rider", {2.5f, 0, 0}, 0.25f);
        // The holder hangs under "far", which stands at x 2, but is itself moved away to -3. When
        // the box is handed from the holder to "far" with its local position kept at zero, it
        // lands at x 2 without its own local values having changed.
        if (std::string(c.change) == "the box changes parent") holder->transform()->SetPosition({-3, 0, 0});
        Frames(w, 10);
        ASSERT_THAT(heard, IsEmpty());
        EXPECT_LE(box->reads, 2) << "a collider that stands still is not read every step";
        const int before = box->reads;
        c.apply(holder, box);
        Frames(w, 2);
        EXPECT_THAT(heard, UnorderedElementsAre("box enter rider", "rider enter box"));
        EXPECT_LE(box->reads - before, 2);
        // At least one read shows that the contact came from a fresh shape and not from an old
        // one.
        EXPECT_GE(box->reads - before, 1);
    }
}

TEST_F(PhysicsTest, AColliderRidesTheBodyItIsPutUnderAndStopsWhenTakenAway) {
    // Two plain triggers side by side touch, but neither moves, so neither hears of the other until one
    // is put under a body.
    MakeBox(world, "gate", {0, 0, 0}, true);
    GameObject* plate = MakeBox(world, "plate", {0.5f, 0, 0}, true);
    GameObject* cart = world.CreateObject("cart");
    cart->transform()->SetPosition({0, 5, 0});
    cart->AddComponent<Rigidbody>()->isKinematic = true;
    Frames(world, 3);
    EXPECT_THAT(heard, IsEmpty());

    // The plate keeps its world position, so it goes on touching the gate while the cart's body is
    // 5 units above. The one thing that changes is that the plate now belongs to a body, and that
    // alone must start the pair.
    plate->transform()->SetParent(cart->transform(), true);
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("gate enter plate", "plate enter gate"));

    heard.clear();
    // Again nothing moves, but the pair has lost its body and ends. Both sides are still alive, so
    // both hear the exit.
    plate->transform()->SetParent(nullptr, true);
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("gate exit plate", "plate exit gate"))
        << "no longer on a body, it looks for nobody";

    // A collider added under the body rides it at once.
    heard.clear();
    GameObject* hook = world.CreateObject("hook", cart->transform());
    // Set in world space, since the cart above it is at y 5. At the origin the sphere touches the
    // gate and also the plate, which spans x 0 to 1. Gate and plate stay silent about each other,
    // as neither has a body now.
    hook->transform()->SetPosition({0, 0, 0});
    hook->AddComponent<SphereCollider>()->isTrigger = true;
    hook->AddComponent<Ear>();
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("gate enter hook", "hook enter gate", "plate enter hook",
                                            "hook enter plate"));
}

namespace {
// The same counter for a sphere, used to see whether a turn alone causes another read.
struct CountedSphere : SphereCollider {
    mutable int reads = 0;
    Shape worldShape() const override {
        ++reads;
        return SphereCollider::worldShape();
    }
};
}  // namespace

TEST_F(PhysicsTest, ASphereOnItsSpinningObjectsCentreIsNotReadForTheSpinButFollowsAMove) {
    // Pickups turn every frame; a sphere on the centre of one does not move with that turn, but does when
    // its holder moves in the same frame as a turn.
    GameObject* holder = world.CreateObject("holder");
    // Coin and rider are 2 apart and touch within 0.75, the sum of their radii, so the coin has to
    // be silent until its holder moves.
    GameObject* coin = world.CreateObject("coin", holder->transform());
    auto* sphere = coin->AddComponent<CountedSphere>();
    sphere->isTrigger = true;
    coin->AddComponent<Ear>();
    GameObject* offCentre = world.CreateObject("offCentre", holder->transform());
    auto* off = offCentre->AddComponent<CountedSphere>();
    off->isTrigger = true;
    // With its centre off the pivot, this sphere does move when its object turns. It starts at z
    // 2, about 2.83 from the rider, and the quarter turn below puts it right on it.
    off->center = {0, 0, 2};  // turned 90 degrees about y it stands at x = 2
    offCentre->AddComponent<Ear>();
    MakeRider(world, "rider", {2.0f, 0, 0}, 0.25f);
    for (int f = 0; f < 10; ++f) {
        coin->transform()->SetLocalRotation(Quaternion::Euler(0, 36.0f * static_cast<float>(f), 0));
        Frames(world);
    }
    EXPECT_THAT(heard, IsEmpty());
    EXPECT_LE(sphere->reads, 2) << "the spin alone does not move it";

    // The counterpart to the spinning coin: leaving turns unread is right only for a sphere
    // centred on its object, and this one must be followed.
    offCentre->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("offCentre enter rider", "rider enter offCentre"));

    heard.clear();
    // Taken out so that its messages do not mix with the coin's. The extra frame lets the exits
    // arrive, and they are cleared before the last check.
    offCentre->SetActive(false);
    Frames(world);
    heard.clear();
    // Turn and move come in one frame. The turn by itself could be passed over, but it must not
    // hide the holder's move, which brings the coin onto the rider.
    coin->transform()->SetLocalRotation(Quaternion::Euler(0, 12, 0));
    holder->transform()->SetPosition({2, 0, 0});
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("coin enter rider", "rider enter coin"));
}

TEST_F(PhysicsTest, ASphereSpunForFramesAndThenMovedAloneFollowsTheMove) {
    // The spin leaves the coin's transform unread; the move that follows in a later frame, with no turn
    // of its own, must still be seen.
    GameObject* holder = world.CreateObject("holder");
    GameObject* coin = world.CreateObject("coin", holder->transform());
    coin->AddComponent<CountedSphere>()->isTrigger = true;
    coin->AddComponent<Ear>();
    MakeRider(world, "rider", {2.0f, 0, 0}, 0.25f);
    // A first frame before any turn lets the coin be taken in at rest, so the three frames that
    // follow contain nothing but spin.
    Frames(world);
    for (int f = 1; f < 4; ++f) {
        coin->transform()->SetLocalRotation(Quaternion::Euler(0, 30.0f * static_cast<float>(f), 0));
        Frames(world);
    }
    EXPECT_THAT(heard, IsEmpty());
    // Here the holder alone changes and the coin's local values stay as the last turn left them.
    // If the earlier spin had left the coin marked as already handled, this move would go
    // unnoticed and no enter would come.
    holder->transform()->SetPosition({2, 0, 0});
    Frames(world);
    EXPECT_THAT(heard, UnorderedElementsAre("coin enter rider", "rider enter coin"));
}
