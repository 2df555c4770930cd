// Obstacle patterns: the content is fair and complete, the pattern choice walks its cursors, patterns
// place and return their cars, and triggered cars pull out once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "content/patterns_content.h"
#include "engine/physics/collider.h"
#include "game/enemies/villain_manager.h"
#include "game/track/triggered_obstacles.h"
#include "pattern_fairness.h"
#include "patterns_fixture.h"

using namespace bexo;

namespace {

// The load runs once, on the first call, and the result is shared by the tests that ask for it. A
// failed load is reported inside whichever test called first; later tests get what was filled in
// without a second report.
const content::PatternAssets& Assets() {
    static content::PatternAssets assets = [] {
        content::PatternAssets a;
        std::string error;
        EXPECT_TRUE(content::LoadPatternAssets(content::AssetDataDir(), a, &error)) << error;
        return a;
    }();
    return assets;
}

}  // namespace

// Each pattern is rebuilt and judged once per speed case of its rating: the windows check, the
// cars against each other, then the sweep for a way through. The message carries the pattern name
// and both speeds, so a failure can be replayed alone.
TEST(PatternContent, EveryPatternLeavesAWayThroughAtEverySpeedItIsPlayedAt) {
    const content::PatternAssets& a = Assets();
    // This must stop the test, not just report, because the loop below indexes groups 0 to 9
    // directly.
    ASSERT_EQ(a.groups.size(), 10u);
    fairness::Hero hero;
    int checked = 0;
    for (int r = 0; r < 10; ++r) {
        std::vector<fairness::SpeedCase> cases = fairness::CasesFor(a, r);
        EXPECT_FALSE(cases.empty()) << "rating " << r << " is never played";
        for (const content::PatternDesign& p : a.groups[static_cast<size_t>(r)])
            for (const fairness::SpeedCase& c : cases) {
                // The cars are rebuilt inside the innermost loop because the run speed and the
                // slow cars' speed both go into them; a list made for one case does not fit the
                // next.
                std::vector<fairness::Car> cars = fairness::CarsOf(a, p, c.speed, c.slowSpeed);
                std::string where = p.name + " at speed " + std::to_string(c.speed) + " (slow cars " +
                                    std::to_string(c.slowSpeed) + "): ";
                fairness::Verdict w = fairness::CheckWindows(cars, c.speed, p.activationRadius, hero);
                EXPECT_TRUE(w.ok) << where << w.why;
                fairness::Verdict k = fairness::CheckNoCarCrashes(cars);
                EXPECT_TRUE(k.ok) << where << k.why;
                fairness::Verdict v = fairness::CheckPassable(cars, c.speed, p.activationRadius, hero);
                EXPECT_TRUE(v.ok) << where << v.why;
                ++checked;
            }
    }
    // With empty groups the loops above would pass without judging anything, so at least one
    // pattern must have been checked.
    EXPECT_GT(checked, 0);
}

// This tests the checker itself with layouts whose answer is known. A sweep that passed
// everything, or refused everything, would make the content test above meaningless.
TEST(PatternContent, TheSweepTellsAWayFromAWall) {
    fairness::Hero hero;
    // A car 0.9 wide and 1.9 long, at block-local x and z. The block starts 50 units out, matching
    // the activation radius passed below, so z = 20 becomes zStart = 70. Closing at 10 equals the
    // hero's speed, as for a car that stands still on the road.
    auto sedan = [](float x, float z) {
        fairness::Car c;
        c.xMin = x - 0.45f;
        c.xMax = x + 0.45f;
        c.halfLength = 0.95f;
        c.zStart = 50.0f + z;
        c.closing = 10.0f;
        return c;
    };
    // The three cars span -1.35 to -0.45, -0.45 to 0.45 and 0.45 to 1.35, so their edges meet and
    // no gap is left between them.
    EXPECT_FALSE(fairness::CheckPassable({sedan(-0.9f, 20), sedan(0, 20), sedan(0.9f, 20)}, 10, 50, hero).ok)
        << "three cars abreast leave no way";
    // Taking the middle car away opens a gap from -0.45 to 0.45, 0.9 units wide.
    EXPECT_TRUE(fairness::CheckPassable({sedan(-0.9f, 20), sedan(0.9f, 20)}, 10, 50, hero).ok)
        << "a gate between two cars, far enough in, is a way";
    // Only z differs from the case before, 4 instead of 20. The gap is just as wide, so the answer
    // turns on how little road there is to reach it.
    EXPECT_FALSE(fairness::CheckPassable({sedan(-0.9f, 4), sedan(0.9f, 4)}, 10, 50, hero).ok)
        << "the same gate at the start of the block cannot be reached from the kerb";
    EXPECT_FALSE(fairness::CheckWindows({sedan(0, 34.5f)}, 10, 50, hero).ok)
        << "a car must pass on its own block";
}

TEST(PatternContent, GroupsAreDeepEnoughAndThePoolHoldsFourBlocksOfTheBusiest) {
    const content::PatternAssets& a = Assets();
    std::set<std::string> names;
    for (int r = 0; r < 10; ++r) {
        const auto& g = a.groups[static_cast<size_t>(r)];
        EXPECT_GE(g.size(), 4u) << "rating " << r;
        for (const content::PatternDesign& p : g) {
            // The set lives outside the rating loop, so a name must be unique across all ten
            // groups, not just within its own.
            EXPECT_TRUE(names.insert(p.name).second) << p.name;
            EXPECT_FALSE(p.cars.empty()) << p.name;
        }
    }
    std::set<content::CarKind> kinds;
    std::set<std::string> looks;
    for (size_t c = 0; c < a.cars.size(); ++c) {
        const content::CarDesign& s = a.cars[c];
        kinds.insert(s.kind);
        // Two cars count as the same look when width, length and colour all match. Height is left
        // out of the key, so a car that differs only in height still fails.
        std::string look = std::to_string(s.size.x) + "/" + std::to_string(s.size.z) + "/" +
                           std::to_string(s.color.r) + std::to_string(s.color.g) + std::to_string(s.color.b);
        EXPECT_TRUE(looks.insert(look).second) << s.name << " looks like another car";
        // The most that four different patterns can have out at once.
        std::vector<int> counts;
        for (const auto& g : a.groups)
            for (const content::PatternDesign& p : g) {
                // One count is stored per pattern, over all ratings, and zero is stored too when
                // the pattern does not use this car.
                int n = 0;
                for (const content::CarMarkerDesign& m : p.cars)
                    n += m.car == static_cast<int>(c);
                counts.push_back(n);
            }
        // Sorting through the reverse iterators puts the largest counts first, so the first four
        // entries are the four busiest patterns for this car.
        std::sort(counts.rbegin(), counts.rend());
        int busiest = counts[0] + counts[1] + counts[2] + counts[3];
        // The pool must exceed the busiest sum, not just equal it. Counts of 3, 2, 2 and 1 add up
        // to 8, so that car would need at least 9 in the pool.
        EXPECT_GT(content::PoolCountFor(a, static_cast<int>(c)), busiest) << s.name;
    }
    EXPECT_EQ(kinds.size(), 3u) << "parked, slow and oncoming cars";
}

// ---- pattern choice
// -------------------------------------------------------------------------------------------

namespace {

// The tests set the manager's group list, difficulty table and cursors by hand and call
// GeneratePattern themselves. The patterns made here hold no markers, so the choice can be tested
// without any car leaving the pool.
class PatternChoice : public bexo::testing::PatternsFixture {
protected:
    void SetUp() override {
        PatternsFixture::SetUp();
        StopStreamer();
        section = world->CreateObject("TestSection")->AddComponent<ObstaclePatternManager>();
    }

    /// A group of n empty patterns, free under the scene's Patterns root.
    DifficultyPattern Group(const std::string& name, int n) {
        // The Patterns root is switched off, so patterns created beneath it sleep until one is
        // laid on a block and moves out from under it.
        GameObject* g = world->CreateObject(name, gm().patterns.get());
        DifficultyPattern group;
        for (int i = 0; i < n; ++i) {
            GameObject* p = world->CreateObject(name + "_" + std::to_string(i), g->transform());
            group.patterns.emplace_back(p->AddComponent<ObstaclePattern>());
        }
        return group;
    }
    /// A table whose step for the current difficulty has rating r (difficulty number r picks it).
    void Steps(std::initializer_list<int> ratings) {
        auto t = std::make_shared<DifficultyData>();
        for (int r : ratings) {
            Difficulty d;
            d.difficultyRating = r;
            d.durationOfDifficulty = 30;
            // The speed is derived from the rating so a test can tell which step was applied:
            // rating 2 gives speed 12.
            d.playerSpeed = 10.0f + static_cast<float>(r);
            t->difficulty.push_back(d);
        }
        section->difficultyData = t;
    }
    /// Lays a pattern on a fresh block; the index of the one laid in `group`, or -1.
    int Next(const DifficultyPattern& group, bool reset = true) {
        // A new block for each call means no pattern name is left over from the call before.
        GameObject* block = Block(80.0f);
        section->GeneratePattern(block->transform());
        ObstaclePattern* laid = block->GetComponent<ThemePieceInfo>()->obstaclePattern.get();
        // The reset frees the pattern for a later turn. Without it a cursor that came round again
        // would find the pattern still on the road and leave the block empty, as
        // APatternStillOnTheRoadLeavesTheBlockEmpty shows.
        if (laid && reset) laid->ResetPattern();
        for (size_t i = 0; i < group.patterns.size(); ++i)
            if (group.patterns[i].get() == laid) return static_cast<int>(i);
        return -1;
    }
    ObstaclePattern* LaidOn(GameObject* block) {
        return block->GetComponent<ThemePieceInfo>()->obstaclePattern.get();
    }

    ObstaclePatternManager* section = nullptr;
};

}  // namespace

TEST_F(PatternChoice, TwoCursorsWalkTheHalvesOfTheGroupInTurn) {
    DifficultyPattern g = Group("Six", 6);
    // A group's place in this list is its rating, so two empty groups fill places 0 and 1 and the
    // real one lands at 2.
    section->difficultyPatterns = {DifficultyPattern{}, DifficultyPattern{}, g};
    Steps({2});
    // The stored rating already equals the step's rating. A difference would count as a change and
    // redraw both cursors, losing the start values set below.
    gm().difficultyRating = 2;
    // Six patterns split into halves 0 to 2 and 3 to 5, and each cursor starts inside its own
    // half.
    gm().difficulty_pattern = 1;
    gm().difficulty_pattern_two = 5;
    // True gives the next turn to the first cursor; after that the turns alternate.
    section->willGeneratePattern = true;
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i)
        seen.push_back(Next(g));
    // Taking every other entry gives 1, 2, 0, 1 for the first cursor and 5, 3, 4, 5 for the
    // second. Each wraps to the start of its own half, not to the start of the group.
    EXPECT_EQ(seen, (std::vector<int>{1, 5, 2, 3, 0, 4, 1, 5}));
    EXPECT_EQ(hero().speed, 12.0f) << "the step's speed is the hero's";
    // This pattern is laid without Next, which would reset it, so it can be inspected while it
    // lies on its block.
    GameObject* block = Block(80.0f);
    section->GeneratePattern(block->transform());
    ObstaclePattern* laid = LaidOn(block);
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->transform()->parent(), block->transform()) << "a laid pattern rides on its block";
    EXPECT_EQ(laid->gameObject()->name, "PatternDifficulty");
    EXPECT_TRUE(laid->gameObject()->activeInHierarchy());
    EXPECT_EQ(laid->transform()->position().z, 80.0f);
}

TEST_F(PatternChoice, ANewRatingReseedsBothCursorsWithinTheirHalves) {
    DifficultyPattern two = Group("Two", 6), three = Group("Three", 6);
    section->difficultyPatterns = {DifficultyPattern{}, DifficultyPattern{}, two, three};
    Steps({2, 3});
    std::set<int> firsts, seconds;
    // Forty trials make a false alarm very unlikely: if the three patterns of a half were equally
    // likely, drawing the same one each time would have a chance of 3 to the power of -39.
    for (int trial = 0; trial < 40; ++trial) {
        // The first Next of a trial stores the new rating, so the old one must be put back or the
        // following trial would see no change and draw nothing.
        gm().difficultyRating = 2;
        gm().difficulty = 3;
        // Both cursors restart from the same fixed values in each trial, so any spread in the
        // results has to come from the redraw.
        gm().difficulty_pattern = 2;
        gm().difficulty_pattern_two = 5;
        section->willGeneratePattern = true;
        int a = Next(three);
        ASSERT_TRUE(a >= 0 && a < 3) << a;
        EXPECT_EQ(gm().difficultyRating, 3);
        // By now the stored rating matches the step, so this call only uses the second cursor. A
        // result other than 5 shows that the change of rating redrew that cursor as well.
        int b = Next(three);
        ASSERT_TRUE(b >= 3 && b < 6) << b;
        firsts.insert(a);
        seconds.insert(b);
    }
    EXPECT_GT(firsts.size(), 1u) << "drawn at random";
    EXPECT_GT(seconds.size(), 1u);
    // Rating 0 never counts as a change and is not stored.
    Steps({0});
    // The stored rating is still 3 from the last trial. A step of rating 0 lays its pattern and
    // leaves that 3 alone, which the last check confirms.
    gm().difficulty = 0;
    section->difficultyPatterns[0] = Group("Zero", 4);
    Next(section->difficultyPatterns[0]);
    EXPECT_EQ(gm().difficultyRating, 3);
}

TEST_F(PatternChoice, RatingNinePlaysInOrderThenMixesWithTheMiddleGroups) {
    // Groups 0, 1, 2 and 8 stay empty on purpose. A mixed draw that strayed outside 3 to 7 and 9
    // would find no pattern and fail the checks below.
    std::vector<DifficultyPattern> groups(10);
    for (int r = 3; r <= 7; ++r)
        groups[static_cast<size_t>(r)] = Group("Mid" + std::to_string(r), 4);
    groups[9] = Group("Nine", 4);
    section->difficultyPatterns = groups;
    Steps({9});
    gm().difficulty = 9;
    gm().difficultyRating = 9;
    gm().difficulty_pattern = 0;
    section->willGeneratePattern = true;
    // Here one cursor walks the whole group, 0, 1, 2, 3, instead of two cursors taking halves in
    // turn; with halves the second call would give 2 or 3.
    EXPECT_EQ(Next(groups[9]), 0);
    EXPECT_EQ(Next(groups[9]), 1);
    EXPECT_EQ(Next(groups[9]), 2);
    EXPECT_EQ(gm().difficultyRating, 9);
    EXPECT_EQ(Next(groups[9]), 3) << "the last one is still shown as mixing begins";
    // Laying the last pattern raises the stored rating to 10. That value marks mixed mode and lies
    // outside the ten group indexes, 0 to 9.
    EXPECT_EQ(gm().difficultyRating, 10);

    // Finds the rating a pattern belongs to, or -1. The section got a copy of the group list, but
    // the copies refer to the same pattern objects, so comparing pointers works.
    auto groupOf = [&](ObstaclePattern* p) {
        for (int r = 0; r < 10; ++r)
            for (const auto& q : groups[static_cast<size_t>(r)].patterns)
                if (q.get() == p) return r;
        return -1;
    };
    std::set<int> middles;
    for (int i = 0; i < 40; ++i) {
        // The flag must be read before GeneratePattern, which passes the turn on. True means this
        // turn belongs to group 9, false means one of the middle groups.
        bool fromNine = section->willGeneratePattern;
        GameObject* block = Block(80.0f);
        section->GeneratePattern(block->transform());
        ObstaclePattern* laid = LaidOn(block);
        ASSERT_TRUE(laid);
        int r = groupOf(laid);
        if (fromNine)
            EXPECT_EQ(r, 9);
        else
            EXPECT_TRUE(r >= 3 && r <= 7) << r;
        if (!fromNine) middles.insert(r);
        // Each group has only four patterns and the loop lays forty, so they must be freed
        // straight away to be available again.
        laid->ResetPattern();
        EXPECT_EQ(gm().difficultyRating, 10) << "mixed mode lasts";
    }
    // More than two of the five middle groups must turn up, which a fixed choice or a simple pair
    // would not give.
    EXPECT_GT(middles.size(), 2u) << "the middle group is drawn at random";
    gm().ResetDifficulty();
    EXPECT_EQ(gm().difficultyRating, 0) << "until the difficulty is reset";
}

TEST_F(PatternChoice, APatternStillOnTheRoadLeavesTheBlockEmpty) {
    DifficultyPattern g = Group("Busy", 6);
    section->difficultyPatterns = {g};
    Steps({0});
    gm().difficulty_pattern = 0;
    section->willGeneratePattern = true;
    GameObject* first = Block(80.0f);
    section->GeneratePattern(first->transform());
    ASSERT_EQ(LaidOn(first), g.patterns[0].get());

    // The cursor comes round to it again while it is out; the block that comes back from an earlier row
    // still names it.
    gm().difficulty_pattern = 0;
    // The first call handed the turn to the second cursor, so the turn is set back as well;
    // otherwise another pattern would be tried and nothing would collide.
    section->willGeneratePattern = true;
    GameObject* second = Block(115.0f);
    second->GetComponent<ThemePieceInfo>()->obstaclePattern = g.patterns[0].get();
    // The counter is compared with its value just before the call, since the first block has
    // already added to it.
    int laidBefore = gm().stats.patterns.patternsLaid;
    section->GeneratePattern(second->transform());
    EXPECT_EQ(gm().stats.patterns.patternsLaid, laidBefore) << "no pattern for this block";
    EXPECT_EQ(g.patterns[0]->transform()->parent(), first->transform()) << "the pattern stays where it lies";
    EXPECT_EQ(LaidOn(second), nullptr) << "the stale name is dropped";
    // Retiring a block resets the pattern it names. Had the old name survived, this call would
    // pull the pattern off the first block while it was still in use.
    second->GetComponent<ThemePieceInfo>()->ResetBlock();
    EXPECT_EQ(g.patterns[0]->transform()->parent(), first->transform())
        << "retiring the empty block does not pull the pattern from the other";
}

// Checks the built scene against the loaded content: the sleeping root, one object per rating, the
// managers on the level sections, and a template and pool for each car.
TEST_F(PatternChoice, TheSceneHoldsTheTrafficAsTheGameExpects) {
    Transform* patterns = gm().patterns.get();
    ASSERT_TRUE(patterns);
    EXPECT_FALSE(patterns->gameObject()->activeSelf()) << "free patterns sleep";
    ASSERT_TRUE(gm().difficultys);
    EXPECT_EQ(gm().difficultys->parent(), patterns);
    EXPECT_EQ(GameManager::Difficultys(), gm().difficultys.get());
    const content::PatternAssets& a = Assets();
    for (int r = 0; r < 10; ++r) {
        Transform* g = patterns->Find("Rating" + std::to_string(r));
        ASSERT_TRUE(g) << r;
        EXPECT_EQ(g->childCount(), static_cast<int>(a.groups[static_cast<size_t>(r)].size()));
    }
    // Sections without a pattern manager are skipped, so the count afterwards makes sure that at
    // least one was really compared.
    int managers = 0;
    for (const auto& s : level().levelSections)
        if (auto* m = s->GetComponent<ObstaclePatternManager>()) {
            ++managers;
            EXPECT_EQ(m->difficultyData, gm().difficultyData);
            EXPECT_EQ(m->difficultyPatterns.size(), 10u);
        }
    EXPECT_GT(managers, 0);
    for (size_t c = 0; c < a.cars.size(); ++c) {
        const content::CarDesign& d = a.cars[c];
        GameObject* tpl = Template(d.name);
        ASSERT_TRUE(tpl) << d.name;
        EXPECT_EQ(tpl->tag, "Obstacle");
        auto* engine = tpl->GetComponent<EnemyCarEngine>();
        ASSERT_TRUE(engine);
        // Two flags express the three kinds: a parked car is static, an oncoming car is flipped,
        // and a slow car is neither.
        EXPECT_EQ(engine->isStatic, d.kind == content::CarKind::Parked) << d.name;
        EXPECT_EQ(engine->isFlipped, d.kind == content::CarKind::Oncoming) << d.name;
        EXPECT_EQ(engine->hitBox->size, d.size) << d.name;
        // Side-street cars must have the link and other cars must not, because the link is how the
        // trigger volume is reached.
        EXPECT_EQ(tpl->GetComponent<ActivatorLink>() != nullptr, d.sideStreet) << d.name;
        EXPECT_EQ(InPool(d.name), content::PoolCountFor(a, static_cast<int>(c))) << d.name;
    }
}

// ---- placement
// ------------------------------------------------------------------------------------------------

namespace {

// Adds patterns with real markers and cars. A test builds a pattern with Pattern, puts it on a
// block with Lay, runs frames so the cars leave the pool, and moves the block by hand to bring the
// pattern near.
class Placement : public PatternChoice {
protected:
    /// A pattern of real cars at block-local (x, z).
    ObstaclePattern* Pattern(const std::string& name,
                             std::vector<std::tuple<std::string, float, float>> cars) {
        GameObject* g = world->CreateObject(name + "Group", gm().patterns.get());
        GameObject* p = world->CreateObject(name, g->transform());
        auto* pattern = p->AddComponent<ObstaclePattern>();
        for (auto& [car, x, z] : cars) {
            GameObject* marker = world->CreateObject(car, p->transform());
            // A laid pattern sits at its block's origin, so a marker's local position is also its
            // place on the block: z = 30 on a block at 100 ends up at 130.
            marker->transform()->SetLocalPosition({x, 0.0f, z});
            auto* o = marker->AddComponent<Obstacle>();
            o->obstacle = Template(car);
            pattern->obstacles.emplace_back(o);
        }
        return pattern;
    }
    void Lay(ObstaclePattern* p, GameObject* block) {
        // Without a difficulty table there is no step to apply, so the hero speed and the rating
        // that a test set by hand stay in force.
        section->difficultyData = nullptr;
        // With a single pattern in a single group the choice can only fall on p. The assertion
        // below ends this helper alone, not the test that called it.
        section->difficultyPatterns = {DifficultyPattern{{p}}};
        section->GeneratePattern(block->transform());
        ASSERT_EQ(LaidOn(block), p);
    }
    // The state must be Playing before cars are placed, because outside a run they go back to the
    // pool on their next frame.
    void Play() { gm().state = GameState::Playing; }
    void MoveBlock(GameObject* b, float z) {
        Vector3 p = b->transform()->position();
        b->transform()->SetPosition({p.x, p.y, z});
    }
};

}  // namespace

TEST_F(Placement, TheFirstCarShowsAtOnceTheRestAsThePatternComesNear) {
    Play();
    hero().speed = 10.0f;
    ObstaclePattern* p = Pattern(
        "Three",
        {{"ParkedSedan", -0.9f, 30.0f}, {"SlowHatchback", -0.9f, 8.0f}, {"OncomingCoupe", 0.9f, 34.0f}});
    GameObject* block = Block(100.0f);
    // Pool sizes are taken before laying, so the checks count cars that left and do not depend on
    // how many the content provides.
    int sedans = InPool("ParkedSedan"), hatches = InPool("SlowHatchback");
    Lay(p, block);
    EXPECT_TRUE(p->enemies.empty()) << "nothing in the frame the pattern is laid";
    Frames(1);
    ASSERT_EQ(p->enemies.size(), 1u);
    EXPECT_EQ(InPool("ParkedSedan"), sedans - 1);
    EnemyCarEngine* sedan = p->enemies[0].get();
    // The chain is car, marker, pattern. Riding in the marker is what lets a parked car follow the
    // block.
    EXPECT_EQ(sedan->transform()->parent()->parent(), p->transform()) << "a parked car rides in its marker";
    EXPECT_NEAR(sedan->transform()->position().z, 130.0f, 1e-3);
    MoveBlock(block, 60.0f);
    Frames(5);
    EXPECT_EQ(p->enemies.size(), 1u) << "still beyond 50 units";
    EXPECT_EQ(InPool("SlowHatchback"), hatches);
    // The distance is exactly 50, which already counts as near.
    MoveBlock(block, 50.0f);
    Frames(1);
    ASSERT_EQ(p->enemies.size(), 3u) << "all placed as the pattern comes within 50";
    // All cars are told to move, the parked one included; it ignores the order, as
    // CarsMoveByTheirKind checks.
    for (const auto& e : p->enemies)
        EXPECT_TRUE(e->willMove) << e->gameObject()->name;
    EnemyCarEngine* hatch = p->enemies[1].get();
    EXPECT_EQ(hatch->transform()->parent(), nullptr) << "a moving car drives on its own";
    // The marker is at 50 + 8 = 58. The tolerance leaves room for the frame just run, in which a
    // car closing at 9 a second covers 0.15.
    EXPECT_NEAR(hatch->transform()->position().z, 58.0f, 0.3f);
}

TEST_F(Placement, ResettingTwiceReturnsTheCarsOnce) {
    Play();
    ObstaclePattern* p = Pattern("Pair", {{"ParkedVan", 0.9f, 10.0f}, {"ParkedVan", -0.9f, 20.0f}});
    ObstaclePattern* q = Pattern("Other", {{"ParkedVan", 0.0f, 15.0f}});
    int vans = InPool("ParkedVan");
    Lay(p, Block(40.0f));
    // Two frames are needed even on a near block: the first car appears in the first, the others
    // after it.
    Frames(2);
    ASSERT_EQ(p->enemies.size(), 2u);
    EXPECT_EQ(InPool("ParkedVan"), vans - 2);
    p->ResetPattern();
    EXPECT_EQ(InPool("ParkedVan"), vans);
    // A reset pattern goes under the Difficultys object, not back to the group object it was
    // created in. Its group still refers to it, so it can be chosen from there.
    EXPECT_EQ(p->transform()->parent(), gm().difficultys.get()) << "parked, free again";

    GameObject* other = Block(40.0f);
    Lay(q, other);
    Frames(2);
    ASSERT_EQ(q->enemies.size(), 1u);
    // The van that q took may be one that p held before. A reset that still acted on p's former
    // cars would take it off the road under q.
    p->ResetPattern();
    EXPECT_EQ(InPool("ParkedVan"), vans - 1)
        << "a second reset takes nothing from the pattern now using a car";
    EXPECT_EQ(q->enemies[0]->transform()->parent()->parent(), q->transform());

    Lay(p, Block(40.0f));  // a reset pattern can be chosen again at once
    Frames(2);
    EXPECT_EQ(p->enemies.size(), 2u);
}

TEST_F(Placement, ACarDestroyedOnTheRoadIsSkipped) {
    Play();
    ObstaclePattern* p = Pattern("Lost", {{"ParkedSedan", 0.9f, 10.0f}, {"ParkedSedan", -0.9f, 20.0f}});
    int sedans = InPool("ParkedSedan");
    GameObject* block = Block(100.0f);
    Lay(p, block);
    Frames(1);
    ASSERT_EQ(p->enemies.size(), 1u);
    world->Destroy(p->enemies[0]->gameObject());
    // The frame lets the destruction finish, so the pattern's reference to the car turns null
    // before the rest are placed.
    Frames(1);
    MoveBlock(block, 40.0f);
    Frames(1);  // the routine starts every car it holds, the lost one included
    // The lost car keeps its slot as a null entry, so the size is 2 with one real car. Code that
    // walks this list has to test each entry.
    ASSERT_EQ(p->enemies.size(), 2u);
    EXPECT_FALSE(p->enemies[0]);
    p->ResetPattern();
    // The destroyed car is not replaced, so the pool ends one short of where it began.
    EXPECT_EQ(InPool("ParkedSedan"), sedans - 1) << "the other car is home";
}

TEST_F(Placement, AnEmptyPoolLeavesTheMarkerEmpty) {
    Play();
    std::vector<std::tuple<std::string, float, float>> many;
    int vans = InPool("ParkedVan");
    // Two more markers than vans: a pool of 12 would give 14 markers, 12 cars and 2 markers left
    // empty.
    for (int i = 0; i < vans + 2; ++i)
        many.push_back({"ParkedVan", 0.0f, 1.0f + static_cast<float>(i)});
    ObstaclePattern* p = Pattern("TooMany", many);
    Lay(p, Block(40.0f));
    Frames(2);
    // A marker that gets no car adds no entry at all, unlike a destroyed car, which leaves a null
    // one behind.
    EXPECT_EQ(static_cast<int>(p->enemies.size()), vans);
    EXPECT_EQ(gm().stats.patterns.markersLeftEmpty, 2);
    p->ResetPattern();
    EXPECT_EQ(InPool("ParkedVan"), vans);
}

TEST_F(Placement, CarsMoveByTheirKind) {
    Play();
    hero().speed = 10.0f;
    // The block stands still here, so the slow car closes on whatever is parked ahead of it in its lane
    // and would wreck the two: the parked car stands in the other lane.
    ObstaclePattern* p = Pattern(
        "Kinds",
        {{"ParkedSedan", 0.9f, 10.0f}, {"SlowHatchback", -0.9f, 20.0f}, {"OncomingCoupe", 0.9f, 30.0f}});
    GameObject* block = Block(40.0f);
    Lay(p, block);
    Frames(2);
    ASSERT_EQ(p->enemies.size(), 3u);
    float z[3];
    for (int i = 0; i < 3; ++i)
        z[i] = p->enemies[static_cast<size_t>(i)]->transform()->position().z;
    // Sixty frames make one second, so the distances below can be read as speeds.
    Frames(60);
    EXPECT_NEAR(p->enemies[0]->transform()->position().z - z[0], 0.0f, 1e-3)
        << "parked: rides with its block";
    // The road moves and the hero does not, so a car's change in z is its own speed less the
    // hero's: 1 - 10 = -9 for the slow car and -4 - 10 = -14 for the oncoming one.
    EXPECT_NEAR(p->enemies[1]->transform()->position().z - z[1], 1.0f - 10.0f, 0.05f) << "slow: 1 a second";
    EXPECT_NEAR(p->enemies[2]->transform()->position().z - z[2], -10.0f - 4.0f, 0.05f)
        << "oncoming: its speed";

    gm().state = GameState::Paused;
    float still = p->enemies[1]->transform()->position().z;
    Frames(30);
    // Compared exactly, because a paused car must not move at all, not even by a rounding step.
    EXPECT_EQ(p->enemies[1]->transform()->position().z, still) << "paused: stands";
    p->ResetPattern();

    // Mixed mode: cars driving ahead drive at 3.
    gm().state = GameState::Playing;
    // The rating is set before the pattern is laid, so the cars start under mixed mode. The slow
    // car then changes z by 3 - 10 = -7 in a second.
    gm().difficultyRating = 10;
    Lay(p, Block(40.0f));
    Frames(2);
    float before = p->enemies[1]->transform()->position().z;
    Frames(60);
    EXPECT_NEAR(p->enemies[1]->transform()->position().z - before, 3.0f - 10.0f, 0.05f);
    p->enemies[0]->StartMoving();
    float parked = p->enemies[0]->transform()->localPosition().z;
    Frames(10);
    EXPECT_EQ(p->enemies[0]->transform()->localPosition().z, parked) << "a parked car ignores being started";

    // Outside a run every car goes home on its next frame.
    int coupes = InPool("OncomingCoupe");
    // The count just above was taken with the coupe still out, so its return adds one. The other
    // two cars leave as well, which the empty live list shows.
    gm().state = GameState::InMenus;
    Frames(1);
    EXPECT_EQ(InPool("OncomingCoupe"), coupes + 1);
    EXPECT_TRUE(EnemyCarEngine::Live().empty());
    p->ResetPattern();
}

TEST_F(Placement, LiveCarsAreListedWithTheirFootprints) {
    Play();
    ASSERT_TRUE(EnemyCarEngine::Live().empty());
    ObstaclePattern* p = Pattern("Seen", {{"ParkedVan", 0.9f, 10.0f}, {"SideStreetCarLeft", -3.3f, 20.0f}});
    Lay(p, Block(40.0f));
    Frames(2);
    auto live = EnemyCarEngine::Live();
    ASSERT_EQ(live.size(), 2u);
    const auto& cars = Assets().cars;
    const content::CarDesign& van = cars[static_cast<size_t>(Assets().FindCar("ParkedVan"))];
    const content::CarDesign& side = cars[static_cast<size_t>(Assets().FindCar("SideStreetCarLeft"))];
    // The cars are told apart by name, so the test does not rely on the order of the live list.
    for (EnemyCarEngine* c : live) {
        EnemyCarEngine::Footprint f = c->GetFootprint();
        if (c->gameObject()->name == "ParkedVan") {
            EXPECT_NEAR(f.x, 0.9f, 1e-3);
            EXPECT_NEAR(f.z, 50.0f, 1e-3);
            EXPECT_NEAR(f.halfWidth, van.size.x / 2, 1e-3);
            EXPECT_NEAR(f.halfLength, van.size.z / 2, 1e-3);
        } else {
            EXPECT_NEAR(f.x, -3.3f, 1e-3);
            // Width and length swap for a car standing across the road: its z size gives the half
            // width and its x size the half length.
            EXPECT_NEAR(f.halfWidth, side.size.z / 2, 1e-3) << "a side-street car stands crosswise";
            EXPECT_NEAR(f.halfLength, side.size.x / 2, 1e-3);
        }
    }
    p->ResetPattern();
    EXPECT_TRUE(EnemyCarEngine::Live().empty());
}

TEST_F(Placement, ASideStreetCarPullsOutOncePerLife) {
    Play();
    ObstaclePattern* p = Pattern("Street", {{"SideStreetCarLeft", -3.3f, 20.0f}});
    Lay(p, Block(40.0f));
    Frames(1);
    ASSERT_EQ(p->enemies.size(), 1u);
    GameObject* car = p->enemies[0]->gameObject();
    auto* link = car->GetComponent<ActivatorLink>();
    ASSERT_TRUE(link);
    ObstacleActivator* activator = link->activator.get();
    auto* volume = activator->GetComponent<BoxCollider>();
    ObstacleAnimator* mover = activator->obstacleAnimator.get();
    EXPECT_FALSE(volume->enabled()) << "armed only after two frames on the road";
    Frames(2);
    EXPECT_TRUE(volume->enabled());
    EXPECT_EQ(activator->CompareTag("Activator"), true);

    // pullX is the sideways distance still to come. It equals the whole destination before the car
    // moves and drops to 0 once the car is out, while x grows by the same amount.
    EXPECT_NEAR(p->enemies[0]->GetFootprint().pullX, mover->destinationPosition, 1e-3)
        << "a player reads where the car will pull out to";
    // Called directly in place of the hero's touch, so the test needs no collision.
    activator->Activate();
    EXPECT_FALSE(volume->enabled()) << "spent: the hero cannot set it off again";
    Frames(90);
    // The car stands crosswise, so the mover's local z is a shift in world x. The match is exact
    // because the animation must finish on its target, not close to it.
    EXPECT_EQ(mover->transform()->localPosition().z, mover->destinationPosition);
    EXPECT_FALSE(mover->IsAnimating());
    EXPECT_NEAR(p->enemies[0]->GetFootprint().x, -3.3f + mover->destinationPosition, 1e-3)
        << "out into the road";
    EXPECT_NEAR(p->enemies[0]->GetFootprint().pullX, 0.0f, 1e-3);

    p->ResetPattern();
    EXPECT_EQ(mover->transform()->localPosition().z, mover->initZ) << "back in its street for the next life";
    Lay(p, Block(40.0f));
    Frames(4);
    ASSERT_EQ(p->enemies.size(), 1u);
    // The parts are looked up again because the pool may hand out a different car of this kind the
    // second time.
    ObstacleActivator* next = p->enemies[0]->GetComponent<ActivatorLink>()->activator.get();
    EXPECT_TRUE(next->GetComponent<BoxCollider>()->enabled()) << "armed again in its next life";
    EXPECT_EQ(next->obstacleAnimator->transform()->localPosition().z, next->obstacleAnimator->initZ);
    p->ResetPattern();
}

// ---- a whole run
// ----------------------------------------------------------------------------------------------

TEST_F(PatternChoice, AFullRunNeverEmptiesThePoolAndHandsEveryCarBack) {
    level().gameObject()->SetActive(true);
    // No villain pending: the patterns keep coming.
    VillainManager::instance->gameObject()->SetActive(false);
    VillainManager::instance->currentVillainDistance = -1.0f;
    PlayerPrefs::SetString("ActiveBexoName", "SpecialBexoCraft");  // starts at difficulty 6
    // The total is taken before the run starts, as the base for the count of cars at the end.
    int cars = 0;
    for (const EnemyCarEngine::PoolUsage& u : EnemyCarEngine::Usage())
        cars += InPool(u.name);
    StartRun();
    hero().isCheating = true;  // the hero rides through: the road must keep going for the whole run
    ASSERT_EQ(gm().playerID, 6);
    bool mixed = false;
    // The rating is sampled once a second, which is enough because mixed mode lasts once it is
    // entered.
    for (int s = 0; s < 150; ++s) {
        Seconds(1);
        mixed = mixed || gm().difficultyRating == 10;
    }
    EXPECT_TRUE(mixed) << "the run reached the mixed mode of the top rating";
    EXPECT_GT(gm().stats.patterns.patternsLaid, 40);
    EXPECT_GT(gm().stats.patterns.carsPlaced, 80);
    EXPECT_EQ(gm().stats.patterns.markersLeftEmpty, 0) << "the pool never ran dry";
    // The peak is the most cars of a kind out at once, so it also covers moments between the
    // samples.
    for (const EnemyCarEngine::PoolUsage& u : EnemyCarEngine::Usage())
        EXPECT_LE(u.peak, u.pooled) << u.name;
    // Cars on the road plus cars in the pool must give the starting total. With 60 at the start
    // and 12 live, 48 must be waiting.
    int counted = static_cast<int>(EnemyCarEngine::Live().size());
    for (const EnemyCarEngine::PoolUsage& u : EnemyCarEngine::Usage())
        counted += InPool(u.name);
    EXPECT_EQ(counted, cars) << "cars come from the pool, none are made";

    gm().OnShowMainMenu();
    // Cars return on their own next frame after the run ends, so the lists are read only after
    // frames have passed.
    Frames(2);
    EXPECT_TRUE(EnemyCarEngine::Live().empty());
    for (const EnemyCarEngine::PoolUsage& u : EnemyCarEngine::Usage())
        EXPECT_EQ(InPool(u.name), u.pooled) << u.name;
}

TEST(PatternManager, ShowsOneVariantChosenWhenFirstStarted) {
    World world;
    std::set<int> chosen;
    // Thirty trials are enough to see all three variants. If each were equally likely, the chance
    // of missing one would be about 1 in 64,000.
    for (int trial = 0; trial < 30; ++trial) {
        GameObject* root = world.CreateObject("Variants");
        auto* pm = root->AddComponent<PatternManager>();
        for (int i = 0; i < 3; ++i) {
            GameObject* v = world.CreateObject("Variant" + std::to_string(i), root->transform());
            // All variants start switched off, so any that is active after the step was turned on
            // by the manager.
            v->SetActive(false);
            pm->patterns.emplace_back(v->AddComponent<Pattern>());
        }
        world.Step(1.0 / 60.0);
        int active = 0;
        for (int i = 0; i < 3; ++i)
            if (pm->patterns[static_cast<size_t>(i)]->gameObject()->activeSelf()) {
                ++active;
                chosen.insert(i);
            }
        EXPECT_EQ(active, 1);
        // The root is removed at once, so its manager and variants do not take part in the next
        // trial's step.
        world.DestroyImmediate(root);
    }
    EXPECT_EQ(chosen.size(), 3u) << "any of them may be the one";
}
