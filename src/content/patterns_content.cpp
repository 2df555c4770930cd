/*
 * Turns the checked assets into sleeping world objects: car templates, a pool of their copies, and
 * patterns whose markers point at templates. The index of a car in the assets ties these together,
 * since templates, pool counts, usage entries, markers and table rows all use it. Building comes
 * first; WirePatternContent then hands the finished content to the managers and road blocks that
 * exist by then. When the files cannot be read, nothing is built and the road stays without
 * traffic.
 */
#include "content/patterns_content.h"

#include <string>

#include "content/traffic_content.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_manager.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/track/coin_section.h"
#include "game/track/disable_behind.h"
#include "game/track/level_manager.h"
#include "game/track/triggered_obstacles.h"

namespace bexo::content {

namespace {

// Puts the engine on the root and the hit volume on a child called Body. A side-street car gets a
// pivot and a mover in between, and an activator beside them, so that the body drives out while
// the root and the activator stay where they are. slot must be the car's index in the usage list.
GameObject* BuildCarTemplate(World& w, Transform* parent, const CarDesign& design, int slot,
                             const CarDresser& dress) {
    GameObject* car = w.CreateObject(design.name, parent);
    car->tag = "Obstacle";
    if (design.kind == CarKind::Oncoming)
        car->transform()->SetLocalRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
    auto* engine = car->AddComponent<EnemyCarEngine>();
    engine->isStatic = design.IsStatic();
    engine->isFlipped = design.kind == CarKind::Oncoming;
    engine->speed = design.speed;
    // The full extent across the road. With a size of 0.9 by 0.7 by 1.9 it is 0.9 for a car facing
    // along the road and 1.9 for a side-street car, which stands crosswise.
    engine->myWidth = 2.0f * design.HalfAcross();
    engine->poolSlot = slot;
    // Sends a car that drives on its own home once the hero has left it behind; parked cars switch it off.
    car->AddComponent<DisableBehind>();
    auto* rb = car->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    engine->body = rb;

    Transform* bodyParent = car->transform();
    ObstacleAnimator* mover = nullptr;
    if (design.sideStreet) {
        // The car stands crosswise in its side street; the pivot turns the mover's drive (its local z)
        // toward the road.
        GameObject* pivot = w.CreateObject("Pivot", car->transform());
        pivot->transform()->SetLocalRotation(Quaternion::Euler(0.0f, design.fromLeft ? 90.0f : -90.0f, 0.0f));
        GameObject* m = w.CreateObject("Mover", pivot->transform());
        mover = m->AddComponent<ObstacleAnimator>();
        mover->destinationPosition = design.pullOut;
        bodyParent = m->transform();
    }
    GameObject* body = w.CreateObject("Body", bodyParent);
    // The hero reads the tag of the volume he touches: a car laid on a block is not the top of its tree.
    body->tag = "Obstacle";
    auto* box = body->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = design.size;
    // Raised by half the height so that the box stands on the ground: a height of 0.7 gives a
    // centre at 0.35 and a box from 0 to 0.7.
    box->center = {0.0f, design.size.y * 0.5f, 0.0f};
    engine->hitBox = box;
    if (dress) dress(body->transform(), design);

    if (mover) {
        GameObject* trig = w.CreateObject("Activator", car->transform());
        trig->tag = "Activator";
        auto* volume = trig->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        // Across the whole road, a short slab the hero cannot ride round.
        volume->size = {12.0f, 2.0f, 1.0f};
        // Only parked cars have a side street, so the root is not turned here and negative z lies
        // on the hero's side. A triggerAhead of 14 puts the slab from 14.5 to 13.5 units before
        // the car.
        volume->center = {0.0f, 1.0f, -design.triggerAhead};
        volume->SetEnabled(false);  // armed by the link once the car is out on the road
        auto* activator = trig->AddComponent<ObstacleActivator>();
        activator->obstacleAnimator = mover;
        car->AddComponent<ActivatorLink>()->activator = activator;
    }
    return car;
}

// Sets only the start and the kind of the row; CoinSection places the coins. A curve changes
// willCurve and leaves coinCount at the component's default.
void AddCoinRow(World& w, Transform* parent, const CoinRowDesign& row) {
    GameObject* go = w.CreateObject("CoinRow", parent);
    go->transform()->SetLocalPosition({row.x, 0.0f, row.z});
    auto* cs = go->AddComponent<CoinSection>();
    switch (row.kind) {
        case CoinRowKind::Line:
            cs->coinCount = 10;
            break;
        case CoinRowKind::Curve:
            cs->willCurve = true;
            break;
        case CoinRowKind::ZigZag:
            cs->coinCount = 3;
            break;
        case CoinRowKind::Bag:
            cs->coinCount = 2;
            break;
    }
}

// Reuses the root, found by its tag, and the pool below it if they exist. A new pool is switched
// off at once, before anything is put in it, so that the copies inside it sleep.
Transform* ObstaclePool(World& w) {
    GameObject* root = w.FindWithTag("SceneObstacles");
    if (!root) {
        root = w.CreateObject("SceneObstacles");
        root->tag = "SceneObstacles";
    }
    Transform* pool = root->transform()->Find("ObsPool");
    if (!pool) {
        GameObject* p = w.CreateObject("ObsPool", root->transform());
        p->SetActive(false);
        pool = p->transform();
    }
    return pool;
}

}  // namespace

// Reads the files from the standard folder. On failure it returns before touching the world or
// out, and error may be null.
bool BuildPatternsAndTraffic(World& world, PatternContent& out, std::string* error, const CarDresser& dress) {
    PatternAssets assets;
    std::string why;
    if (!LoadPatternAssets(AssetDataDir(), assets, &why)) {
        Debug::LogError("Patterns: " + why + "; the road gets no traffic");
        if (error) *error = why;
        return false;
    }
    return BuildPatternsAndTraffic(world, assets, out, dress);
}

bool BuildPatternsAndTraffic(World& w, const PatternAssets& assets, PatternContent& out,
                             const CarDresser& dress) {
    out = PatternContent{};
    out.assets = assets;

    // Car templates, asleep: only their pooled copies ever wake.
    GameObject* templates = w.CreateObject("CarTemplates");
    templates->SetActive(false);
    // A list shared by all cars. It is refilled in the order of the templates, so that poolSlot i
    // finds entry i.
    auto& usage = EnemyCarEngine::Usage();
    usage.clear();
    for (size_t i = 0; i < assets.cars.size(); ++i) {
        out.carTemplates.push_back(
            BuildCarTemplate(w, templates->transform(), assets.cars[i], static_cast<int>(i), dress));
        usage.push_back({assets.cars[i].name, 0, 0, 0});
    }

    // Has to come before the pool is filled, since the copies are made from the templates as they
    // stand then.
    DressCarWrecks(w, out.carTemplates);

    Transform* pool = ObstaclePool(w);
    // The counts are added up first so that room can be made in one go before the first copy; a
    // total of 40 in an empty pool reserves 56 children and passes 104 to ReserveLive.
    int total = 0;
    for (size_t i = 0; i < assets.cars.size(); ++i) {
        out.pooled.push_back(PoolCountFor(assets, static_cast<int>(i)));
        total += out.pooled.back();
    }
    pool->ReserveChildren(static_cast<size_t>(pool->childCount() + total + 16));
    EnemyCarEngine::ReserveLive(static_cast<size_t>(total + 64));
    for (size_t i = 0; i < assets.cars.size(); ++i) {
        for (int k = 0; k < out.pooled[i]; ++k)
            w.Instantiate(out.carTemplates[i], pool, false);
        usage[i].pooled = out.pooled[i];
    }

    // Patterns, asleep under their groups until a block takes them.
    GameObject* root = w.CreateObject("Patterns");
    root->SetActive(false);
    out.patterns = root->transform();
    GameObject* parking = w.CreateObject("Difficultys", root->transform());
    out.difficultys = parking->transform();
    size_t patternCount = 0;
    for (const auto& g : assets.groups)
        patternCount += g.size();
    parking->transform()->ReserveChildren(patternCount);
    out.difficultyPatterns.resize(assets.groups.size());
    for (size_t r = 0; r < assets.groups.size(); ++r) {
        GameObject* group = w.CreateObject("Rating" + std::to_string(r), root->transform());
        for (const PatternDesign& design : assets.groups[r]) {
            GameObject* go = w.CreateObject(design.name, group->transform());
            // Laying a pattern renames it "PatternDifficulty"; the room is made now, not in the run.
            go->name.reserve(32);
            auto* pattern = go->AddComponent<ObstaclePattern>();
            pattern->obstacleActivationRadius = design.activationRadius;
            pattern->difficultys = out.difficultys;
            for (const CarMarkerDesign& m : design.cars) {
                GameObject* tpl = out.carTemplates[static_cast<size_t>(m.car)];
                // A marker holds a place and a reference to the template, not a car of its own.
                GameObject* marker = w.CreateObject(tpl->name, go->transform());
                marker->transform()->SetLocalPosition({m.x, 0.0f, m.z});
                marker->transform()->ReserveChildren(1);  // the parked car it will hold
                marker->AddComponent<Obstacle>()->obstacle = tpl;
                pattern->obstacles.emplace_back(marker->GetComponent<Obstacle>());
            }
            for (const CoinRowDesign& row : design.coins)
                AddCoinRow(w, go->transform(), row);
            pattern->Prepare();
            out.difficultyPatterns[r].patterns.emplace_back(pattern);
        }
    }

    out.difficultyData = std::make_shared<DifficultyData>();
    // Works on a copy, so the table in out.assets keeps its references unset. The loops below fill
    // them through tableCars, which has the same shape, and InitList runs only after that.
    out.difficultyData->difficulty = assets.table;
    for (size_t s = 0; s < assets.table.size(); ++s)
        for (size_t c = 0; c < assets.table[s].obstacles.size(); ++c)
            out.difficultyData->difficulty[s].obstacles[c].obstacle =
                out.carTemplates[static_cast<size_t>(assets.tableCars[s][c])];
    out.difficultyData->InitList();
    return true;
}

// Call this after the content is built and once the managers and blocks exist: an absent manager
// is skipped in silence, and blocks added later are not reached.
void WirePatternContent(World& w, const PatternContent& c) {
    if (GameManager* gm = GameManager::instance) {
        gm->difficultyData = c.difficultyData;
        gm->patterns = c.patterns;
        gm->difficultys = c.difficultys;
        // Comes last, once the table and both pattern parents are set on the manager.
        gm->ResolvePools();
    }
    if (LevelManager* lm = LevelManager::instance) lm->difficultys = c.difficultys;
    std::vector<ObstaclePatternManager*> managers;
    std::vector<ThemePieceInfo*> blocks;
    for (Transform* root : w.roots()) {
        root->gameObject()->GetComponentsInChildren(managers, true);
        root->gameObject()->GetComponentsInChildren(blocks, true);
    }
    // Every block takes a pattern now and then: room for it now rather than in the middle of a run.
    for (ThemePieceInfo* b : blocks)
        b->transform()->ReserveChildren(static_cast<size_t>(b->transform()->childCount() + 2));
    for (ObstaclePatternManager* m : managers) {
        m->difficultyData = c.difficultyData;
        m->difficultyPatterns = c.difficultyPatterns;
    }
}

}  // namespace bexo::content
