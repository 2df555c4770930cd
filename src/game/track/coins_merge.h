// Turns a group of coin meshes into one mesh when it wakes, so a heap of coins draws as a single batch.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

/// On a group object with a MeshFilter and MeshRenderer of its own: its children's meshes are merged
/// into its own filter and the children are switched off.
class coinsmerge : public Component {
public:
    void Awake() override;
    /// Meshes merged by the last wake (0: nothing to merge, or no filter of its own to hold them).
    int mergedCount = 0;
};

}  // namespace bexo
