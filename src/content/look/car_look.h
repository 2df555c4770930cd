// How the traffic looks: a low-poly body for each kind of car, from the same shape builders as the road.
#pragma once

#include <memory>

#include "content/patterns_assets.h"
#include "engine/scene/game_object.h"

namespace bexo {
class Material;
}

namespace bexo::look {

/// What a wrecked car wears instead of its paint: the same vertex colours, charred dark. One for all cars.
std::shared_ptr<Material> WreckMaterial();

/// Dresses a car template's "Body" (origin on the road, x across the car, y up, z toward its front) in
/// its body style and paint, filling the box `design.size` that its collider covers: a child "CarLook"
/// holding "Paint" (the body, wheels and glass) and "Lamps" (its lights, which glow). The meshes are made
/// here once per template; the pool's copies share them. Fits content::CarDresser.
GameObject* BuildCarLook(Transform* body, const content::CarDesign& design);

}  // namespace bexo::look
