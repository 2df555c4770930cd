/*
 * Picks an obstacle pattern for a road block, lays it there and runs its cars until it is reset.
 * GeneratePattern chooses from the group of the current difficulty rating and passes the pattern
 * to Lay, which hangs it on the block and starts the placement routine. ResetPattern undoes this
 * and parks the pattern, which makes it available again. The cursors into the groups live on the
 * GameManager, so separate pattern managers continue each other's sequence, while the alternation
 * flag belongs to the single manager.
 */
#include "game/track/obstacle_pattern.h"

#include "game/core/game_manager.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/player/player_control.h"
#include "game/track/coin_section.h"
#include "game/track/level_section.h"

namespace bexo {

// ---- ObstaclePattern ------------------------------------------------------------------------------------

void ObstaclePattern::Prepare() {
    // Start, StartNow and ResetPattern all come through here, in whatever order; the flag keeps
    // the work to one pass.
    if (setUp_) return;
    setUp_ = true;
    std::vector<CoinSection*> rows;
    gameObject()->GetComponentsInChildren(rows, true);
    coinSections.clear();
    coinSections.reserve(rows.size());
    for (CoinSection* c : rows)
        coinSections.emplace_back(c);
    if (!difficultys) difficultys = GameManager::Difficultys();
    // Room for every marker now, so laying the pattern never grows the list.
    enemies.reserve(obstacles.size());
}

void ObstaclePattern::Start() {
    Prepare();
}

void ObstaclePattern::StartNow() {
    Prepare();
    // A second routine running beside the first would fill the same markers again.
    StopCoroutine(starts_);
    starts_ = StartCoroutine(Starts());
}

Routine ObstaclePattern::Starts() {
    co_await NextFrame();
    for (const Ref<Obstacle>& ref : obstacles) {
        Obstacle* marker = ref.get();
        if (!marker) continue;
        GameObject* car = GameManager::GetObject(marker->obstacle.get(), ObjectType::OBSTACLE);
        EnemyCarEngine* engine = car ? car->GetComponent<EnemyCarEngine>() : nullptr;
        if (!engine) {
            if (SessionStats* stats = GameManager::Stats()) ++stats->patterns.markersLeftEmpty;
            continue;
        }
        Transform* mt = marker->transform();
        Transform* ct = car->transform();
        // A static car hangs on its marker and travels with the block. Any other car goes to the
        // world root and takes the marker's position just once, so the block does not carry it.
        if (engine->isStatic) {
            ct->SetParent(mt, false);
            ct->SetLocalPosition(Vector3{});
        } else {
            ct->SetParent(nullptr);
            ct->SetPosition(mt->position());
        }
        engine->placedBy = this;
        enemies.emplace_back(engine);
        if (SessionStats* stats = GameManager::Stats()) ++stats->patterns.carsPlaced;
        // The wait sits inside the loop: with a radius of 50 and the pattern at z 120, the first
        // car placed stands until z is 50 or less, and the remaining markers are filled only after
        // that.
        while (transform()->position().z > obstacleActivationRadius)
            co_await NextFrame();
        for (const Ref<EnemyCarEngine>& e : enemies)
            if (EnemyCarEngine* c = e.get(); c && c->placedBy.get() == this) c->StartMoving();
    }
}

void ObstaclePattern::ResetPattern() {
    Prepare();
    // Stopped first, or the routine could go on placing cars after the list is emptied.
    StopCoroutine(starts_);
    // A car that has gone back to the pool on its own may already serve another pattern: only cars this
    // pattern still holds are returned.
    for (const Ref<EnemyCarEngine>& e : enemies)
        if (EnemyCarEngine* c = e.get(); c && c->placedBy.get() == this) c->FakeDestroy();
    enemies.clear();
    for (const Ref<CoinSection>& r : coinSections)
        if (CoinSection* c = r.get()) c->ResetCoins();
    // GeneratePattern's isFree looks for the patterns root two levels up, so the parking group
    // must be a direct child of that root for the pattern to be picked again.
    if (Transform* park = difficultys.get()) transform()->SetParent(park);
}

// ---- ObstaclePatternManager -------------------------------------------------------------------------------

const DifficultyPattern* ObstaclePatternManager::Group(int rating) const {
    // Null covers both a rating out of range and an empty group, so callers may draw an index from
    // any group they get.
    if (rating < 0 || static_cast<size_t>(rating) >= difficultyPatterns.size()) return nullptr;
    const DifficultyPattern& g = difficultyPatterns[static_cast<size_t>(rating)];
    return g.patterns.empty() ? nullptr : &g;
}

void ObstaclePatternManager::Lay(ObstaclePattern* pattern, Transform* levelTransform) {
    Transform* pt = pattern->transform();
    pt->SetPosition(levelTransform->position());
    pattern->gameObject()->name = "PatternDifficulty";
    pt->SetParent(levelTransform);
    if (auto* info = levelTransform->gameObject()->GetComponent<ThemePieceInfo>())
        info->obstaclePattern = pattern;
    pattern->StartNow();
    if (SessionStats* stats = GameManager::Stats()) ++stats->patterns.patternsLaid;
}

void ObstaclePatternManager::GeneratePattern(Transform* levelTransform) {
    if (!levelTransform) return;
    // A block comes back from earlier rows still naming the pattern it carried then; that pattern has
    // since been parked and may lie on another block now, which this block's reset must not touch.
    if (auto* info = levelTransform->gameObject()->GetComponent<ThemePieceInfo>())
        if (ObstaclePattern* old = info->obstaclePattern.get();
            old && old->transform()->parent() != levelTransform)
            info->obstaclePattern = nullptr;

    Transform* patternsRoot = GameManager::Patterns();
    // The last term matters when there is no patterns root: a pattern on a block at the world root
    // also has a null grandparent and would otherwise pass as free.
    auto isFree = [patternsRoot](ObstaclePattern* p) {
        Transform* parent = p->transform()->parent();
        return parent && parent->parent() == patternsRoot && patternsRoot;
    };

    GameManager* gm = GameManager::instance;
    DifficultyData* data = difficultyData.get();
    if (!data || !gm) {
        const DifficultyPattern* g = Group(0);
        if (!g) return;
        ObstaclePattern* p =
            g->patterns[static_cast<size_t>(Random::Range(0, static_cast<int>(g->patterns.size())))];
        // Taking a pattern off a block that still carries it would leave that block's cars to be pulled
        // from under the hero when either block is retired.
        if (!p || !isFree(p)) {
            if (SessionStats* stats = GameManager::Stats()) ++stats->patterns.blocksLeftEmpty;
            return;
        }
        Lay(p, levelTransform);
        return;
    }

    const Difficulty& step = data->GetDifficulty();
    int rating = step.difficultyRating;
    if (!Group(rating)) rating = 0;
    const DifficultyPattern* group = Group(rating);
    // The hero takes the step's own speed even when its rating fell back to group 0 or no group
    // was found.
    if (PlayerControl* hero = PlayerControl::instance) hero->speed = step.playerSpeed;
    if (!group) return;

    bool changed = false;
    // The comparison must come before the store. Rating 0 never counts as a change, and a stored
    // 10 is kept here whatever the step says.
    if (rating >= 1) {
        changed = rating != gm->difficultyRating;
        if (gm->difficultyRating != 10) gm->difficultyRating = rating;
    }
    int& a = gm->difficulty_pattern;
    int& b = gm->difficulty_pattern_two;
    int n = static_cast<int>(group->patterns.size());
    int h = n / 2;
    ObstaclePattern* chosen = nullptr;

    if (rating != 9) {
        // With 8 patterns h is 4: after a change, a starts within 0 to 3 and wraps to 0 at 4,
        // while b starts within 4 to 7 and returns to 4 at 8. Blocks alternate between the two
        // halves.
        if (changed) {
            a = Random::Range(0, h);
            b = Random::Range(h, n);
        }
        if (willGeneratePattern) {
            if (a >= h || a < 0) a = 0;
            chosen = group->patterns[static_cast<size_t>(a)];
            a += 1;
            willGeneratePattern = false;
        } else {
            int used = (b <= 0 || b >= n) ? h : b;
            chosen = group->patterns[static_cast<size_t>(used)];
            b = used + 1;
            willGeneratePattern = true;
        }
    } else {
        // Rating 9 first goes through its group in order. With 5 patterns, blocks get 0, 1, 2 and
        // 3; when a reaches 4 the stored rating becomes 10 and the mixed mode begins with that
        // same block.
        if (changed || a >= n || a < 0)
            a = 0;
        else if (a == n - 1)
            gm->difficultyRating = 10;
        if (gm->difficultyRating != 10) {
            chosen = group->patterns[static_cast<size_t>(a)];
            a += 1;
        } else {
            // On later blocks a step rating of 9 differs from the stored 10, so both cursors are
            // drawn afresh.
            if (changed) {
                a = Random::Range(0, n);
                b = Random::Range(0, 4);
            }
            if (willGeneratePattern) {
                if (a >= n) a = 0;
                chosen = group->patterns[static_cast<size_t>(a)];
                a += 1;
                willGeneratePattern = false;
            } else {
                const DifficultyPattern* mix = Group(Random::Range(3, 8));
                if (!mix) mix = group;
                int m = static_cast<int>(mix->patterns.size());
                int used = (b >= m || b < 0) ? m / 2 : b;
                chosen = mix->patterns[static_cast<size_t>(used)];
                b = used + 1;
                willGeneratePattern = true;
            }
        }
    }

    // The cursor has already moved on, so a pattern still in use leaves this block empty but does
    // not hold up the next.
    if (!chosen || !isFree(chosen)) {
        if (SessionStats* stats = GameManager::Stats()) ++stats->patterns.blocksLeftEmpty;
        return;
    }
    Lay(chosen, levelTransform);
}

// ---- PatternManager ---------------------------------------------------------------------------------------

void PatternManager::Start() {
    if (patterns.empty()) return;
    // The other variants are left as they are, so they must be inactive beforehand for one alone
    // to show.
    Pattern* p = patterns[static_cast<size_t>(Random::Range(0, static_cast<int>(patterns.size())))];
    if (p) p->gameObject()->SetActive(true);
}

}  // namespace bexo
