/*
 * Bakes the child meshes of a group into the group's own filter and switches the children off, on
 * waking or earlier on request.
 */
#include "game/track/coins_merge.h"

#include <vector>

#include "engine/render/components.h"
#include "engine/render/mesh.h"

namespace bexo {

void coinsmerge::Awake() {
    if (!merged_) Merge();
}

void coinsmerge::Merge(bool includeInactive) {
    mergedCount = 0;
    Transform* t = transform();
    MeshFilter* own = GetComponent<MeshFilter>();
    Vector3 position = t->position();
    Quaternion rotation = t->rotation();
    // At the origin and unrotated, the child matrices hold no group position or rotation.
    // Otherwise a child 2 units along from a group at x = 50 would be baked at 52 and drawn at
    // 102.
    t->SetPosition(Vector3::zero());
    t->SetRotation(Quaternion::identity());

    std::vector<MeshFilter*> filters;
    gameObject()->GetComponentsInChildren(filters, includeInactive);
    MeshBuilder merged;
    std::vector<GameObject*> merges;
    for (MeshFilter* f : filters) {
        // The search covers this object too; its own mesh is the target, not a source.
        if (f == own || !f->mesh) continue;
        merged.Merge(*f->mesh, f->transform()->localToWorldMatrix());
        merges.push_back(f->gameObject());
    }
    // Without a filter of its own there is nowhere to put the result: the children keep drawing.
    if (own && !merges.empty()) {
        own->mesh = merged.Build(gameObject()->name + " (merged)");
        for (GameObject* go : merges)
            go->SetActive(false);
        mergedCount = static_cast<int>(merges.size());
        // Set on success alone, so an early pass that merged nothing leaves Awake to try again.
        merged_ = true;
    }
    t->SetPosition(position);
    t->SetRotation(rotation);
}

}  // namespace bexo
