/*
 * Sets up the boss fight by building one template of each object and filling pools with copies of
 * it. BuildBossContent keeps the templates under an inactive holder and works in order of need:
 * the HUD, hit effect, pickup and thrown patterns come before the villains, whose templates store
 * pointers to them. The copies go to the scene's Powerups and ObsPool nodes, except the patterns,
 * which get a pool of their own. BuildBossTerritories works apart from this: it makes the road
 * blocks of each territory and hands their sections to the LevelManager.
 */
#include "content/boss_content.h"

#include <memory>
#include <string>
#include <vector>

#include "content/boss_hud.h"
#include "content/boss_patterns.h"
#include "content/boss_triggers.h"
#include "content/look/boss_look.h"
#include "content/pickups_content.h"
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/enemies/angel_vorkan_control.h"
#include "game/enemies/boss_attack.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/villain_engine.h"
#include "game/enemies/villain_manager.h"
#include "game/player/player_control.h"
#include "game/track/disable_behind.h"
#include "game/track/level_manager.h"
#include "game/track/obstacle_pattern.h"
#include "game/track/placement.h"
#include "game/weapons/missiles.h"

namespace bexo::content {

namespace {

constexpr int kBlocksPerStage = 5;
// Counts both the road territories and the tunnel colours, so index t means the same territory in
// both lists.
constexpr int kTerritories = 2;
constexpr int kMissileCopies = 8;
constexpr int kHitFxCopies = 8;
constexpr int kMissilePickups = 6;
// Copies of each kind of thrown obstacle: 14 fill three patterns of four slots, the largest size,
// and leave two over.
constexpr int kThrownCopies = 14;
constexpr int kPatternCopies = 3;

// Returns null when no object carries the SceneObstacles tag; Fill takes that null and makes no
// copies.
Transform* PoolNamed(World& w, const char* name) {
    GameObject* root = w.FindWithTag("SceneObstacles");
    return root ? root->transform()->Find(name) : nullptr;
}

// Each copy is given the template's own name, so kinds can be told apart in a shared pool. A
// missing template or pool means nothing is added, not a failure.
void Fill(World& w, GameObject* tpl, Transform* pool, int count) {
    if (!tpl || !pool) return;
    for (int i = 0; i < count; ++i)
        w.Instantiate(tpl, pool, false)->name = tpl->name;
}

// ---- effects ------------------------------------------------------------------------------------------

ParticleSystem* Burst(World& w, const char* name, Transform* parent, int count, Color c, ParticleRange life,
                      ParticleRange speed, ParticleRange size, float gravity) {
    // The count is both burst size and particle cap, so the whole burst fits at once. With play on
    // awake off and no steady rate, the system has to be started from outside and then fires once.
    GameObject* go = w.CreateObject(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.looping = false;
    ps->main.duration = 0.1f;
    ps->main.maxParticles = count;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.startLifetime = life;
    ps->main.startSpeed = speed;
    ps->main.startSize = size;
    ps->main.startColor = c;
    ps->main.gravityModifier = gravity;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, count}};
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 0.12f;
    ps->colorOverLifetime.enabled = true;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0.2f;
    return ps;
}

/// A missile striking the villain: a fireball, sparks and a puff of smoke, big enough to read from afar.
GameObject* HitEffect(World& w, Transform* holder) {
    GameObject* root = w.CreateObject("MissileHitFx", holder);
    // Must outlast the longest particle: smoke set off at time 0 lives up to 1.5 s, which leaves
    // 0.1 s to spare.
    root->AddComponent<PooledEffect>()->lifetime = 1.6f;
    // The fire, the flash and the sparks glow over what is behind them; the smoke darkens it.
    for (ParticleSystem* glow : {Burst(w, "Fireball", root->transform(), 48, Color::Hex(0xff8a1e),
                                       {0.3f, 0.7f}, {1.0f, 3.0f}, {0.12f, 0.3f}, -0.1f),
                                 Burst(w, "Flash", root->transform(), 12, Color::Hex(0xfff3b0), {0.1f, 0.2f},
                                       {0.2f, 0.8f}, {0.4f, 0.6f}, 0.0f),
                                 Burst(w, "Sparks", root->transform(), 32, Color::Hex(0xffe27a), {0.3f, 0.6f},
                                       {3.0f, 6.0f}, {0.03f, 0.06f}, 1.0f)})
        glow->renderer.blend = ParticleSystemBlend::Additive;
    Burst(w, "Smoke", root->transform(), 20, Color::Hex(0x4a4a50), {0.8f, 1.5f}, {0.3f, 0.9f}, {0.2f, 0.4f},
          -0.08f);
    return root;
}

/// The missile's trail: a steady stream of embers left behind it.
void Trail(World& w, Transform* missile) {
    GameObject* go = w.CreateObject("Trail", missile);
    go->transform()->SetLocalPosition({0, 0, -0.35f});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = true;
    ps->main.looping = true;
    ps->main.duration = 1.0f;
    // 80 embers a second, each living at most 0.45 s, make about 36 at once, so the cap of 40 does
    // not thin the stream.
    ps->main.maxParticles = 40;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.startLifetime = {0.25f, 0.45f};
    ps->main.startSpeed = {0.1f, 0.4f};
    ps->main.startSize = {0.06f, 0.12f};
    ps->main.startColor = Color::Hex(0xffb23a);
    ps->emission.rateOverTime = 80.0f;
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 0.03f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0.0f;
    ps->renderer.blend = ParticleSystemBlend::Additive;  // embers glow
}

// ---- templates ----------------------------------------------------------------------------------------

GameObject* MissileTemplate(World& w, Transform* holder) {
    GameObject* m = w.CreateObject("BexoMissile", holder);
    m->tag = "Bullet";  // what the villain, the traffic and the roaming villains react to
    m->AddComponent<MissileDamage>();
    m->AddComponent<MissileCollision>();
    m->AddComponent<BexoHomingMissile>();
    // The missile brings the body for the pair: the villains' boxes are added without one, and two
    // triggers with no body between them would not meet.
    AddSphereTriggerWithBody(m, 0.18f);
    look::BuildMissileLook(m->transform());
    Trail(w, m->transform());
    return m;
}

GameObject* MissilePickupTemplate(World& w, Transform* holder) {
    static const MeshHandle token = look::MissileToken();
    GameObject* p = MakePowerTokenPickup(w, holder, "MissilePowerup", token, Color::Hex(0xff3b30));
    // The powerup goes on the child named Power, not on the root; MakePowerTokenPickup has to
    // provide that child, since Find's result is used at once.
    auto* power = p->transform()->Find("Power")->gameObject()->AddComponent<MissilePowerup>();
    power->infoText = "MISSILE!";
    power->collectedSfxName = "PowerUp";
    return p;
}

// The tracks look up their target by the name VillainLook, so the model under the Animator must
// contain a node of that name. Each call builds a new controller, so the villains share none.
std::shared_ptr<AnimatorController> VillainController() {
    auto hover = std::make_shared<AnimationClip>();
    hover->name = "Hover";
    hover->length = 1.6f;
    hover->loop = true;
    hover->tracks = {{"VillainLook", AnimProperty::PosY, {{0.0f, 0.0f}, {0.8f, 0.06f}, {1.6f, 0.0f}}},
                     {"VillainLook", AnimProperty::RotZ, {{0.0f, -3.0f}, {0.8f, 3.0f}, {1.6f, -3.0f}}}};
    // The taunt: he rears up and spins once on the spot.
    auto taunt = std::make_shared<AnimationClip>();
    taunt->name = "Taunt";
    taunt->length = 1.6f;
    // Each track ends where the hover can take over: height and tilt are back at 0, and the turn
    // stops at 360 degrees, the same heading as 0, from 1.2 s on.
    taunt->tracks = {{"VillainLook", AnimProperty::PosY, {{0.0f, 0.0f}, {0.5f, 0.35f}, {1.6f, 0.0f}}},
                     {"VillainLook", AnimProperty::RotY, {{0.0f, 0.0f}, {1.2f, 360.0f}, {1.6f, 360.0f}}},
                     {"VillainLook", AnimProperty::RotX, {{0.0f, 0.0f}, {0.5f, -20.0f}, {1.6f, 0.0f}}}};
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"TAUNT", AnimParamType::Trigger, 0.0f}};
    c->states = {{"Hover", hover, 1.0f}, {"Taunt", taunt, 1.0f}};
    // The numbers index the states list: 0 is Hover, 1 is Taunt, and the source -1 is tied to no
    // single state. The way back has no condition and waits for exit time 1, so the taunt runs to
    // its end before the hover resumes.
    c->transitions = {{-1, 1, {{"TAUNT", AnimCondition::Mode::If, 0}}, false, 1.0f}, {1, 0, {}, true, 1.0f}};
    return c;
}

struct VillainSpec {
    const char* name;
    look::VillainLook look;
    const char* taunt;
    std::array<const char*, 4> retreat;
};

// Puts the logic and the trigger box on the root and the look on a child with the Animator. The
// animation moves a node below the root, so hovering and spinning leave the box where it is.
GameObject* VillainTemplate(World& w, Transform* holder, const VillainSpec& spec, const BossHud& hud,
                            GameObject* hitFx, GameObject* pickup, Transform* patternPool,
                            const std::vector<AttackType>& attacks) {
    GameObject* v = w.CreateObject(spec.name, holder);
    const float width = look::VillainWidth(spec.look);
    // His engine's hum: the source comes first, so it is awake when the engine starts it.
    v->AddComponent<AudioSource>();
    auto* engine = v->AddComponent<VillainEngine>();
    engine->width = width;
    engine->tauntLine = spec.taunt;
    for (size_t i = 0; i < 4; ++i)
        engine->retreatLines[i] = spec.retreat[i];
    auto* ai = v->AddComponent<EnemyAI>();
    // Null if the canvas has no HUD node, because BuildBossHud then returns an empty BossHud.
    ai->healthBar = hud.health;
    ai->collisionParticles = hitFx;
    auto* attack = v->AddComponent<BossAttack>();
    attack->spawnPoint = v->transform();
    attack->attackType = attacks;
    attack->powerups = {pickup};
    attack->patternPool = patternPool;
    v->AddComponent<BrakkoBossMissileGift>()->powerups = {pickup};
    AddBoxTrigger(v, {0, 0.35f, 0}, {width, 0.8f, 1.4f}, false);
    GameObject* model = w.CreateObject("Model", v->transform());
    look::BuildVillainLook(model->transform(), spec.look);
    auto* anim = model->AddComponent<Animator>();
    anim->controller = VillainController();
    engine->anim = anim;
    return v;
}

std::shared_ptr<AnimatorController> AngelController() {
    auto wait = std::make_shared<AnimationClip>();
    wait->name = "Wait";
    wait->length = 2.0f;
    wait->loop = true;
    wait->tracks = {{"AngelLook", AnimProperty::PosY, {{0.0f, 1.5f}, {1.0f, 1.65f}, {2.0f, 1.5f}}}};
    // Spoken to, he lifts his arms wide and rises over the road.
    auto come = std::make_shared<AnimationClip>();
    come->name = "Come";
    come->length = 0.6f;
    come->tracks = {{"AngelLook", AnimProperty::PosY, {{0.0f, 1.5f}, {0.6f, 2.1f}}},
                    {"AngelLook", AnimProperty::ScaleX, {{0.0f, 1.0f}, {0.6f, 1.25f}}}};
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"COME", AnimParamType::Bool, 0.0f}};
    c->states = {{"Wait", wait, 1.0f}, {"Come", come, 1.0f}};
    // COME is a bool, not a trigger: the angel stays in Come while it is set and returns to Wait
    // once it is cleared. Neither change waits for a clip to finish.
    c->transitions = {{0, 1, {{"COME", AnimCondition::Mode::If, 0}}, false, 1.0f},
                      {1, 0, {{"COME", AnimCondition::Mode::IfNot, 0}}, false, 1.0f}};
    return c;
}

GameObject* AngelTemplate(World& w, Transform* holder) {
    GameObject* a = w.CreateObject("AngelVorkan", holder);
    auto* control = a->AddComponent<AngelVorkanControl>();
    // Deep enough that the slowed hero is still inside when the slow time ends, tall enough for his leap.
    AddBoxTrigger(a, {0, 2.0f, 0}, {6.0f, 4.5f, 4.0f}, false);
    GameObject* model = w.CreateObject("Model", a->transform());
    look::BuildAngelLook(model->transform());
    auto* anim = model->AddComponent<Animator>();
    anim->controller = AngelController();
    control->anim = anim;
    ParticleSystem* fx = Burst(w, "Blessing", a->transform(), 60, Color::Hex(0xfff2b0), {0.6f, 1.2f},
                               {1.0f, 3.0f}, {0.05f, 0.12f}, -0.2f);
    fx->transform()->SetLocalPosition({0, 2.6f, 0});
    control->fx = fx;
    return a;
}

GameObject* ThrownTemplate(World& w, Transform* holder, const char* name, look::ThrownLook kind) {
    GameObject* o = w.CreateObject(name, holder);
    o->tag = "Obstacle";
    auto* mover = o->AddComponent<BossObstacleMover>();
    // Mover, trigger box and look all take their size from kThrownSize and must stay in step. At
    // 0.6 the half size is 0.3, and raising the box by that much sets its underside at the root's
    // height.
    mover->halfWidth = mover->halfLength = kThrownSize * 0.5f;
    mover->height = kThrownSize;
    o->AddComponent<DisableBehindBoss>();
    AddBoxTrigger(o, {0, kThrownSize * 0.5f, 0}, {kThrownSize, kThrownSize, kThrownSize}, false);
    look::BuildThrownLook(o->transform(), kind, kThrownSize);
    return o;
}

GameObject* PatternTemplate(World& w, Transform* holder, const BossPatternDesign& d, GameObject* thrown,
                            const std::string& name) {
    GameObject* p = w.CreateObject(name.c_str(), holder);
    auto* pattern = p->AddComponent<BossObstaclePattern>();
    for (const BossSlotDesign& s : d.slots) {
        GameObject* slot = w.CreateObject("Slot", p->transform());
        slot->transform()->SetLocalPosition({s.x, 0.0f, s.z});
        auto* o = slot->AddComponent<Obstacle>();
        o->obstacle = thrown;
        // Added in the design's order, nearest first, which is the order the game throws in.
        pattern->obstacles.emplace_back(o);
    }
    return p;
}

}  // namespace

// ---- the patterns ----------------------------------------------------------------------------------------

const std::vector<BossPatternDesign>& BossPatternDesigns() {
    // The gaps follow from x and the 0.6 obstacle size. In GapLeft the leftmost obstacle, at
    // -0.35, covers -0.65 to -0.05, and the next starts at 0.15, leaving just 0.2 between them;
    // the way through is left of -0.65. Moving or inserting an entry changes which designs are
    // paired into an attack.
    static const std::vector<BossPatternDesign> designs = {
        // A wall with its gap on the left, then one with its gap on the right.
        {"GapLeft", {{-0.35f, 0.0f}, {0.45f, 0.0f}, {1.2f, 0.0f}}},
        {"GapRight", {{-1.2f, 0.0f}, {-0.45f, 0.0f}, {0.35f, 0.0f}}},
        // A slalom down the lanes.
        {"Slalom", {{-0.8f, 0.0f}, {0.8f, 7.0f}, {-0.8f, 14.0f}, {0.8f, 21.0f}}},
        // One in the middle, then a pair on the sides: in through a side, out through the middle.
        {"Fork", {{0.0f, 0.0f}, {-1.1f, 9.0f}, {1.1f, 9.0f}}},
        // Sides first, then a pair in the middle.
        {"Gate", {{-1.15f, 0.0f}, {1.15f, 0.0f}, {-0.3f, 10.0f}, {0.3f, 10.0f}}},
        // A staircase from the right across to the left.
        {"Stairs", {{1.0f, 0.0f}, {0.3f, 6.0f}, {-0.4f, 12.0f}, {-1.1f, 18.0f}}},
    };
    return designs;
}

// ---- the boss territories --------------------------------------------------------------------------------

void BuildBossTerritories(World& w, LevelManager* lm, Transform* group) {
    if (!lm) return;
    for (int t = 0; t < kTerritories; ++t) {
        BossTerritory territory;
        // k is the index into bossSections and is also cast to BossStage, so the two orders have
        // to match.
        for (int k = 0; k < 3; ++k) {
            std::string name = "Boss" + std::to_string(t) + "_Stage" + std::to_string(k);
            GameObject* s = w.CreateObject(name.c_str());
            auto* section = s->AddComponent<RandomSection>();
            for (int b = 0; b < kBlocksPerStage; ++b) {
                std::string blockName = name + "_Block" + std::to_string(b);
                GameObject* block = w.CreateObject(blockName.c_str(), group);
                block->AddComponent<ThemePieceInfo>();
                AddPowerupSpawnPoints(block->transform());
                look::BuildBossBlock(block->transform(), t, static_cast<look::BossStage>(k),
                                     static_cast<uint32_t>(b));
                // Each of the five blocks of this stage gets its own trigger, so it does not
                // matter which of them is laid.
                if (k == 1) {
                    // The boss trigger, across the road inside the cave mouth.
                    GameObject* trigger = w.CreateObject("BossTrigger", block->transform());
                    trigger->transform()->SetLocalPosition({0, 0, 30.0f});
                    auto* make = trigger->AddComponent<MakeBoss>();
                    // Centred 1.5 up and 3 tall, the box runs from the block's zero height to 3,
                    // well above a jump of 0.55, so a leaping hero still passes through it.
                    make->trigger = AddBoxTrigger(trigger, {0, 1.5f, 0}, {10.0f, 3.0f, 1.0f}, false);
                }
                // Room for what the fight puts on the block (patterns, gifts, the angel) without allocating.
                block->transform()->ReserveChildren(static_cast<size_t>(block->transform()->childCount()) +
                                                    6);
                block->SetActive(false);
                section->blocks.emplace_back(block);
            }
            // 1000 makes the last stage go on for far longer than the first two, which have length
            // 1.
            section->length = k == 2 ? 1000 : 1;
            // Traffic rides over the bridge; in the cave the villain's own obstacles are the danger.
            if (k == 0) s->AddComponent<ObstaclePatternManager>();
            s->SetActive(false);
            territory.bossSections[k] = section;
        }
        // The list takes a copy, so all three sections must be filled in by now.
        lm->bossTerritories.push_back(territory);
    }
}

// ---- the rest ---------------------------------------------------------------------------------------------

void BuildBossContent(World& w, PlayerControl* hero, LevelManager* track, Transform* canvas) {
    GameObject* holder = w.CreateObject("BossTemplates");
    holder->SetActive(false);  // templates never wake; their copies do
    Transform* h = holder->transform();
    Transform* powerups = PoolNamed(w, "Powerups");
    Transform* obstacles = PoolNamed(w, "ObsPool");

    BossHud hud = BuildBossHud(w, canvas);

    GameObject* missile = MissileTemplate(w, h);
    Fill(w, missile, powerups, kMissileCopies);
    GameObject* hitFx = HitEffect(w, h);
    Fill(w, hitFx, powerups, kHitFxCopies);
    GameObject* pickup = MissilePickupTemplate(w, h);
    Fill(w, pickup, powerups, kMissilePickups);
    MissilePowerup::ReserveLive(kMissilePickups);
    GameObject* angel = AngelTemplate(w, h);
    Fill(w, angel, powerups, 1);
    // The track is given the template, which stays under the inactive holder; the copy made from
    // it lies in the Powerups pool.
    if (track) track->angelVorkan = angel;

    // The thrown obstacles and their patterns: Skarn hurls boulders, Brakko spiked drums.
    GameObject* boulder = ThrownTemplate(w, h, "ThrownBoulder", look::ThrownLook::Boulder);
    GameObject* drum = ThrownTemplate(w, h, "ThrownSpikeDrum", look::ThrownLook::SpikeDrum);
    Fill(w, boulder, obstacles, kThrownCopies);
    Fill(w, drum, obstacles, kThrownCopies);
    // Boulders and drums share one reservation, so it covers 14 of each, 28 in all.
    BossObstacleMover::ReserveLive(2 * kThrownCopies);
    GameObject* patternPoolGo = w.CreateObject("BossPatterns");
    patternPoolGo->SetActive(false);
    Transform* patternPool = patternPoolGo->transform();
    const auto& designs = BossPatternDesigns();
    // Six designs for two villains with three copies each take 36 places; 4 are spare.
    patternPool->ReserveChildren(designs.size() * 2 * kPatternCopies + 4);
    auto attacksOf = [&](GameObject* thrown, const char* prefix) {
        // Two designs to an attack, rounded up: six give (6 + 1) / 2 = 3 attacks, and a seventh
        // would add a fourth attack holding one pattern.
        std::vector<AttackType> attacks((designs.size() + 1) / 2);
        for (size_t i = 0; i < designs.size(); ++i) {
            GameObject* tpl =
                PatternTemplate(w, h, designs[i], thrown, std::string(prefix) + designs[i].name);
            // Both villains' patterns lie in this one pool; the prefix keeps their names apart, as
            // in SkarnPattern_Slalom and BrakkoPattern_Slalom.
            Fill(w, tpl, patternPool, kPatternCopies);
            // i / 2 sends designs 0 and 1 to attack 0, 2 and 3 to attack 1, 4 and 5 to attack 2,
            // so Slalom and Fork belong to the same attack.
            attacks[i / 2].type.emplace_back(tpl);
        }
        return attacks;
    };
    std::vector<AttackType> skarnAttacks = attacksOf(boulder, "SkarnPattern_");
    std::vector<AttackType> brakkoAttacks = attacksOf(drum, "BrakkoPattern_");

    const VillainSpec skarnSpec{"SkarnVehicle",
                                look::VillainLook::Skarn,
                                "Skarn_can_never_defeated",
                                {"Skarn_1", "Skarn_2", "Skarn_3", "Skarn_4"}};
    const VillainSpec brakkoSpec{"BrakkoVehicle",
                                 look::VillainLook::Brakko,
                                 "Brakko_taunt",
                                 {"Brakko_1", "Brakko_2", "Brakko_3", "Brakko_4"}};
    GameObject* skarn = VillainTemplate(w, h, skarnSpec, hud, hitFx, pickup, patternPool, skarnAttacks);
    GameObject* brakko = VillainTemplate(w, h, brakkoSpec, hud, hitFx, pickup, patternPool, brakkoAttacks);
    // The villain list below names Skarn twice, but both entries refer to one template, and one
    // copy of it is pooled.
    Fill(w, skarn, powerups, 1);
    Fill(w, brakko, powerups, 1);

    GameObject* managerGo = w.CreateObject("VillainManager");
    auto* manager = managerGo->AddComponent<VillainManager>();
    // Skarn, then Brakko; from the third villain on Skarn comes back again and again.
    manager->villains = {{skarn, 0.82f}, {brakko, 0.9f}, {skarn, 0.82f}};
    manager->notifierAnim = hud.notifier;
    manager->notificationText = hud.notice;

    GameObject* tunnel = w.CreateObject("BossTunnel");
    auto* fog = tunnel->AddComponent<FogColorBossTunnel>();
    // Drops whatever the list held from the start, so that entry t is the colour set of territory
    // t.
    fog->tunnelColors.clear();
    for (int t = 0; t < kTerritories; ++t) {
        look::BossTerritoryColors c = look::BossTunnelColors(t);
        fog->tunnelColors.push_back({c.fog, c.top, c.horizon, c.bottom});
    }

    // Without a hero the fight is still built; just the weapon is left out.
    if (hero) {
        GameObject* spawn = w.CreateObject("MissileSpawn", hero->transform());
        spawn->transform()->SetLocalPosition({0, 0.35f, 0.4f});
        auto* weapons = hero->gameObject()->AddComponent<PlayerWeaponType>();
        weapons->spawnPoint = spawn->transform();
        weapons->missiles = {missile};
    }
}

}  // namespace bexo::content
