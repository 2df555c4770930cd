// Section generators hand the track streamer the blocks of one themed stretch of road, a row at a time.
#pragma once

#include <vector>

#include "engine/scene/scene.h"
#include "game/track/placement.h"

namespace bexo {

/// Receives the notice that its section has become the one building the road.
class SectionStartedReceiver {
public:
    virtual ~SectionStartedReceiver() = default;
    virtual void OnSectionStarted() = 0;
};

class LevelSection : public Component {
public:
    Ref<PowerupSpawner> powerupSpawner;
    Ref<ObstaclePatternManager> obstaclePatternManager;
    Vector3 pos;

    void Start() override;
    PowerupSpawner* GetPowerupSpawner() const { return powerupSpawner.get(); }
    ObstaclePatternManager* ObstaclePatternGenerator() const { return obstaclePatternManager.get(); }
    Vector3 LastPiecePosition() const { return pos; }

    /// A new row begins at road position zPos.
    virtual void StartNewBlockRow(float zPos) = 0;
    /// The block for (xPos, zPos): active, at the world root, carrying a ThemePieceInfo.
    virtual GameObject* GenerateBlock(float xPos, float zPos) = 0;
    virtual bool IsCompleted() const = 0;
    virtual void Reset() = 0;

    /// Tells every receiver on the section's object that the section is now current.
    void SendSectionStarted();

private:
    bool lookedUp_ = false;
    void LookUpHelpers();
    friend class LevelManager;
};

/// Hands out its own blocks in turn; a block still out on the road is copied instead.
class RandomSection : public LevelSection {
public:
    std::vector<Ref<GameObject>> blocks;
    int length = 10;
    int meBlock = 0;
    int rowCount = 0;
    float rowXOffset = 0.0f;

    void StartNewBlockRow(float zPos) override;
    GameObject* GenerateBlock(float xPos, float zPos) override;
    bool IsCompleted() const override { return rowCount >= length; }
    /// The first block from `index` on (wrapping) that is not out on the road; `index` when all are.
    int FreeFrom(int index) const;
    void Reset() override { rowCount = 0; }
};

/// Lays copies of template blocks in a fixed order, rowsPerBlock rows each, for `repeats` passes.
class SectionSequence : public LevelSection {
public:
    std::vector<Ref<GameObject>> blockSequence;
    int rowsPerBlock = 3;
    int repeats = 1;
    int sequenceIndex = 0;
    int blockCount = 0;
    int loops = 0;
    Ref<Transform> themesRoot;  // where retired blocks wait; a retired copy is used again before a new one

    void StartNewBlockRow(float zPos) override;
    GameObject* GenerateBlock(float xPos, float zPos) override;
    bool IsCompleted() const override { return loops >= repeats; }
    void Reset() override { sequenceIndex = blockCount = loops = 0; }
};

/// The record on every road block: what was placed on it this pass.
class ThemePieceInfo : public Component {
public:
    Ref<ObstaclePattern> obstaclePattern;
    Ref<GameObject> powerup;
    /// Releases the block's obstacle pattern and returns its powerup to the pool.
    void ResetBlock();
};

/// The three sections of one boss stretch: the bridge, the cave entrance, the cave.
struct BossTerritory {
    Ref<LevelSection> bossSections[3];
};

}  // namespace bexo
