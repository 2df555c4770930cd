// The drawn half of the hero's effects: the helmet boost's model and the shield look.
#include <memory>

#include "content/hero_effects.h"
#include "content/look/look_assets.h"
#include "engine/render/components.h"
#include "game/player/invincible_looks.h"
#include "game/player/player_control.h"

namespace bexo::content::detail {

namespace {

MeshHandle HelmetMesh() {
    MeshBuilder b;
    // A gold shell over the hero's red cap, a dark visor and a bright crest: it reads as armour.
    b.SetColor(Color::Hex(0xffc93c)).Sphere({0.0f, 0.322f, -0.01f}, 0.058f, 5, 10);
    b.SetColor(Color::Hex(0x1c2330)).Box({0.0f, 0.304f, 0.045f}, {0.082f, 0.026f, 0.018f});
    b.SetColor(Color::Hex(0xfff4c2)).Box({0.0f, 0.378f, -0.012f}, {0.016f, 0.016f, 0.1f});
    return b.Build("BoostHelmet");
}

}  // namespace

GameObject* BuildBoostHelmet(Transform* body) {
    if (!body) return nullptr;
    static const MeshHandle mesh = HelmetMesh();
    GameObject* helmet = body->gameObject()->world()->CreateObject("BoostHelmet", body);
    helmet->AddComponent<MeshFilter>(mesh);
    helmet->AddComponent<MeshRenderer>(look::detail::GetAssets().heroBaked);
    helmet->SetActive(false);
    return helmet;
}

void AddShieldLook(PlayerControl* hero) {
    if (!hero) return;
    // One per hero: its "_Alpha" is animated, and a world of its own must not flicker another's.
    auto shield = std::make_shared<Material>("Shield");
    shield->renderMode = RenderMode::Transparent;
    shield->SetColor(Color(0.55f, 0.95f, 1.0f, 0.85f));
    shield->SetColor(ShaderId::EmissionColor, Color(0.12f, 0.45f, 0.65f));
    shield->SetFloat(ShaderId::Alpha, 1.0f);
    auto* looks = hero->gameObject()->AddComponent<InvincibleLooks>();
    looks->invincibleMaterial = std::move(shield);
}

}  // namespace bexo::content::detail
