// Puts powerups on the road: a section's spawner may place one pooled pickup on a fresh block, at one
// of the spawn point markers its designers left in the block and its pattern.
#pragma once

#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

/// Marks a spot inside a block or a pattern where a powerup may stand.
class PowerupSpawnPoint : public Component {};

class PowerupSpawner : public Component {
public:
    /// Chance that a block gets a powerup; recomputed from the difficulty rating before every use.
    float powerupFrequency = 0.25f;
    /// The pickups to choose from; the one named "cageGRP" stands for the friend's cage.
    std::vector<Ref<GameObject>> powerupTemplates;

    static constexpr const char* kCageName = "cageGRP";

    /// May place a pooled powerup on the block just handed out and return it (null: nothing placed).
    virtual GameObject* SpawnPowerups(GameObject* levelSection);
    /// Places the friend's cage on the block, or returns null when it is already out on the road.
    GameObject* SpawnCagedFriend(GameObject* levelSection);

    /// The chance for a difficulty rating: half up to rating 5, a tenth of the rating above.
    static float FrequencyFor(int difficultyRating);

    void Awake() override { points_.reserve(32); }

private:
    /// The active spawn points among the block's descendants, into points_.
    void CollectSpawnPoints(GameObject* levelSection);
    static void PlaceAt(GameObject* obj, Transform* point);

    std::vector<PowerupSpawnPoint*> points_;  // scratch, reserved once
};

}  // namespace bexo
