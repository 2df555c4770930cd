/*
 * Equips a hero object with physics, particle effects and a health component, and hands the
 * results to his PlayerControl. BuildHeroEffects is the entry point and does nothing for a null
 * hero; the builders above it each make one parentless effect object from a shared one-shot base.
 * The helmet and hat are set on the hero before the shield look is added. His home button is
 * looked up among the canvas screens, so those have to be built first.
 */
#include "content/hero_effects.h"

#include "engine/anim/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/player/player_control.h"
#include "game/player/player_health.h"

namespace bexo::content {

namespace {

/// A one-shot effect: everything leaves in bursts, and Play starts it afresh each time.
ParticleSystem* OneShot(World& w, const char* name, Transform* parent, int maxParticles) {
    // With play-on-awake and looping off and a continuous rate of zero, nothing is emitted until
    // Play, and a caller that sets no burst gets an empty effect. World space leaves particles
    // where they were emitted while the hero moves on.
    GameObject* go = w.CreateObject(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.looping = false;
    ps->main.duration = 0.1f;
    ps->main.maxParticles = maxParticles;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = 0.0f;
    ps->colorOverLifetime.enabled = true;
    ps->sizeOverLifetime.enabled = true;
    return ps;
}

// The fire is the root and sparks and smoke are its children, so the one returned object stands
// for the whole explosion. The particle caps sit above the bursts (64 for 36, 32 for 24, 24 for
// 14); raise both together.
GameObject* BuildExplosion(World& w) {
    ParticleSystem* fire = OneShot(w, "CollisionParticles", nullptr, 64);
    fire->main.startLifetime = {0.35f, 0.8f};
    fire->main.startSpeed = {0.8f, 2.6f};
    fire->main.startSize = {0.06f, 0.16f};
    fire->main.startColor = Color::Hex(0xff8a1e);
    fire->main.gravityModifier = -0.05f;  // hot air rises
    fire->emission.bursts = {{0.0f, 36}};
    fire->shape.shapeType = ParticleSystemShapeType::Hemisphere;  // down would be into the road
    fire->shape.radius = 0.08f;
    fire->colorOverLifetime.start = Color(1.0f, 1.0f, 0.8f, 1.0f);
    fire->colorOverLifetime.end = Color(0.6f, 0.1f, 0.05f, 0.0f);
    fire->sizeOverLifetime.end = 0.4f;
    fire->renderer.blend = ParticleSystemBlend::Additive;  // a glow, not brown blots on the road

    Transform* root = fire->transform();
    ParticleSystem* sparks = OneShot(w, "Sparks", root, 32);
    sparks->main.startLifetime = {0.3f, 0.6f};
    sparks->main.startSpeed = {2.0f, 5.0f};
    sparks->main.startSize = {0.025f, 0.05f};
    sparks->main.startColor = Color::Hex(0xffe27a);
    sparks->main.gravityModifier = 1.0f;
    sparks->emission.bursts = {{0.0f, 24}};
    sparks->shape.shapeType = ParticleSystemShapeType::Hemisphere;
    sparks->shape.radius = 0.05f;
    sparks->colorOverLifetime.end = Color(1.0f, 0.5f, 0.1f, 0.0f);
    sparks->sizeOverLifetime.end = 0.5f;
    sparks->renderer.blend = ParticleSystemBlend::Additive;

    ParticleSystem* smoke = OneShot(w, "Smoke", root, 24);
    smoke->main.startLifetime = {0.8f, 1.6f};
    smoke->main.startSpeed = {0.3f, 0.9f};
    smoke->main.startSize = {0.12f, 0.3f};
    smoke->main.startColor = Color::Hex(0x4a4a50);
    smoke->main.gravityModifier = -0.08f;
    // Half-way through the 0.1 duration set by OneShot, so the smoke follows the fire and sparks,
    // which burst at 0.
    smoke->emission.bursts = {{0.05f, 14}};
    smoke->shape.shapeType = ParticleSystemShapeType::Hemisphere;
    smoke->shape.radius = 0.12f;
    smoke->colorOverLifetime.end = Color(1.0f, 1.0f, 1.0f, 0.0f);
    smoke->sizeOverLifetime.end = 2.2f;
    return fire->gameObject();
}

// The cap holds three bursts, 42 particles for a count of 14, so quick repeats have room. Speeds
// run from 40% of `speed` up to it: 1.6 gives 0.64 to 1.6.
GameObject* BuildSparkle(World& w, const char* name, Color color, int count, float speed) {
    ParticleSystem* ps = OneShot(w, name, nullptr, count * 3);
    ps->main.startLifetime = {0.25f, 0.5f};
    ps->main.startSpeed = {speed * 0.4f, speed};
    ps->main.startSize = {0.06f, 0.11f};  // big enough to read as sparkles beside the hero
    ps->main.startColor = color;
    ps->main.gravityModifier = 0.4f;
    ps->emission.bursts = {{0.0f, count}};
    ps->shape.shapeType = ParticleSystemShapeType::Hemisphere;
    ps->shape.radius = 0.05f;
    ps->colorOverLifetime.end = Color(1.0f, 1.0f, 1.0f, 0.0f);
    ps->sizeOverLifetime.end = 0.3f;
    ps->renderer.blend = ParticleSystemBlend::Additive;
    return ps->gameObject();
}

}  // namespace

void BuildHeroEffects(PlayerControl* hero) {
    if (!hero) return;
    GameObject* player = hero->gameObject();
    World& w = *player->world();

    // The road and its cars move, the hero only steers: his body is kinematic, and it is what lets his
    // trigger volume meet the obstacles.
    auto* body = player->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    GameObject* hitBox = w.CreateObject("HitBox", player->transform());
    auto* box = hitBox->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = kHeroHitBoxSize;
    box->center = kHeroHitBoxCenter;
    hero->hitBox = box;

    GameObject* boost = w.CreateObject("SpeedBoostCollider", player->transform());
    auto* wide = boost->AddComponent<BoxCollider>();
    wide->isTrigger = true;
    wide->size = {0.6f, 0.4f, 0.9f};
    // Shares the hit box's back edge at z -0.2 but reaches forward to 0.7 instead of 0.2, and
    // spans 0.3 to either side instead of 0.1.
    wide->center = {0.0f, 0.2f, 0.25f};
    boost->SetActive(false);
    hero->speedBoostollider = boost;

    hero->collisionParticles = BuildExplosion(w);
    GameObject* pickup = BuildSparkle(w, "PickupFx", Color::Hex(0xffd23c), 14, 1.6f);
    hero->particleFx = pickup;
    // The same pickup object as above, kept once as an object and once as its particle system.
    hero->coinFxPrt = pickup->GetComponent<ParticleSystem>();
    hero->helmetParticle = BuildSparkle(w, "HelmetFx", Color::Hex(0xfff4c2), 20, 0.9f);

    // A missing model, "Body" or cap leaves the helmet or hat unset and the rest of the setup goes
    // on.
    if (GameObject* model = hero->shipModel.get()) {
        if (Transform* modelBody = model->transform()->Find("Body")) {
            hero->SetHelmet(detail::BuildBoostHelmet(modelBody));
            if (Transform* cap = modelBody->Find("HeroLook/Helmet")) hero->SetHat(cap->gameObject());
        }
    }
    detail::AddShieldLook(hero);

    auto* health = player->AddComponent<PlayerHealth>();
    if (GameObject* canvas = w.Find("/Canvas")) {
        GameObject* bar = w.CreateObject("HealthBar", canvas->transform());
        bar->SetActive(false);
        health->healthSlider = bar;
        // BuildRestart in the interface look creates this path. If the screens are not built yet,
        // the lookup fails quietly and homeButton keeps its old value.
        if (Transform* home = canvas->transform()->Find("RestartMenu/Crash/ButtonHome"))
            hero->homeButton = home->gameObject();
    }
}

}  // namespace bexo::content
