// Obstacle patterns: hand-made arrangements of traffic car markers and coin rows, grouped by difficulty
// rating. A section's pattern manager lays one on every new road block of a run; the pattern fetches its
// cars from the obstacle pool, starts them as the hero comes near, and gives them back when the block
// is retired.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/scene.h"
#include "game/track/difficulty_data.h"

namespace bexo {

class CoinSection;
class EnemyCarEngine;

/// A car marker inside a pattern; its object carries the template's name.
class Obstacle : public Component {
public:
    Ref<GameObject> obstacle;
};

class ObstaclePattern : public Component {
public:
    /// How far ahead of the hero the pattern's cars are started.
    float obstacleActivationRadius = 50.0f;
    std::vector<Ref<Obstacle>> obstacles;
    /// The cars placed in the current use.
    std::vector<Ref<EnemyCarEngine>> enemies;
    std::vector<Ref<CoinSection>> coinSections;
    /// Where the pattern is parked after use.
    Ref<Transform> difficultys;

    void Start() override;
    /// Returns the cars to their pool, the coins to theirs, and parks the pattern, free again.
    void ResetPattern();
    /// Starts the placement routine.
    void StartNow();
    /// Collects the coin rows and the parking group and makes room for the cars; done when the pattern
    /// is first started unless the scene builder does it first.
    void Prepare();

private:
    Routine Starts();
    RoutineHandle starts_;
    bool setUp_ = false;
};

/// One rating's group of patterns.
struct DifficultyPattern {
    std::vector<Ref<ObstaclePattern>> patterns;
};

class ObstaclePatternManager : public Component {
public:
    std::shared_ptr<DifficultyData> difficultyData;
    /// Index = rating.
    std::vector<DifficultyPattern> difficultyPatterns;
    /// Which cursor serves the next block: true the first (first half of the group), false the second.
    bool willGeneratePattern = true;

    /// Lays a pattern on the block and sets the hero's speed from the step in force.
    virtual void GeneratePattern(Transform* levelTransform);

private:
    const DifficultyPattern* Group(int rating) const;
    void Lay(ObstaclePattern* pattern, Transform* levelTransform);
};

/// A variant among a PatternManager's entries; no behaviour of its own.
class Pattern : public Component {};

/// Shows one of its variants, chosen at random when it first starts.
class PatternManager : public Component {
public:
    std::vector<Ref<Pattern>> patterns;
    void Start() override;
};

}  // namespace bexo
