// The car's renderers and the materials they wear, kept apart from the car's physics: the render and the
// physics headers each have their own bounds type.
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "game/enemies/enemy_car_engine.h"

namespace bexo {

void EnemyCarEngine::CollectRenderers() {
    std::vector<MeshRenderer*> found;
    gameObject()->GetComponentsInChildren(found, true);
    rens.clear();
    for (MeshRenderer* r : found) {
        const std::string& n = r->gameObject()->name;
        if (n == "CrashParticles" || n == "ShockWaveFx" || n == "ShockWaveSmoke") continue;
        rens.push_back({r, r->material});
    }
}

void EnemyCarEngine::WearWreckLook(bool wreck) {
    for (Look& l : rens)
        if (MeshRenderer* r = l.renderer.get()) r->material = wreck ? crashMaterial : l.original;
}

bool EnemyCarEngine::LooksWrecked() const {
    if (!crashMaterial || rens.empty()) return false;
    for (const Look& l : rens)
        if (const MeshRenderer* r = l.renderer.get(); r && r->material != crashMaterial) return false;
    return true;
}

}  // namespace bexo
