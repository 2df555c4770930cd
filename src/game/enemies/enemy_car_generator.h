// The car templates' start-up switch, and a generator that lays fresh traffic cars in a row behind a
// point on the road by the difficulty table's mix.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class DifficultyData;

/// Switches on its car's engine when the car first wakes in a scene that has a game: a template looked at
/// on its own stays still. Waking, not its first frame: a car is placed and started in the frame it is
/// taken, and its engine must be on by then.
class EnemyCarReady : public Component {
public:
    void Awake() override;
};

/// Lays copies of its car templates one behind another, each in the half of the road its heading
/// belongs to. Making copies allocates: it is for a scene's own bindings, not for the road's pools.
class EnemyCarGenerator : public Component {
public:
    std::vector<Ref<GameObject>> obstacles;
    std::shared_ptr<DifficultyData> difficultyData;
    bool isNarrowLane = false;
    /// How far behind the point the row reaches so far (0 before the first car).
    float lastZ = 0.0f;
    /// Half the width of the road the cars are laid on.
    float roadWidth = 2.5f;

    void Start() override;
    /// For every template and each of its entries in the step in force that the draw lets in, one copy
    /// behind `myTransform`'s z and the cars laid before it.
    void GenerateEnemy(Transform* myTransform);
};

}  // namespace bexo
