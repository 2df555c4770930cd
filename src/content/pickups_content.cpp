/*
 * Builds the road's collectables in code: it shapes meshes and materials once, assembles a
 * template object for each coin placement, powerup and helper character, and copies the templates
 * into the scene's pools. BuildPickups drives it all and needs the pools to stand already under
 * the object tagged "SceneObstacles", since they are looked up by name. Each template is finished
 * before FillPool copies it, because a later change to the template would not reach the copies.
 * Animator clips find the objects they move by name, so names here are part of the wiring. The
 * functions at the end give patterns and blocks their coin rows and spawn points.
 */
#include "content/pickups_content.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/look/boost_look.h"
#include "content/look/look_assets.h"
#include "content/pickups_triggers.h"
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/render/components.h"
#include "engine/render/mesh.h"
#include "game/pickups/coins.h"
#include "game/pickups/magnet_control.h"
#include "game/pickups/magnetize.h"
#include "game/pickups/move_to_player.h"
#include "game/pickups/pickup_spin.h"
#include "game/pickups/powerup_collectable.h"
#include "game/pickups/speed_boost.h"
#include "game/pickups/traffic_clear.h"
#include "game/pickups/vorkan_control.h"
#include "game/player/thruster_control.h"
#include "game/track/coin_section.h"
#include "game/track/coins_merge.h"
#include "game/track/powerup_spawner.h"
#include "game/ui/simple_tween.h"

namespace bexo::content {

namespace {

using look::detail::H;
using look::detail::Place;

// ---- meshes and materials, made once --------------------------------------------------------------------

/// A coin standing on its edge, facing the hero: a rim, a raised face and a slot mark on both sides.
MeshHandle CoinMesh() {
    // The cylinders are turned 90 degrees about x so their axis lies along z, and shifted by half
    // the rim's 0.032 thickness to centre the coin on its pivot. The face starts 0.005 before the
    // rim and is 0.01 thicker, so it stands 0.005 proud on both sides; the 0.05 deep mark goes
    // right through and shows 0.004 beyond the face.
    MeshBuilder b;
    b.SetTransform(Place({0, 0, -0.016f}, {90, 0, 0}));
    b.SetColor(H(0xd8961c)).Cylinder({}, 0.12f, 0.12f, 0.032f, 18);
    b.SetColor(H(0xffd23f)).Cylinder({0, -0.005f, 0}, 0.092f, 0.092f, 0.042f, 18);
    b.ResetTransform();
    b.SetColor(H(0xfff0a0)).Box({0, 0, 0}, {0.022f, 0.1f, 0.05f});
    return b.Build("Coin");
}

/// A sack of coins tied at the neck, a gold coin sign on its front.
MeshHandle BagMesh() {
    // The sack is a sphere squashed to 0.85 in height through the builder's transform. That
    // transform has to be reset before the neck and the tie, or they would be squashed and lifted
    // along with it.
    MeshBuilder b;
    b.SetColor(H(0x9c6b3c)).SetTransform(Place({0, 0.15f, 0}, {}, {1.0f, 0.85f, 1.0f}));
    b.Sphere({}, 0.17f, 5, 9);
    b.ResetTransform();
    b.SetColor(H(0x7d5530)).Cylinder({0, 0.27f, 0}, 0.07f, 0.055f, 0.05f, 8);
    b.SetColor(H(0xc8372d)).Cylinder({0, 0.31f, 0}, 0.062f, 0.062f, 0.022f, 8);
    b.SetColor(H(0xb08050)).Cylinder({0, 0.33f, 0}, 0.05f, 0.09f, 0.06f, 8);
    b.SetTransform(Place({0, 0.15f, -0.16f}, {90, 0, 0}));
    b.SetColor(H(0xffd23f)).Cylinder({}, 0.06f, 0.06f, 0.02f, 12);
    return b.Build("CoinBag");
}

/// An eight-sided token in the kind's colour with a white rim; its icon is added by the caller.
void TokenBase(MeshBuilder& b, Color color) {
    // Works like the coin, centred on z by half of the 0.07 thickness, and twisted by 22.5
    // degrees, half of one of the eight 45 degree sides. The transform is reset at the end so that
    // the caller can add an icon in plain token axes; the colour stays at the token's own, so an
    // icon has to set its own first.
    b.SetTransform(Place({0, 0, -0.035f}, {90, 22.5f, 0}));
    b.SetColor(H(0xffffff)).Cylinder({}, 0.26f, 0.26f, 0.07f, 8);
    b.SetColor(color).Cylinder({0, -0.005f, 0}, 0.215f, 0.215f, 0.08f, 8);
    b.ResetTransform();
}

/// The traffic-clear token: a big white fist on orange.
MeshHandle TrafficClearToken() {
    MeshBuilder b;
    TokenBase(b, H(0xff6a2b));
    b.SetColor(H(0xffffff));
    // The fist is built once for each side, so the token reads from front and back. At z 0.05 and
    // 0.03 deep the palm spans 0.035 to 0.065, which sinks it slightly into the face that ends at
    // 0.04 and leaves no gap.
    for (float face : {-1.0f, 1.0f}) {
        float z = face * 0.05f;
        b.Box({0, -0.015f, z}, {0.16f, 0.13f, 0.03f});
        // Four knuckles centred at x -0.06, -0.02, 0.02 and 0.06; at 0.034 wide they leave 0.006
        // between them, which keeps them apart as fingers.
        for (int k = 0; k < 4; ++k)
            b.Box({-0.06f + 0.04f * static_cast<float>(k), 0.07f, z}, {0.034f, 0.045f, 0.036f});
        b.Box({-0.1f, 0.0f, z}, {0.04f, 0.09f, 0.032f});
    }
    return b.Build("TrafficClearToken");
}

/// The ring of light a powerup hovers over, and the beam above it that shows from far down the road.
MeshHandle HaloMesh() {
    MeshBuilder b;
    b.SetColor(H(0xffffff)).Cylinder({}, 0.3f, 0.3f, 0.008f, 16);
    return b.Build("PickupHalo");
}

MeshHandle BeamMesh() {
    // Tapers from 0.07 at the foot to 0.02 at the top of its 1.6 height. It is a mesh apart from
    // the halo because the beam is drawn with a see-through material.
    MeshBuilder b;
    b.SetColor(H(0xffffff)).Cylinder({}, 0.07f, 0.02f, 1.6f, 8);
    return b.Build("PickupBeam");
}

/// Vorkan, the friendly giant: boots, legs, a broad chest, a round head and huge fists; about 2.3 tall.
MeshHandle VorkanMesh() {
    MeshBuilder b;
    const Color skin = H(0x5fb0a8), suit = H(0x3b4f9c), belt = H(0xf0c040), boot = H(0x2a2a30);
    // One pass for each side: s mirrors the x positions and also the 12 degree tilt of the arm.
    // The arm is placed through the builder's transform, which is reset before the fist, as the
    // fist's position is given in body axes.
    for (float s : {-1.0f, 1.0f}) {
        b.SetColor(boot).Box({s * 0.22f, 0.1f, 0.04f}, {0.26f, 0.2f, 0.38f});
        b.SetColor(suit).Box({s * 0.22f, 0.55f, 0}, {0.24f, 0.7f, 0.26f});
        b.SetColor(suit).SetTransform(Place({s * 0.62f, 1.5f, 0}, {0, 0, s * 12.0f}));
        b.Capsule({0, -0.25f, 0}, 0.12f, 0.7f, 8, 2);
        b.ResetTransform();
        b.SetColor(skin).Sphere({s * 0.7f, 1.0f, 0.02f}, 0.2f, 4, 8);
    }
    b.SetColor(suit).Box({0, 1.35f, 0}, {0.9f, 0.75f, 0.5f});
    b.SetColor(belt).Box({0, 0.98f, 0}, {0.8f, 0.1f, 0.48f});
    b.SetColor(skin).Box({0, 1.82f, 0}, {0.18f, 0.16f, 0.18f});
    b.SetColor(skin).Sphere({0, 2.05f, 0}, 0.26f, 5, 10);
    // Eyes and mouth sit on the -z side. He is placed at +z from his root, ahead of the hero, so
    // this is the side that looks back at the hero.
    b.SetColor(H(0xffffff)).Box({-0.09f, 2.1f, -0.22f}, {0.08f, 0.06f, 0.04f});
    b.SetColor(H(0xffffff)).Box({0.09f, 2.1f, -0.22f}, {0.08f, 0.06f, 0.04f});
    b.SetColor(H(0x202020)).Box({0, 1.96f, -0.24f}, {0.14f, 0.03f, 0.03f});
    return b.Build("Vorkan");
}

/// A plain token in the kind's colour; its icon is a part of its own.
MeshHandle PlainToken(const char* name, Color color) {
    MeshBuilder b;
    TokenBase(b, color);
    return b.Build(name);
}

/// The halo and beam of one pickup kind: its own colour as light, the beam see-through.
struct KindGlow {
    MaterialHandle halo, beam;
};

KindGlow MakeGlow(const char* name, Color c) {
    KindGlow g;
    // The base colour is black so that the look comes from the emission colour. The beam starts as
    // a copy of the halo, so both colours must be set before the copy is made; after it, only the
    // name, the render mode and the alpha differ.
    g.halo = std::make_shared<Material>(std::string("PickupHalo") + name);
    g.halo->SetColor(Color::black());
    g.halo->SetColor(ShaderId::EmissionColor, c);
    g.beam = std::make_shared<Material>(*g.halo);
    g.beam->name = std::string("PickupBeam") + name;
    g.beam->renderMode = RenderMode::Transparent;
    g.beam->SetFloat(ShaderId::Alpha, 0.35f);
    return g;
}

// Handles held for the whole program, so templates and their pooled copies can draw with the same
// meshes and materials. Changing one of these materials at run time therefore changes each pickup
// that uses it.
struct PickupAssets {
    MeshHandle coin, bag, trafficToken, halo, beam, vorkan;
    MeshHandle speedToken, slowToken, magnetToken, speedIcon, slowIcon, magnetIcon;
    MaterialHandle gold, baked, glow, orangeGlow, orangeBeam;
    KindGlow red, blue, purple;
};

const PickupAssets& Assets() {
    // Built on the first call and kept until the program ends, which is why MakeTokenPickup can be
    // handed plain pointers to the icon handles. The const covers the handles, not the meshes and
    // materials they point to.
    static const PickupAssets a = [] {
        PickupAssets p;
        p.coin = CoinMesh();
        p.bag = BagMesh();
        p.trafficToken = TrafficClearToken();
        p.halo = HaloMesh();
        p.beam = BeamMesh();
        p.vorkan = VorkanMesh();
        p.speedToken = PlainToken("SpeedBoostToken", H(0xe8323c));
        p.slowToken = PlainToken("SlowMotionToken", H(0x2f8be0));
        p.magnetToken = PlainToken("MagnetToken", H(0x8f6ad8));
        p.speedIcon = look::SpeedBoostIcon();
        p.slowIcon = look::SlowMotionIcon();
        p.magnetIcon = look::MagnetIcon();
        p.red = MakeGlow("Red", H(0xff4a3c));
        p.blue = MakeGlow("Blue", H(0x4aa8ff));
        p.purple = MakeGlow("Purple", H(0xb58cff));
        // A little light of their own keeps coins and tokens bright in fog and in the night theme.
        p.gold = std::make_shared<Material>("CoinGold");
        p.gold->SetColor(ShaderId::EmissionColor, Color(0.45f, 0.32f, 0.06f));
        p.baked = look::detail::GetAssets().baked;
        p.glow = std::make_shared<Material>("PickupToken");
        p.glow->SetColor(ShaderId::EmissionColor, Color(0.25f, 0.25f, 0.25f));
        p.orangeGlow = std::make_shared<Material>("PickupHaloOrange");
        p.orangeGlow->SetColor(Color::black());
        p.orangeGlow->SetColor(ShaderId::EmissionColor, H(0xff8a3c));
        p.orangeBeam = std::make_shared<Material>(*p.orangeGlow);
        p.orangeBeam->name = "PickupBeamOrange";
        p.orangeBeam->renderMode = RenderMode::Transparent;
        p.orangeBeam->SetFloat(ShaderId::Alpha, 0.35f);
        return p;
    }();
    return a;
}

// Sets nothing but the position: layer, scale and rotation are left to the caller. The name
// matters wherever an animator clip or a Find call looks the part up.
GameObject* Part(World& w, Transform* parent, const char* name, const MeshHandle& mesh,
                 const MaterialHandle& mat, Vector3 pos = {}) {
    GameObject* go = w.CreateObject(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->AddComponent<MeshFilter>(mesh);
    go->AddComponent<MeshRenderer>(mat);
    return go;
}

int PickupLayer() {
    return World::NameToLayer("PowerupLYR");
}

// ---- coins ----------------------------------------------------------------------------------------------

/// One spinning coin worth kCoinValue, on the pickup layer.
GameObject* MakeCoin(World& w, Transform* placement, Vector3 at, float phase) {
    // A coin carries its collectable and its credits on one object, unlike the bag and the tokens,
    // which keep the effect on a child named "Power".
    GameObject* coin = Part(w, placement, "Coin", Assets().coin, Assets().gold, at);
    coin->layer = PickupLayer();
    AddPickupTrigger(coin, 0.3f);
    coin->AddComponent<CoinCollectable>();
    auto* value = coin->AddComponent<BonusCredits>();
    value->bonusAmount = kCoinValue;
    value->collectedSfxName = "Coin";
    coin->AddComponent<MoveToPlayer>();
    auto* spin = coin->AddComponent<PickupSpin>();
    spin->degreesPerSecond = 200.0f;
    spin->phase = phase;
    return coin;
}

GameObject* MakePlacement(World& w, Transform* holder, const char* name) {
    // Callers take the name from ChildCoinPosition's constants instead of writing it out, so the
    // builders and that component cannot drift apart. FillPool keeps the name on the copies.
    GameObject* p = w.CreateObject(name, holder);
    return p;
}

void FinishPlacement(GameObject* p) {
    // Has to come after the coins or the bag are made as children, since RecordCoins can record
    // only what is already there. Each placement builder calls this as its last step.
    p->AddComponent<ChildCoinPosition>()->RecordCoins();
}

GameObject* StraightPlacement(World& w, Transform* holder) {
    GameObject* p = MakePlacement(w, holder, ChildCoinPosition::kStraightName);
    // The phase grows by 12 from one coin to the next, so the row turns as a running wave and not
    // in unison.
    for (int i = 0; i < kStraightCoins; ++i)
        MakeCoin(w, p->transform(), {0, kCoinHeight, kCoinSpacing * static_cast<float>(i)},
                 12.0f * static_cast<float>(i));
    FinishPlacement(p);
    return p;
}

/// A lane change: the coins sweep from the left lane to the right one.
GameObject* CurvePlacement(World& w, Transform* holder) {
    GameObject* p = MakePlacement(w, holder, ChildCoinPosition::kCurveName);
    for (int i = 0; i < kCurveCoins; ++i) {
        // t runs from 0 at the first coin to exactly 1 at the last, hence the division by the
        // count less one; the count must be at least 2, or this divides by zero. The cosine gives
        // x -0.9 at t 0, 0 at t 0.5 and 0.9 at t 1, and flattens the path near both lanes.
        float t = static_cast<float>(i) / static_cast<float>(kCurveCoins - 1);
        float x = -0.9f * std::cos(Mathf::PI * t);
        MakeCoin(w, p->transform(), {x, kCoinHeight, kCoinSpacing * static_cast<float>(i)},
                 12.0f * static_cast<float>(i));
    }
    FinishPlacement(p);
    return p;
}

GameObject* ZigZagPlacement(World& w, Transform* holder) {
    // The table is tied to kZigZagCoins: a smaller count does not compile, while a larger one
    // fills the added entries with 0 and puts those coins in the middle. Coins here are 1.4 apart
    // along z instead of kCoinSpacing.
    static const float kX[kZigZagCoins] = {0.0f, 0.4f, 0.8f, 0.4f, 0.0f, -0.4f, -0.8f, -0.4f, 0.0f, 0.4f};
    GameObject* p = MakePlacement(w, holder, ChildCoinPosition::kZigZagName);
    for (int i = 0; i < kZigZagCoins; ++i)
        MakeCoin(w, p->transform(), {kX[i], kCoinHeight, 1.4f * static_cast<float>(i)},
                 12.0f * static_cast<float>(i));
    FinishPlacement(p);
    return p;
}

/// A bag of credits with a heap of coins spilled round it; the heap is merged into one mesh.
GameObject* BagPlacement(World& w, Transform* holder, BurstCoinAnimation* burst) {
    GameObject* p = MakePlacement(w, holder, ChildCoinPosition::kBagName);
    GameObject* bag = w.CreateObject("CoinBag", p->transform());
    bag->layer = PickupLayer();
    AddPickupTrigger(bag, 0.35f, {0, 0.18f, 0});
    // This is the flag MakeTokenPickup sets from its `timed` argument; it is false because the bag
    // pays out credits and does not run for a time.
    bag->AddComponent<PowerupCollectable>()->isPowerUp = false;
    bag->AddComponent<MoveToPlayer>();
    // The spin goes on this child, so the sack and its heap turn while the bag's trigger and its
    // "Power" child stay still.
    GameObject* look = w.CreateObject("Look", bag->transform());
    Part(w, look->transform(), "Sack", Assets().bag, Assets().baked);
    look->AddComponent<PickupSpin>()->degreesPerSecond = 60.0f;
    // The heap is merged while it stands awake at the root, so every pooled bag shares the one mesh.
    GameObject* heap = w.CreateObject("Heap");
    static const Vector3 kHeap[] = {{0.2f, 0.02f, -0.1f},
                                    {-0.18f, 0.02f, -0.14f},
                                    {0.05f, 0.02f, -0.24f},
                                    {-0.24f, 0.02f, 0.08f},
                                    {0.22f, 0.02f, 0.14f}};
    int k = 0;
    for (Vector3 at : kHeap) {
        GameObject* c = Part(w, heap->transform(), "HeapCoin", Assets().coin, Assets().gold, at);
        // The coin mesh stands on its edge, so a pitch of 80 degrees lays it almost flat. The yaw
        // of 0, 37, 74, 111 and 148 degrees keeps the five from lying parallel.
        c->transform()->SetLocalRotation(Quaternion::Euler(80.0f, 37.0f * static_cast<float>(k++), 0.0f));
    }
    // The filter starts empty to take the merged mesh, and it and the renderer are in place before
    // coinsmerge is added.
    heap->AddComponent<MeshFilter>();
    heap->AddComponent<MeshRenderer>(Assets().gold);
    heap->AddComponent<coinsmerge>();
    // Only now may the heap go under the template, which sleeps with its holder; the merge needs
    // it awake. Passing false keeps its local placement, so it ends up round the foot of the sack.
    heap->transform()->SetParent(look->transform(), false);
    GameObject* power = w.CreateObject("Power", bag->transform());
    auto* credits = power->AddComponent<BagOfCredits>();
    credits->bonusAmount = kBagValue;
    credits->collectedSfxName = "CoinBag";
    // Points at the one burst over the hero, outside this template, and is null when
    // BuildCoinBurst was given no hero.
    credits->burst = burst;
    FinishPlacement(p);
    return p;
}

void FillPool(World& w, GameObject* tpl, Transform* pool, int count) {
    // A missing pool is not an error: no copies are made, and the template still exists for the
    // caller. A count of zero or less also makes none.
    if (!tpl || !pool) return;
    for (int i = 0; i < count; ++i) {
        GameObject* copy = w.Instantiate(tpl, pool, false);
        // Gives the copy the template's exact name, whatever Instantiate called it, because kinds
        // that share a pool are told apart by name.
        copy->name = tpl->name;
    }
}

// ---- the coin burst over the hero ----------------------------------------------------------------------

std::shared_ptr<AnimatorController> BurstController(int coins) {
    // The hold clip keeps each coin at scale zero, so nothing shows until the trigger "BURST"
    // moves the animator to the burst clip.
    auto hold = std::make_shared<AnimationClip>();
    hold->name = "New State";
    auto burst = std::make_shared<AnimationClip>();
    burst->name = "Coin Burst";
    burst->length = 1.1f;
    for (int i = 0; i < coins; ++i) {
        // Must match the child names that BuildCoinBurst gives its coins, and the same count must
        // be used there; a track whose path finds no object moves nothing.
        std::string path = "Coin" + std::to_string(i);
        // Spreads the coins evenly round a circle: with 8 coins, coin 0 flies to x 0.55, z 0, and
        // coin 2, a quarter turn on, to x 0, z 0.55. By the end of the clip they have drifted out
        // to 1.2 times that.
        float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(coins);
        float x = 0.55f * std::cos(a), z = 0.55f * std::sin(a);
        for (AnimProperty s : {AnimProperty::ScaleX, AnimProperty::ScaleY, AnimProperty::ScaleZ}) {
            hold->tracks.push_back({path, s, {{0.0f, 0.0f}}});
            // Each coin pops up to full size in 0.12 seconds, holds it until 0.8 and is back at
            // zero at 1.1, the clip's length, so it vanishes before the clip stops.
            burst->tracks.push_back({path, s, {{0.0f, 0.0f}, {0.12f, 1.0f}, {0.8f, 1.0f}, {1.1f, 0.0f}}});
        }
        burst->tracks.push_back({path, AnimProperty::PosX, {{0.0f, 0.0f}, {0.6f, x}, {1.1f, x * 1.2f}}});
        burst->tracks.push_back({path, AnimProperty::PosZ, {{0.0f, 0.0f}, {0.6f, z}, {1.1f, z * 1.2f}}});
        burst->tracks.push_back(
            {path, AnimProperty::PosY, {{0.0f, 0.3f}, {0.45f, 0.95f}, {0.8f, 0.7f}, {1.1f, 0.25f}}});
    }
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters = {{"BURST", AnimParamType::Trigger, 0.0f}};
    ctl->states = {{"New State", hold, 1.0f}, {"Coin Burst", burst, 1.0f}};
    // The single transition goes from state 0 to state 1, and none leads back. Resting on the
    // burst's last frame shows nothing, since the coins end there at scale zero.
    ctl->transitions = {{0, 1, {{"BURST", AnimCondition::Mode::If, 0}}, false, 1.0f}};
    return ctl;
}

BurstCoinAnimation* BuildCoinBurst(World& w, Transform* hero) {
    // Without a hero there is nothing to hang the burst on; the null goes on to the bags as their
    // burst.
    if (!hero) return nullptr;
    constexpr int kBurstCoins = 8;
    GameObject* holder = w.CreateObject("CoinBurst", hero);
    auto* burst = holder->AddComponent<BurstCoinAnimation>();
    burst->SetEnabled(false);  // a bag sets it off
    // The visuals sit on a child of their own, which is put to sleep at the end, while the holder
    // with the burst component stays awake and can be enabled when needed.
    GameObject* fx = w.CreateObject("CoinBurstFX", holder->transform());
    for (int i = 0; i < kBurstCoins; ++i) {
        std::string name = "Coin" + std::to_string(i);
        GameObject* c = Part(w, fx->transform(), name.c_str(), Assets().coin, Assets().gold);
        // Starts at zero scale, as in the hold clip, so no full-size coin shows before the
        // animator has written its first pose.
        c->transform()->SetLocalScale(Vector3::zero());
        c->AddComponent<PickupSpin>()->degreesPerSecond = 540.0f;
    }
    // Golden sparkles thrown up with the coins.
    GameObject* sparkles = w.CreateObject("Sparkles", fx->transform());
    sparkles->transform()->SetLocalPosition({0, 0.3f, 0});
    auto* ps = sparkles->AddComponent<ParticleSystem>();
    ps->main.looping = false;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = {0.5f, 0.9f};
    ps->main.startSpeed = {1.2f, 2.4f};
    ps->main.startSize = {0.04f, 0.08f};
    ps->main.startColor = H(0xffd84a);
    ps->main.gravityModifier = 0.35f;
    ps->main.maxParticles = 48;
    // With no steady rate, the sparkles come from the one burst below: 32 particles at time 0,
    // which fits under the cap of 48.
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, 32, 1, 0.01f}};
    ps->shape.shapeType = ParticleSystemShapeType::Hemisphere;
    ps->shape.radius = 0.12f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0.0f;
    auto* anim = fx->AddComponent<Animator>();
    anim->controller = BurstController(kBurstCoins);
    fx->SetActive(false);
    burst->coinBurstAnim = anim;
    return burst;
}

// ---- powerups and the ally -------------------------------------------------------------------------------

/// A hovering, turning token over a glowing halo; the powerup goes on the child "Power".
GameObject* MakeTokenPickup(World& w, Transform* holder, const char* name, const MeshHandle& token,
                            const MaterialHandle& halo, const MaterialHandle& beam, bool timed,
                            const MeshHandle* icon = nullptr) {
    // The root holds the trigger and the movement to the player, with the halo and beam resting at
    // road level. Only the token child swings and bobs, so the light stays put beneath it.
    GameObject* p = w.CreateObject(name, holder);
    p->layer = PickupLayer();
    AddPickupTrigger(p, 0.4f, {0, 0.3f, 0});
    p->AddComponent<PowerupCollectable>()->isPowerUp = timed;
    p->AddComponent<MoveToPlayer>();
    Part(w, p->transform(), "Halo", Assets().halo, halo, {0, 0.01f, 0});
    Part(w, p->transform(), "Beam", Assets().beam, beam, {0, 0.01f, 0});
    GameObject* t = Part(w, p->transform(), "Token", token, Assets().glow, {0, 0.42f, 0});
    // The icon hangs under the token so that it moves with it. A null icon means that the token
    // mesh is shown as it is, as with traffic clear, whose fist is part of the mesh.
    if (icon) Part(w, t->transform(), "Icon", *icon, Assets().glow);
    auto* spin = t->AddComponent<PickupSpin>();
    spin->swingDegrees = 35.0f;
    spin->bobHeight = 0.05f;
    // Left empty on purpose: the caller finds it by this name and adds the component with the
    // effect, before any copies are made.
    w.CreateObject("Power", p->transform());
    return p;
}

// Tiko rides this far to the hero's right, above the road and a little behind him.
constexpr float kTikoSide = 0.42f;
constexpr float kTikoHeight = 0.22f;
constexpr float kTikoBehind = 0.05f;
// His model's size while he rides: a little smaller than the hero.
constexpr float kTikoSize = 0.8f;
// Reach of his magnet around him.
constexpr float kMagnetRadius = 1.6f;

// He stands this far ahead of his spot, so he fills the verge, not the hero's view.
constexpr float kVorkanAhead = 6.0f;

std::shared_ptr<AnimatorController> VorkanController() {
    // He stands beside the road, off the hero's line of sight: in from the right verge, out the same way.
    auto away = std::make_shared<AnimationClip>();
    away->name = "New State";
    // Parks him 3 below the road and 4.5 to the side. These are the same values MakeVorkan gives
    // the body, so he does not jump when the animator starts.
    away->tracks = {{"Body", AnimProperty::PosY, {{0.0f, -3.0f}}},
                    {"Body", AnimProperty::PosX, {{0.0f, 4.5f}}}};
    auto come = std::make_shared<AnimationClip>();
    come->name = "Come";
    come->length = 0.9f;
    // He rises past the road to 0.25 at 0.6 seconds and settles at 0 while sliding in from x 4.5
    // to 2.9. The stay clip begins at that height and x, and the leave clip does too; change them
    // together or he will jump between states.
    come->tracks = {{"Body", AnimProperty::PosY, {{0.0f, -3.0f}, {0.6f, 0.25f}, {0.9f, 0.0f}}},
                    {"Body", AnimProperty::PosX, {{0.0f, 4.5f}, {0.9f, 2.9f}}},
                    {"Body", AnimProperty::PosZ, {{0.0f, kVorkanAhead}}}};
    auto stay = std::make_shared<AnimationClip>();
    stay->name = "Stay";
    stay->length = 1.2f;
    stay->loop = true;
    // The first and last keys of each moving track are equal, so the loop has no visible seam.
    stay->tracks = {{"Body", AnimProperty::PosY, {{0.0f, 0.0f}, {0.6f, 0.12f}, {1.2f, 0.0f}}},
                    {"Body", AnimProperty::PosX, {{0.0f, 2.9f}}},
                    {"Body", AnimProperty::PosZ, {{0.0f, kVorkanAhead}}},
                    {"Body", AnimProperty::RotZ, {{0.0f, -3.0f}, {0.6f, 3.0f}, {1.2f, -3.0f}}}};
    auto leave = std::make_shared<AnimationClip>();
    leave->name = "Leave";
    leave->length = 1.2f;
    leave->tracks = {{"Body", AnimProperty::PosY, {{0.0f, 0.0f}, {0.3f, 0.3f}, {1.2f, -3.0f}}},
                     {"Body", AnimProperty::PosX, {{0.0f, 2.9f}, {1.2f, 5.0f}}},
                     {"Body", AnimProperty::PosZ, {{0.0f, kVorkanAhead}}}};
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters = {{"COME", AnimParamType::Bool, 0.0f}};
    ctl->states = {
        {"New State", away, 1.0f}, {"Come", come, 1.0f}, {"Stay", stay, 1.0f}, {"Leave", leave, 1.0f}};
    // The numbers are indexes into the states above: 0 away, 1 come, 2 stay, 3 leave. Setting
    // "COME" brings him in, and the step from come to stay has no condition and waits for the
    // clip's end. Clearing it sends him off from either state, and setting it again while he
    // leaves brings him back. Nothing returns to state 0; the leave clip ends below the road, out
    // of sight.
    ctl->transitions = {{0, 1, {{"COME", AnimCondition::Mode::If, 0}}, false, 1.0f},
                        {1, 2, {}, true, 1.0f},
                        {1, 3, {{"COME", AnimCondition::Mode::IfNot, 0}}, false, 1.0f},
                        {2, 3, {{"COME", AnimCondition::Mode::IfNot, 0}}, false, 1.0f},
                        {3, 1, {{"COME", AnimCondition::Mode::If, 0}}, false, 1.0f}};
    return ctl;
}

GameObject* MakeVorkan(World& w, Transform* holder) {
    GameObject* v = w.CreateObject("Vorkan", holder);
    // The clips address this child as "Body", so the root is free to be placed while the animation
    // moves the body relative to it. No clip writes the scale, so the 1.1 set below stays in
    // force.
    GameObject* body =
        Part(w, v->transform(), "Body", Assets().vorkan, Assets().baked, {4.5f, -3.0f, kVorkanAhead});
    body->transform()->SetLocalScale({1.1f, 1.1f, 1.1f});
    auto* anim = v->AddComponent<Animator>();
    anim->controller = VorkanController();
    auto* vc = v->AddComponent<VorkanControl>();
    vc->anim = anim;
    return v;
}

std::shared_ptr<AnimatorController> TikoController() {
    // His follow point rides beside the hero, a little behind and above the road; the model under it pops
    // out of nothing, bobs on his cloud, and shrinks away upward when he leaves.
    const char* grp = "TikoAnimGRP";
    // Position is animated on the group and scale on the model beneath it, so shrinking him does
    // not disturb the group that gives his riding spot. Both paths are relative to the animator's
    // object and must match the names in the built model.
    const char* model = "TikoAnimGRP/Tiko";
    // Puts the same keys on all three axes, so he grows and shrinks evenly.
    auto scale = [&](std::vector<AnimKey> keys) {
        return std::vector<AnimTrack>{{model, AnimProperty::ScaleX, keys},
                                      {model, AnimProperty::ScaleY, keys},
                                      {model, AnimProperty::ScaleZ, keys}};
    };
    auto add = [](AnimationClip& c, std::vector<AnimTrack> t) {
        c.tracks.insert(c.tracks.end(), t.begin(), t.end());
    };
    auto away = std::make_shared<AnimationClip>();
    away->name = "New State";
    add(*away, scale({{0.0f, 0.0f}}));
    add(*away, {{grp, AnimProperty::PosX, {{0.0f, 0.0f}}}, {grp, AnimProperty::PosY, {{0.0f, 0.05f}}}});
    auto come = std::make_shared<AnimationClip>();
    come->name = "TikoCome";
    come->length = 0.6f;
    // Overshoots for a pop: 1.25 times 0.8 makes him full size, 1.0, at 0.35 seconds before he
    // settles at 0.8. The end values of this clip are the start values of the ride clip, so the
    // change of state does not show.
    add(*come, scale({{0.0f, 0.0f}, {0.35f, 1.25f * kTikoSize}, {0.6f, kTikoSize}}));
    add(*come, {{grp, AnimProperty::PosX, {{0.0f, 0.0f}, {0.6f, kTikoSide}}},
                {grp, AnimProperty::PosY, {{0.0f, 0.05f}, {0.3f, 0.42f}, {0.6f, kTikoHeight}}},
                {grp, AnimProperty::PosZ, {{0.0f, 0.0f}, {0.6f, kTikoBehind}}},
                {model, AnimProperty::RotY, {{0.0f, 180.0f}, {0.6f, 0.0f}}}});
    auto ride = std::make_shared<AnimationClip>();
    ride->name = "TikoRide";
    ride->length = 1.4f;
    ride->loop = true;
    add(*ride, scale({{0.0f, kTikoSize}}));
    // Each moving track ends on the value it started with, so the 1.4 second loop closes smoothly;
    // the sideways sway peaks halfway while the height rises and dips round kTikoHeight.
    add(*ride, {{grp, AnimProperty::PosX, {{0.0f, kTikoSide}, {0.7f, kTikoSide + 0.04f}, {1.4f, kTikoSide}}},
                {grp,
                 AnimProperty::PosY,
                 {{0.0f, kTikoHeight},
                  {0.35f, kTikoHeight + 0.05f},
                  {0.7f, kTikoHeight},
                  {1.05f, kTikoHeight - 0.03f},
                  {1.4f, kTikoHeight}}},
                {grp, AnimProperty::PosZ, {{0.0f, kTikoBehind}}},
                {model, AnimProperty::RotZ, {{0.0f, -6.0f}, {0.7f, 6.0f}, {1.4f, -6.0f}}},
                {model, AnimProperty::RotY, {{0.0f, 0.0f}}}});
    auto leave = std::make_shared<AnimationClip>();
    leave->name = "TikoLeave";
    leave->length = 1.2f;
    add(*leave, scale({{0.0f, kTikoSize}, {0.3f, 1.15f * kTikoSize}, {1.2f, 0.0f}}));
    // The turn of 540 degrees ends with him facing the other way, which goes unseen because his
    // scale is zero by then. It also equals the 180 degrees at which the come clip starts.
    add(*leave, {{grp, AnimProperty::PosX, {{0.0f, kTikoSide}, {1.2f, kTikoSide + 0.6f}}},
                 {grp, AnimProperty::PosY, {{0.0f, kTikoHeight}, {1.2f, 1.4f}}},
                 {grp, AnimProperty::PosZ, {{0.0f, kTikoBehind}, {1.2f, 1.0f}}},
                 {model, AnimProperty::RotY, {{0.0f, 0.0f}, {1.2f, 540.0f}}}});
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters = {{"TIKO_COME", AnimParamType::Bool, 0.0f}};
    ctl->states = {{"New State", away, 1.0f},
                   {"TikoCome", come, 1.0f},
                   {"TikoRide", ride, 1.0f},
                   {"TikoLeave", leave, 1.0f}};
    // Follows the same scheme as Vorkan's: the bool brings him in, come runs on to ride at its
    // end, clearing the bool leads to leave, and setting it again leads back to come.
    ctl->transitions = {{0, 1, {{"TIKO_COME", AnimCondition::Mode::If, 0}}, false, 1.0f},
                        {1, 2, {}, true, 1.0f},
                        {1, 3, {{"TIKO_COME", AnimCondition::Mode::IfNot, 0}}, false, 1.0f},
                        {2, 3, {{"TIKO_COME", AnimCondition::Mode::IfNot, 0}}, false, 1.0f},
                        {3, 1, {{"TIKO_COME", AnimCondition::Mode::If, 0}}, false, 1.0f}};
    return ctl;
}

GameObject* MakeTiko(World& w, Transform* holder) {
    GameObject* t = w.CreateObject("Tiko", holder);
    GameObject* grp = look::BuildTikoModel(t->transform());
    // Hides the model until the animator takes over, as in the away clip. The built model must
    // have a child named "Tiko", since the result of Find is used without a check. The animator
    // goes on the parent because the clip paths begin at the group.
    grp->transform()->Find("Tiko")->SetLocalScale(Vector3::zero());
    auto* anim = t->AddComponent<Animator>();
    anim->controller = TikoController();
    return t;
}

/// The speed pickups start tweens in the middle of a run: the scheduler and enough float tweens for them
/// are made now, so that taking one allocates nothing. Tweens taken out return to the scheduler's pool.
void WarmSpeedTweens() {
    constexpr int kTweens = 12;
    // All 12 tweens are held until the last is made. Removing each one at once would let the next
    // call take the same one back, and the pool would end up with a single tween.
    std::vector<SimpleTween::TweenRef> warm;
    warm.reserve(kTweens);
    float sink = 0.0f;
    for (int i = 0; i < kTweens; ++i)
        warm.push_back(SimpleTween::SimpleTweener::AddTween([] { return 0.0f; },
                                                            [&sink](float v) { sink = v; }, 1.0f, 1.0f));
    // The setters hold a reference to the local `sink`, so each tween must be removed before this
    // function returns.
    for (const SimpleTween::TweenRef& t : warm)
        SimpleTween::SimpleTweener::RemoveTween(t);
}

Transform* PoolNamed(World& w, const char* name) {
    // Gives null both when no object carries the tag and when it has no child of that name;
    // callers pass the result straight to FillPool, which then does nothing.
    GameObject* root = w.FindWithTag("SceneObstacles");
    return root ? root->transform()->Find(name) : nullptr;
}

}  // namespace

PickupContent BuildPickups(World& w, Transform* hero, const PickupPoolSizes& sizes) {
    PickupContent out;
    GameObject* holder = w.CreateObject("PickupTemplates");
    holder->SetActive(false);  // templates never wake; only their pooled copies go on the road
    Transform* h = holder->transform();
    out.templates = holder;

    // Made before the placements because the bag template stores the pointer; a null hero is
    // allowed and leaves it null.
    BurstCoinAnimation* burst = BuildCoinBurst(w, hero);

    FillPool(w, StraightPlacement(w, h), PoolNamed(w, "CoinStraight"), sizes.coinStraight);
    FillPool(w, CurvePlacement(w, h), PoolNamed(w, "CoinCurve"), sizes.coinCurve);
    FillPool(w, ZigZagPlacement(w, h), PoolNamed(w, "CoinZigZag"), sizes.coinZigZag);
    FillPool(w, BagPlacement(w, h, burst), PoolNamed(w, "CoinBag"), sizes.coinBag);
    // Collected coins wait here until their rows are reset: room for every coin the road can hold.
    if (Transform* parked = PoolNamed(w, "LeftCoins"))
        parked->ReserveChildren(static_cast<size_t>(sizes.coinStraight * kStraightCoins +
                                                    sizes.coinCurve * kCurveCoins +
                                                    sizes.coinZigZag * kZigZagCoins + sizes.coinBag));

    // One pool serves Vorkan, Tiko and the four powerup tokens.
    Transform* powerups = PoolNamed(w, "Powerups");
    GameObject* vorkan = MakeVorkan(w, h);
    out.vorkanTemplate = vorkan;
    FillPool(w, vorkan, powerups, 1);

    GameObject* traffic = MakeTokenPickup(w, h, "TrafficClear", Assets().trafficToken, Assets().orangeGlow,
                                          Assets().orangeBeam, true);
    auto* tc = traffic->transform()->Find("Power")->gameObject()->AddComponent<TrafficClear>();
    tc->infoText = "TRAFFIC CLEAR";
    tc->collectedSfxName = "PowerUp";
    // This is the template, not the pooled copy made above, and the reason Vorkan is built before
    // this powerup. The magnet control below is given Tiko's template in the same way.
    tc->vorkan = vorkan;
    out.trafficClearTemplate = traffic;
    FillPool(w, traffic, powerups, sizes.trafficClear);
    // This list goes to the spawner and holds the four token kinds only. Vorkan and Tiko stay out
    // of it, as they are helpers that a powerup calls in and not things to pick up.
    out.powerupTemplates.emplace_back(traffic);

    GameObject* speed = MakeTokenPickup(w, h, "SpeedBoost", Assets().speedToken, Assets().red.halo,
                                        Assets().red.beam, true, &Assets().speedIcon);
    auto* sb = speed->transform()->Find("Power")->gameObject()->AddComponent<SpeedBoost>();
    sb->infoText = "SPEED BOOST";
    // Without a hero the list stays empty. The true asks for inactive children as well, so a
    // thruster that is switched off at this moment is still found.
    if (hero) {
        std::vector<ThrusterControl*> thrusters;
        hero->gameObject()->GetComponentsInChildren(thrusters, true);
        sb->thrusters.assign(thrusters.begin(), thrusters.end());
    }
    sb->collectedSfxName = "PowerUp";
    out.speedBoostTemplate = speed;
    FillPool(w, speed, powerups, sizes.speedBoost);
    out.powerupTemplates.emplace_back(speed);

    GameObject* slow = MakeTokenPickup(w, h, "SlowMotion", Assets().slowToken, Assets().blue.halo,
                                       Assets().blue.beam, true, &Assets().slowIcon);
    auto* sm = slow->transform()->Find("Power")->gameObject()->AddComponent<SlowMotion>();
    sm->infoText = "SLOW MOTION";
    sm->collectedSfxName = "PowerUp";
    // Done on the template ahead of FillPool, like the rest of its set-up, so that the copies are
    // taken from a prepared object.
    sm->PrepareBanner();
    out.slowMotionTemplate = slow;
    FillPool(w, slow, powerups, sizes.slowMotion);
    out.powerupTemplates.emplace_back(slow);

    GameObject* tiko = MakeTiko(w, h);
    out.tikoTemplate = tiko;
    FillPool(w, tiko, powerups, sizes.tiko);
    GameObject* magnet = MakeTokenPickup(w, h, "Magnet", Assets().magnetToken, Assets().purple.halo,
                                         Assets().purple.beam, true, &Assets().magnetIcon);
    auto* mz = magnet->transform()->Find("Power")->gameObject()->AddComponent<Magnetize>();
    mz->infoText = "TIKO MAGNET";
    mz->collectedSfxName = "PowerUp";
    out.magnetTemplate = magnet;
    FillPool(w, magnet, powerups, sizes.magnet);
    out.powerupTemplates.emplace_back(magnet);

    // The control and its volume are single live objects at the root, outside the sleeping
    // template holder. They are kept apart so that the volume can sleep until it is wanted while
    // the control stays awake.
    GameObject* control = w.CreateObject("MagnetControl");
    GameObject* volume = w.CreateObject("TikoMagnet");
    AddMagnetVolume(volume, kMagnetRadius);
    volume->AddComponent<TikoMagnetVolume>();
    volume->SetActive(false);
    auto* mc = control->AddComponent<MagnetControl>();
    mc->tiko = tiko;
    mc->tikoCollider = volume;
    WarmSpeedTweens();
    return out;
}

GameObject* MakePowerTokenPickup(World& w, Transform* holder, const char* name,
                                 const std::shared_ptr<Mesh>& token, Color glow) {
    // Makes a new pair of glow materials on each call, so build one template per kind and copy
    // that. The token is made without an icon part and as not timed, and its "Power" child is
    // still empty for the caller to fill.
    KindGlow g = MakeGlow(name, glow);
    return MakeTokenPickup(w, holder, name, token, g.halo, g.beam, false);
}

void SetUpPowerupSpawner(PowerupSpawner& spawner, const PickupContent& pickups) {
    // Replaces whatever the spawner had; call it after BuildPickups, since before that the list is
    // empty.
    spawner.powerupTemplates = pickups.powerupTemplates;
}

CoinSection* AddCoinRow(Transform* pattern, std::string_view kind, Vector3 localPosition) {
    // A null pattern puts the row at the root of the current world, so a world must be current in
    // that case.
    World* w = pattern ? pattern->gameObject()->world() : World::current();
    GameObject* row = w->CreateObject("CoinRow", pattern);
    row->transform()->SetLocalPosition(localPosition);
    auto* cs = row->AddComponent<CoinSection>();
    // Any other kind, a misspelled one included, falls through and keeps CoinSection's default
    // settings.
    if (kind == "curve") {
        cs->willCurve = true;
    } else if (kind == "zigzag") {
        cs->coinCount = 3;
    } else if (kind == "bag") {
        cs->coinCount = 2;
    }
    return cs;
}

PowerupSpawnPoint* AddPowerupSpawnPoint(Transform* parent, Vector3 localPosition) {
    // As with coin rows, a null parent means the root of the current world.
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* p = w->CreateObject("PowerupSpawnPoint", parent);
    p->transform()->SetLocalPosition(localPosition);
    p->transform()->ReserveChildren(2);  // the pickup placed here during a run costs no allocation
    return p->AddComponent<PowerupSpawnPoint>();
}

void AddPowerupSpawnPoints(Transform* block) {
    // One point for each lane, 3 along z from the block's origin. The outer two share the x of
    // -0.9 and 0.9 at which the coin curve starts and ends.
    for (float x : {-0.9f, 0.0f, 0.9f})
        AddPowerupSpawnPoint(block, {x, 0.0f, 3.0f});
}

}  // namespace bexo::content
