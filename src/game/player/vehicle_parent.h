// Marks where a vehicle model attaches to a hero model: SetPlayerModel mounts the vehicle's copy there.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class VehicleParent : public Component {
public:
    /// The attachment point, inside the hero model.
    Ref<Transform> vehiclePivot;
    Transform* VehiclePivot() const { return vehiclePivot.get(); }
};

}  // namespace bexo
