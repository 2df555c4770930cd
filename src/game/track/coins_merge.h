// Turns a group of coin meshes into one mesh when it wakes, so a heap of coins draws as a single batch.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

/// On a group object with a MeshFilter and MeshRenderer of its own: its children's meshes are merged
/// into its own filter and the children are switched off.
class coinsmerge : public Component {
public:
    void Awake() override;
    /// Merges the child meshes into the object's own filter now; once done, later wakes leave it be.
    /// `includeInactive` lets a loading screen merge a pooled object before it is ever switched on.
    void Merge(bool includeInactive = false);
    /// Meshes merged by the last merge (0: nothing to merge, or no filter of its own to hold them).
    int mergedCount = 0;

private:
    bool merged_ = false;
};

}  // namespace bexo
