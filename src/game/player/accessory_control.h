// The parts of a hero model that the hero's protections dress: his own headgear, hidden while the
// boost helmet is on, and the place on the model the boost helmet rides with (it rises on a jump).
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class AccessoryControl : public Component {
public:
    /// The model's own headgear; the hero controller's `hat` while this model is worn.
    Ref<GameObject> hat;
    /// Where the boost helmet sits while this model is worn.
    Ref<Transform> helmetMount;
};

}  // namespace bexo
