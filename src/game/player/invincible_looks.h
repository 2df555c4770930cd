// The shield look of the protected hero: every renderer of the hero, his helmet and his hat takes a
// flickering see-through material while he cannot be hurt, and gets its own material back after.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class Material;
class MeshRenderer;

class InvincibleLooks : public Component, public SceneSingleton<InvincibleLooks> {
public:
    struct MaterialData {
        Ref<MeshRenderer> renderer;
        std::shared_ptr<Material> initialMaterial;
    };
    std::vector<Ref<MeshRenderer>> renderers;
    std::vector<MaterialData> materialData;
    /// The shield: a material whose "_Alpha" flickers while it is shown.
    std::shared_ptr<Material> invincibleMaterial;
    RoutineHandle animEnum;

    /// How long after it is asked for the look shows.
    static constexpr float kShowDelay = 2.0f;
    /// Angular speed of the flicker: "_Alpha" = sin(time × kFlickerRate).
    static constexpr float kFlickerRate = 20.0f;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Starts the shield look; it shows kShowDelay seconds later.
    static void SetInvincibleMaterial();
    /// Ends it at once (a look still waiting to show is called off too) and restores every material.
    static void SetNormalMaterial();
    /// Gathers the renderers again: the helmet's and the hat's, then every one below this object. Call it
    /// after the hero's model or accessories change.
    void Collect();
    /// The shield is on the renderers now.
    bool IsShowing() const { return showing_; }

private:
    void StartLook();
    void EndLook();
    void ShowShield();
    Routine ShowLater();
    Routine Flicker();
    void Add(MeshRenderer* r);
    RoutineHandle delay_;
    bool showing_ = false;
};

}  // namespace bexo
