/*
 * Decides whether a stretch of road gets a powerup, which one and at which spawn point.
 * SpawnPowerups checks the game state, gathers the enabled points, rolls against a chance set by
 * the difficulty rating, then takes an object from the pool and pins it to a point. The cage takes
 * a separate path, and a null result means nothing was placed.
 */
#include "game/track/powerup_spawner.h"

#include <algorithm>

#include "game/core/game_manager.h"

namespace bexo {

namespace {
/// Uniform in [0, 1): the world's value() includes 1, which would fail a chance of exactly 1.
float UniformBelowOne() {
    return static_cast<float>(static_cast<double>(World::current()->rng.NextU32()) / 4294967296.0);
}
}  // namespace

float PowerupSpawner::FrequencyFor(int difficultyRating) {
    // Ratings up to 5 share the floor of 0.5; rating 8 gives 0.8 and rating 10 gives 1.
    return std::max(static_cast<float>(difficultyRating) / 10.0f, 0.5f);
}

void PowerupSpawner::CollectSpawnPoints(GameObject* levelSection) {
    if (points_.capacity() < 32) points_.reserve(32);
    // Cleared before the null check, so a missing section leaves an empty list and not the
    // previous section's points.
    points_.clear();
    if (!levelSection) return;
    levelSection->GetComponentsInChildren(points_, false);
    std::erase_if(points_, [](PowerupSpawnPoint* p) { return !p->enabled(); });
}

void PowerupSpawner::PlaceAt(GameObject* obj, Transform* point) {
    Transform* t = obj->transform();
    // Parented first, so the local values below are relative to the point and override whatever
    // the object had before.
    t->SetParent(point, false);
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
    t->SetLocalScale(Vector3::one());
}

GameObject* PowerupSpawner::SpawnPowerups(GameObject* levelSection) {
    GameManager* gm = GameManager::instance;
    if (!gm) return nullptr;
    powerupFrequency = FrequencyFor(gm->difficultyRating);
    if (gm->state != GameState::Playing || gm->isPowersActive) return nullptr;
    CollectSpawnPoints(levelSection);
    if (points_.empty()) return nullptr;
    if (UniformBelowOne() >= powerupFrequency || gm->isPowersActive) return nullptr;
    Transform* point =
        points_[static_cast<size_t>(Random::Range(0, static_cast<int>(points_.size())))]->transform();
    if (powerupTemplates.empty()) return nullptr;
    GameObject* tpl =
        powerupTemplates[static_cast<size_t>(Random::Range(0, static_cast<int>(powerupTemplates.size())))]
            .get();
    if (!tpl) return nullptr;
    // The point drawn above is dropped here; SpawnCagedFriend gathers the points again and draws
    // its own.
    if (tpl->name == kCageName) return SpawnCagedFriend(levelSection);
    GameObject* obj = GameManager::GetObject(tpl, ObjectType::POWERUP);
    if (!obj) return nullptr;
    PlaceAt(obj, point);
    return obj;
}

GameObject* PowerupSpawner::SpawnCagedFriend(GameObject* levelSection) {
    CollectSpawnPoints(levelSection);
    if (points_.empty()) return nullptr;
    Transform* point =
        points_[static_cast<size_t>(Random::Range(0, static_cast<int>(points_.size())))]->transform();
    // The one cage waits in the powerup pool; while it is out on the road there is nothing to place.
    Transform* pool = GameManager::Powerups();
    // The search only notes the cage, and PlaceAt moves it after the loop, so the pool's child
    // list is not changed while being walked. That move also takes the cage out of the pool, so
    // later searches miss it until it is put back.
    Transform* cage = nullptr;
    if (pool)
        for (Transform* c : pool->children())
            if (c->gameObject()->name == kCageName) {
                cage = c;
                break;
            }
    if (!cage) return nullptr;
    PlaceAt(cage->gameObject(), point);
    return cage->gameObject();
}

}  // namespace bexo
