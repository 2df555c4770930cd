// The road's traffic: car templates, the obstacle patterns of every difficulty rating, the difficulty
// table, and the obstacle pool's cars, all from assets/data (cars.json, patterns.json, difficulty.json).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/patterns_assets.h"
#include "engine/scene/world.h"
#include "game/track/difficulty_data.h"
#include "game/track/obstacle_pattern.h"

namespace bexo::content {

/// What the scene's other parts are given.
struct PatternContent {
    std::shared_ptr<DifficultyData> difficultyData;
    std::vector<DifficultyPattern> difficultyPatterns;  // for every section's ObstaclePatternManager
    Transform* patterns = nullptr;                      // GameManager::patterns
    Transform* difficultys = nullptr;                   // GameManager::difficultys, the parking group
    std::vector<GameObject*> carTemplates;              // same order as assets.cars
    std::vector<int> pooled;                            // cars of each template put in the pool
    PatternAssets assets;
};

/// Gives a car template its looks: called with the template's "Body" (origin on the road, x across the
/// car, y up, z along its heading) before the pool's copies are made, so every copy shares them.
using CarDresser = std::function<void(Transform* body, const CarDesign& design)>;

/// Builds the car templates (root "CarTemplates", asleep), fills the obstacle pool ("ObsPool" under the
/// object tagged "SceneObstacles"; made when missing) with enough cars of each template for four blocks
/// of the busiest patterns, the pattern hierarchy "Patterns" (asleep, groups "Rating0".."Rating9" and the
/// parking group "Difficultys"), and the difficulty table with the data folder's override applied.
/// Returns false, building nothing, when the files are not valid; `error` says why.
bool BuildPatternsAndTraffic(World& world, PatternContent& out, std::string* error = nullptr,
                             const CarDresser& dress = {});
bool BuildPatternsAndTraffic(World& world, const PatternAssets& assets, PatternContent& out,
                             const CarDresser& dress = {});

/// Hands the content to the game manager (table, Patterns, Difficultys), the track streamer, and every
/// ObstaclePatternManager in the world. Call before the first frame.
void WirePatternContent(World& world, const PatternContent& content);

}  // namespace bexo::content
