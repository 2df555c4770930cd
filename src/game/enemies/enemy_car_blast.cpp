#include "game/enemies/enemy_car_blast.h"

#include <algorithm>

namespace bexo {

namespace {
void Scale(Transform* t, float s) {
    // Never quite zero: a part shrunk to nothing is simply not seen.
    const float k = std::max(s, 1e-3f);
    t->SetLocalScale({k, k, k});
}
}  // namespace

void BlastLook::OnEnable() {
    age_ = 0.0f;
    Apply();
}

void BlastLook::Update() {
    if (age_ > kLife) return;
    age_ += Time::deltaTime();
    Apply();
}

void BlastLook::Apply() {
    const float t = age_;
    if (Transform* f = fireball.get()) {
        // Swells in a tenth of a second, then burns down.
        const float s =
            t < 0.1f ? Mathf::Lerp(0.3f, 1.0f, t / 0.1f) : Mathf::Lerp(1.0f, 0.0f, (t - 0.1f) / 0.45f);
        Scale(f, s);
    }
    if (Transform* m = smoke.get()) {
        const float u = Mathf::Clamp01((t - 0.1f) / (kLife - 0.1f));
        const float s = t < 0.1f ? 0.0f : Mathf::Lerp(0.4f, 1.3f, std::min(1.0f, u * 2.0f)) * (1.0f - u * u);
        Scale(m, s);
        m->SetLocalPosition({0.0f, 0.3f + 0.8f * u, 0.0f});
    }
    for (const Chunk& c : debris)
        if (Transform* p = c.part.get()) {
            const float ft = std::min(t, 1.0f);
            Vector3 at = c.velocity * ft;
            at.y = std::max(0.0f, at.y - 4.9f * ft * ft);  // down to the road, and no further
            p->SetLocalPosition(at);
            Scale(p, t < 1.0f ? 1.0f - t * 0.6f : 0.0f);
        }
}

}  // namespace bexo
