// Transparency and interactivity shared by an interface element and everything under it.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace bexo
