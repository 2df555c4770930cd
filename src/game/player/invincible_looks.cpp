/*
 * Swaps the hero's renderers to one shared shield material and back. Collect records each renderer
 * with the material it wears, and those records are what EndLook restores. A request waits in
 * ShowLater, then ShowShield makes the swap and starts Flicker.
 */
#include "game/player/invincible_looks.h"

#include <cmath>

#include "engine/render/components.h"
#include "game/player/player_control.h"

namespace bexo {

void InvincibleLooks::Awake() {
    Claim(this);
    Collect();
}

void InvincibleLooks::OnDestroy() {
    Release(this);
}

void InvincibleLooks::OnDisable() {
    // Its routines stop with the object; the hero must not be left wearing a frozen shield.
    if (showing_) EndLook();
}

void InvincibleLooks::Add(MeshRenderer* r) {
    if (!r) return;
    // A helmet or hat below this object turns up in two searches, but gets one record.
    for (const Ref<MeshRenderer>& known : renderers)
        if (known.get() == r) return;
    renderers.emplace_back(r);
    materialData.push_back({r, r->material});
}

void InvincibleLooks::Collect() {
    const bool wasShowing = showing_;
    // The own materials go back on before the records are rebuilt. Otherwise Add would record the
    // shield as a renderer's own material and EndLook could never remove it.
    if (wasShowing) {
        for (MaterialData& d : materialData)
            if (MeshRenderer* r = d.renderer.get()) r->material = d.initialMaterial;
    }
    renderers.clear();
    materialData.clear();
    std::vector<MeshRenderer*> found;
    if (PlayerControl* p = PlayerControl::instance) {
        if (GameObject* h = p->helmet.get()) h->GetComponentsInChildren<MeshRenderer>(found, true);
        if (GameObject* h = p->hat.get()) h->GetComponentsInChildren<MeshRenderer>(found, true);
    }
    gameObject()->GetComponentsInChildren<MeshRenderer>(found, true);
    renderers.reserve(found.size());
    materialData.reserve(found.size());
    for (MeshRenderer* r : found)
        Add(r);
    if (wasShowing) ShowShield();
}

void InvincibleLooks::SetInvincibleMaterial() {
    if (instance) instance->StartLook();
}

void InvincibleLooks::SetNormalMaterial() {
    if (instance) instance->EndLook();
}

void InvincibleLooks::StartLook() {
    if (!isActiveAndEnabled()) return;
    // A repeated request restarts the wait: asked at 0 s and again at 1 s, the shield shows at 3
    // s.
    StopCoroutine(delay_);
    delay_ = StartCoroutine(ShowLater());
}

Routine InvincibleLooks::ShowLater() {
    co_await WaitForSeconds(kShowDelay);
    delay_ = {};
    ShowShield();
}

void InvincibleLooks::ShowShield() {
    // Flicker uses the material unchecked, so it must not start without one.
    if (!invincibleMaterial) return;
    for (MaterialData& d : materialData)
        if (MeshRenderer* r = d.renderer.get()) r->material = invincibleMaterial;
    showing_ = true;
    StopCoroutine(animEnum);
    animEnum = StartCoroutine(Flicker());
}

Routine InvincibleLooks::Flicker() {
    for (;;) {
        // One write per frame moves all shielded renderers in step, with a cycle of 2π / 20, about
        // 0.31 s. The phase is computed in double so that it stays smooth as the clock grows.
        invincibleMaterial->SetFloat(ShaderId::Alpha,
                                     static_cast<float>(std::sin(Time::timeAsDouble() * kFlickerRate)));
        co_await NextFrame();
    }
}

void InvincibleLooks::EndLook() {
    StopCoroutine(delay_);
    StopCoroutine(animEnum);
    for (MaterialData& d : materialData)
        if (MeshRenderer* r = d.renderer.get()) r->material = d.initialMaterial;
    // The flicker can stop at any value, and the material keeps it, so alpha is set back to 1.
    if (invincibleMaterial) invincibleMaterial->SetFloat(ShaderId::Alpha, 1.0f);
    showing_ = false;
}

}  // namespace bexo
