#include "content/traffic_content.h"

#include <memory>
#include <utility>

#include "content/look/brakko_look.h"
#include "content/look/car_look.h"
#include "engine/anim/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/pool_components.h"
#include "game/enemies/brakko_villain.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/enemies/enemy_car_generator.h"
#include "game/pickups/vorkan_control.h"

namespace bexo::content {

namespace {

ParticleSystem* Burst(World& w, const char* name, Transform* parent, int count) {
    GameObject* go = w.CreateObject(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.looping = false;
    ps->main.duration = 0.1f;
    ps->main.maxParticles = count + count / 2;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, count}};
    ps->colorOverLifetime.enabled = true;
    ps->sizeOverLifetime.enabled = true;
    return ps;
}

/// A car-sized blast, readable from far down the road: a fireball in `fire`'s colour with blobs of `core`, a
/// puff of dark smoke and debris (drawn by BlastLook), and the same again as particles: a white flash,
/// sparks of fire, black debris and a column of smoke. It goes back to the pool by itself.
GameObject* BuildBlast(World& w, Transform* holder, const char* name, Color fire, Color core, float scale) {
    ParticleSystem* ball = Burst(w, name, holder, 48);
    ball->main.startLifetime = {0.45f, 0.9f};
    ball->main.startSpeed = {1.2f * scale, 3.4f * scale};
    ball->main.startSize = {0.3f * scale, 0.65f * scale};
    ball->main.startColor = fire;
    ball->main.gravityModifier = -0.08f;                          // hot air rises
    ball->shape.shapeType = ParticleSystemShapeType::Hemisphere;  // down would be into the road
    ball->renderer.blend = ParticleSystemBlend::Additive;         // fire glows
    ball->shape.radius = 0.3f * scale;
    ball->colorOverLifetime.start = core;
    ball->colorOverLifetime.end = Color(0.5f, 0.08f, 0.04f, 0.0f);
    ball->sizeOverLifetime.end = 0.5f;
    Transform* root = ball->transform();

    ParticleSystem* flash = Burst(w, "Flash", root, 3);
    flash->main.startLifetime = {0.12f, 0.18f};
    flash->main.startSpeed = 0.0f;
    flash->main.startSize = {1.6f * scale, 2.0f * scale};
    flash->main.startColor = Color(1.0f, 0.97f, 0.85f, 1.0f);
    flash->shape.shapeType = ParticleSystemShapeType::Sphere;
    flash->renderer.blend = ParticleSystemBlend::Additive;
    flash->shape.radius = 0.05f;
    flash->colorOverLifetime.end = Color(1.0f, 0.8f, 0.4f, 0.0f);
    flash->sizeOverLifetime.end = 1.6f;

    ParticleSystem* debris = Burst(w, "Debris", root, 20);
    debris->main.startLifetime = {0.7f, 1.2f};
    debris->main.startSpeed = {3.0f * scale, 6.0f * scale};
    debris->main.startSize = {0.06f * scale, 0.13f * scale};
    debris->main.startColor = Color::Hex(0x26221f);
    debris->main.gravityModifier = 1.0f;
    debris->shape.shapeType = ParticleSystemShapeType::Hemisphere;
    debris->shape.radius = 0.2f * scale;
    debris->colorOverLifetime.end = Color(0.2f, 0.2f, 0.2f, 0.6f);

    ParticleSystem* smoke = Burst(w, "Smoke", root, 18);
    smoke->main.startLifetime = {1.1f, 1.9f};
    smoke->main.startSpeed = {0.4f * scale, 1.2f * scale};
    smoke->main.startSize = {0.45f * scale, 0.8f * scale};
    smoke->main.startColor = Color::Hex(0x3c3a3e);
    smoke->main.gravityModifier = -0.12f;
    smoke->emission.bursts = {{0.08f, 18}};
    smoke->shape.shapeType = ParticleSystemShapeType::Hemisphere;
    smoke->shape.radius = 0.3f * scale;
    smoke->colorOverLifetime.end = Color(1.0f, 1.0f, 1.0f, 0.0f);
    smoke->sizeOverLifetime.end = 2.0f;

    look::BuildBlastLook(root, fire, core, scale);
    auto* back = ball->gameObject()->AddComponent<PoolBackAfter>();
    back->objectType = ObjectType::POWERUP;
    back->poolBackAfter = 2.5f;  // the smoke has cleared
    return ball->gameObject();
}

Transform* PowerupPool(World& w) {
    GameObject* root = w.FindWithTag("SceneObstacles");
    // A scene without the pools (a test's) gets templates only: wrecks then go up without a blast.
    return root ? root->transform()->Find("Powerups") : nullptr;
}

/// `copies` of the template in `pool` (when there is one).
GameObject* Pooled(World& w, GameObject* tpl, Transform* pool, int copies) {
    if (pool)
        for (int i = 0; i < copies; ++i)
            w.Instantiate(tpl, pool, false);
    return tpl;
}

GameObject* BuildRaider(World& w, Transform* holder, const char* name, look::RaiderStyle style,
                        GameObject* blast) {
    GameObject* v = w.CreateObject(name, holder);
    v->tag = "Obstacle";  // the hero crashes into it as into any obstacle
    auto* engine = v->AddComponent<BrakkoVillainEninge>();
    engine->crashParticles = blast;
    // A kinematic body: it is what lets the raider's volume meet the hero, the cars and the missiles.
    auto* rb = v->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    GameObject* body = w.CreateObject("Body", v->transform());
    body->tag = "Obstacle";
    auto* box = body->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = look::kRaiderSize;
    box->center = {0.0f, look::kRaiderSize.y * 0.5f, 0.0f};
    engine->hitBox = box;
    engine->myWidth = look::kRaiderSize.x;
    look::BuildRaiderLook(body->transform(), style);
    return v;
}

}  // namespace

void DressCarWrecks(World& w, const std::vector<GameObject*>& carTemplates) {
    Transform* pool = PowerupPool(w);
    GameObject* holder = w.CreateObject("WreckTemplates");
    holder->SetActive(false);
    GameObject* blast = Pooled(w,
                               BuildBlast(w, holder->transform(), "CarExplosion", Color::Hex(0xff7a1a),
                                          Color(1.0f, 0.95f, 0.6f, 1.0f), 1.0f),
                               pool, kCarExplosions);
    std::shared_ptr<Material> charred = look::WreckMaterial();
    for (GameObject* car : carTemplates) {
        auto* engine = car ? car->GetComponent<EnemyCarEngine>() : nullptr;
        if (!engine) continue;
        engine->crashParticles = blast;
        engine->crashMaterial = charred;
        engine->CollectRenderers();
        engine->SetEnabled(false);
        car->AddComponent<EnemyCarReady>();
    }
}

void BuildRoamingVillains(World& w) {
    Transform* pool = PowerupPool(w);
    GameObject* holder = w.CreateObject("RaiderTemplates");
    holder->SetActive(false);
    Transform* h = holder->transform();
    // Brakko's blasts burn in his colour.
    GameObject* blast = Pooled(
        w, BuildBlast(w, h, "RaiderExplosion", Color::Hex(0xd03cff), Color(1.0f, 0.85f, 1.0f, 1.0f), 1.1f),
        pool, kRaiderExplosions);
    GameObject* spawnGo = w.CreateObject("BrakkoVillainSpawn");
    auto* spawn = spawnGo->AddComponent<BrakkoVillainSpawn>();
    for (auto [name, style] : {std::pair{"BrakkoRaider", look::RaiderStyle::Raider},
                               std::pair{"BrakkoSpiker", look::RaiderStyle::Spiker}}) {
        GameObject* tpl = BuildRaider(w, h, name, style, blast);
        spawn->brakkoVillains.emplace_back(Pooled(w, tpl, pool, kRaidersPerStyle));
    }
    BrakkoVillainEninge::ReserveLive(static_cast<size_t>(2 * kRaidersPerStyle + 4));
}

void GiveVorkanHisReach(World& w) {
    std::vector<VorkanControl*> giants;
    for (Transform* root : w.roots())
        root->gameObject()->GetComponentsInChildren(giants, true);
    for (VorkanControl* v : giants) {
        if (v->GetComponent<BoxCollider>()) continue;
        // He stands where his model does, ahead of his spot; his fists come down right across the road.
        Transform* model = v->transform()->Find("Body");
        auto* reach = v->gameObject()->AddComponent<BoxCollider>();
        reach->isTrigger = true;
        reach->size = {6.5f, 2.5f, 1.5f};
        reach->center = {0.0f, 1.25f, model ? model->localPosition().z : 0.0f};
    }
}

}  // namespace bexo::content
