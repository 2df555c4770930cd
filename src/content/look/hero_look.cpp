// The hero on his board, the camera rig and the atmosphere of each theme.
#include "content/look/boost_look.h"
#include "content/look/look.h"
#include "content/look/look_assets.h"
#include "engine/scene/world.h"

namespace bexo::look {

using detail::AddPart;

// The six mesh parts sit at zero because their meshes are modelled in one shared space, from the
// board near y 0.06 up to the helmet near 0.36, so they fit together without offsets. With a null
// parent the hero is created in the current world.
GameObject* BuildHero(Transform* parent) {
    const detail::Assets& a = detail::GetAssets();
    World* w = parent ? parent->gameObject()->world() : World::current();
    GameObject* hero = w->CreateObject("HeroLook", parent);
    Transform* t = hero->transform();
    AddPart(t, "Board", a.heroBoard, a.heroBaked, Vector3::zero());
    AddPart(t, "BoardGlow", a.heroBoardGlow, a.heroGlow, Vector3::zero());
    AddPart(t, "Body", a.heroBody, a.heroBaked, Vector3::zero());
    AddPart(t, "Head", a.heroSkin, a.heroBaked, Vector3::zero());
    AddPart(t, "Helmet", a.heroHelmet, a.heroBaked, Vector3::zero());
    AddPart(t, "Scarf", a.heroScarf, a.heroBaked, Vector3::zero());
    AddBoardThrusters(t);
    return hero;
}

GameObject* BuildHeroShadow(Transform* parent) {
    const detail::Assets& a = detail::GetAssets();
    // The lift of 0.006 keeps the disc off the road surface at y 0 and under the lane marks at
    // 0.012, so no two of them share a plane. The disc has radius 1, so the scale gives half
    // sizes: 0.26 wide and 0.42 long.
    return AddPart(parent, "HeroShadow", a.heroShadow, a.shadow, {0, 0.006f, 0}, {0.13f, 1.0f, 0.21f});
}

GameObject* BuildCameraRig() {
    World* w = World::current();
    GameObject* rig = w->CreateObject("GvrMainX");
    GameObject* head = w->CreateObject("Head", rig->transform());
    GameObject* cam = w->CreateObject("Main Camera", head->transform());
    cam->tag = "MainCamera";
    cam->transform()->SetLocalPosition(kCameraPlayPosition);
    cam->transform()->SetLocalRotation(Quaternion::Euler(kCameraPlayPitch, 0, 0));
    auto* c = cam->AddComponent<Camera>();
    c->fieldOfView = 60.0f;
    // The hero stands a metre away; a near plane much closer would waste depth precision on nothing.
    c->nearClipPlane = 0.15f;
    c->farClipPlane = 400.0f;
    // City's fog is a starting colour. ApplyAtmosphere replaces it with its theme's fog, but a
    // camera built after that call keeps City's colour until the next one.
    c->backgroundColor = detail::ColorsOf(Theme::City).fog;
    cam->AddComponent<Vignette>();
    return cam;
}

GameObject* BuildAtmosphere(Theme theme) {
    World* w = World::current();
    GameObject* atmo = w->CreateObject("Atmosphere");
    auto* rs = atmo->AddComponent<RenderSettings>();
    // A sky of its own, so that changing its colours never touches another world's.
    rs->skybox = std::make_shared<Material>("Sky");
    // ApplyAtmosphere sets the fog distances but not the mode, so the mode is chosen here.
    rs->fogMode = FogMode::Linear;
    atmo->AddComponent<WorldBend>();
    GameObject* sun = w->CreateObject("Sun", atmo->transform());
    sun->AddComponent<Light>();
    // Comes last because it looks up the RenderSettings and the Light made above, and skips either
    // one if it is absent.
    ApplyAtmosphere(atmo, theme);
    return atmo;
}

void ApplyAtmosphere(GameObject* atmosphere, Theme theme) {
    if (!atmosphere) return;
    const detail::ThemeColors& c = detail::ColorsOf(theme);
    if (auto* rs = atmosphere->GetComponent<RenderSettings>()) {
        rs->fog = true;
        rs->fogColor = c.fog;
        rs->fogStartDistance = c.fogStart;
        rs->fogEndDistance = c.fogEnd;
        rs->ambientLight = c.ambient;
        if (!rs->skybox) rs->skybox = std::make_shared<Material>("Sky");
        rs->skybox->SetColor(ShaderId::SkyTop, c.skyTop);
        rs->skybox->SetColor(ShaderId::SkyHorizon, c.skyHorizon);
        rs->skybox->SetColor(ShaderId::SkyBottom, c.skyBottom);
    }
    if (Light* sun = atmosphere->GetComponentInChildren<Light>(true)) {
        sun->color = c.sun;
        sun->intensity = c.sunIntensity;
        sun->transform()->SetLocalRotation(Quaternion::Euler(c.sunEuler));
    }
    // The background follows the fog colour. Without a main camera this step is skipped.
    if (Camera* cam = Camera::main()) cam->backgroundColor = c.fog;
}

}  // namespace bexo::look
