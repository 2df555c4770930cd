// The drawn part of a blast, for the wrecked cars and the raiders: a fireball that swells and dies away,
// a puff of smoke that rises and spreads after it, and chunks of debris flung out and falling.
#pragma once

#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class BlastLook : public Component {
public:
    Ref<Transform> fireball, smoke;
    struct Chunk {
        Ref<Transform> part;
        Vector3 velocity;  // units per second at the moment of the blast
    };
    std::vector<Chunk> debris;
    /// Seconds until everything has died away.
    static constexpr float kLife = 2.2f;

    void OnEnable() override;
    void Update() override;
    float Age() const { return age_; }

private:
    float age_ = 0.0f;
    void Apply();
};

}  // namespace bexo
