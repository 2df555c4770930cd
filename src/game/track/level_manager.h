// The road streamer: keeps a few blocks in front of the hero, moves them towards him by the current speed,
// adds rows at the far end, recycles the oldest, and chooses which section builds the next rows.
#pragma once

#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"
#include "game/track/level_section.h"

namespace bexo {

enum class BossLevel { NONE = 0, BRIDGE = 1, CAVE_START = 2, CAVE_BOSS = 3 };

class LevelManager : public Component, public SceneSingleton<LevelManager> {
public:
    static Event<> OnThemeComplete;

    float horizonDist = 300.0f;
    float horizonMenuDist = 50.0f;
    float horizonWidth = 300.0f;
    float kBlockSize = 35.0f;
    std::vector<Ref<LevelSection>> startingSections;
    std::vector<BossTerritory> bossTerritories;
    int selectedBossTerritory = 0;
    Ref<Transform> themesRoot;
    Ref<GameObject> angelVorkan;
    Ref<Transform> difficultys;
    std::vector<Ref<LevelSection>> levelSections;
    std::vector<Ref<GameObject>> blocks;
    Ref<GameObject> lastBlock;
    float currentScrollPos = 0.0f;
    int currentSection = 0;
    int lastSectionBeforeBoss = 0;
    float totalDistance = 0.0f;
    bool willShowTutorial = false;
    bool isRevived = false;
    bool isPlayerDead = false;
    BossLevel bossLevel = BossLevel::NONE;
    int blocksGenerated = 0;  // rows built since start-up, for the report

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void Reset();
    void ResetFast() { totalDistance = 0; }
    void ResetRestart() {
        currentSection = 10;
        totalDistance = 0;
    }
    void ResetJust() {
        currentSection = StartCurrentSection();
        totalDistance = 0;
    }
    void HasRevived();
    void OnWatchAdFinished(int reward);
    int StartDefaultSection();
    int StartCurrentSection();
    void SwitchBossEntranceBlock();
    float TotalDistance() const { return totalDistance; }
    void SetTotalDistance(float d) { totalDistance = d; }
    static Vector3 RoadPosition();

    void GenerateBlocks();
    void SetCurrentSectionIndex(int i);
    void SetCurrentSectionForBossIndex(int i);
    void AngelVorkanCome();
    void BossDied();
    void QuitBossLevel();

private:
    void OnGameOutHandler();
    void OnGameMenusHandler();
    void OnBossComeHandler();
    void OnDifficultyChangedHandler() {}
    void RetireBlock(GameObject* block);
    void SetBossSectionsActive(bool active);
    LevelSection* SectionForRow();
};

}  // namespace bexo
