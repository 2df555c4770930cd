/*
 * Moves the road past the hero, who stays near z = 0: Update() picks a speed, has GenerateBlocks()
 * lay rows up to the horizon, then shifts the blocks and currentScrollPos back by one step.
 * GenerateBlocks() takes each row from the section that SectionForRow() selects and retires the
 * oldest blocks. currentSection is an index into levelSections, but while bossLevel is not NONE it
 * indexes the three sections of the selected boss territory. GameManager events only change this
 * state; the road follows when the next row is laid.
 */
#include "game/track/level_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/storage/settings_store.h"
#include "game/core/game_manager.h"
#include "game/enemies/angel_vorkan_control.h"
#include "game/enemies/boss_attack.h"
#include "game/player/player_control.h"
#include "game/track/placement.h"

namespace bexo {

// Raised by GenerateBlocks() when a section completes outside the menus, boss sections included.
Event<> LevelManager::OnThemeComplete;

void LevelManager::Awake() {
    Claim(this);
    blocks.reserve(16);
    levelSections.clear();
    std::vector<LevelSection*> found;
    gameObject()->GetComponentsInChildren(found, true);
    // The order found here fixes the indices, so the section numbers returned by
    // StartDefaultSection() and StartCurrentSection() depend on the order of the child objects.
    for (LevelSection* s : found)
        levelSections.emplace_back(s);
}

void LevelManager::Start() {
    // Must come before StartDefaultSection(), which reads this flag and clears it when it picks
    // the tutorial section.
    if (PlayerPrefs::GetInt("ShowTutorial", 0) == 0) willShowTutorial = true;
    currentSection = StartDefaultSection();
    difficultys = GameManager::Difficultys();
}

void LevelManager::OnDestroy() {
    Release(this);
}

void LevelManager::OnEnable() {
    GameManager::OnBossDie += {this, &LevelManager::BossDied};
    GameManager::OnGameOut += {this, &LevelManager::BossDied};
    GameManager::OnGameOut += {this, &LevelManager::OnGameOutHandler};
    GameManager::OnGameMenus += {this, &LevelManager::OnGameMenusHandler};
    GameManager::OnBossCome += {this, &LevelManager::OnBossComeHandler};
    GameManager::OnDifficultyChanged += {this, &LevelManager::OnDifficultyChangedHandler};
}

void LevelManager::OnDisable() {
    GameManager::OnBossDie -= {this, &LevelManager::BossDied};
    GameManager::OnGameOut -= {this, &LevelManager::BossDied};
    GameManager::OnGameOut -= {this, &LevelManager::OnGameOutHandler};
    GameManager::OnGameMenus -= {this, &LevelManager::OnGameMenusHandler};
    GameManager::OnBossCome -= {this, &LevelManager::OnBossComeHandler};
    GameManager::OnDifficultyChanged -= {this, &LevelManager::OnDifficultyChangedHandler};
}

void LevelManager::OnGameOutHandler() {
    // Holds the road still in AboutToPlay until OnGameMenusHandler() clears it.
    isPlayerDead = true;
}
void LevelManager::OnGameMenusHandler() {
    QuitBossLevel();
    isPlayerDead = false;
}
void LevelManager::OnBossComeHandler() {
    // Only arms the sequence; the next GenerateBlocks() call saves the current section and lays
    // the bridge.
    bossLevel = BossLevel::BRIDGE;
}

void LevelManager::BossDied() {
    QuitBossLevel();
    FogColorBossTunnel::ChangeToDefaultColor();
    // Zero means nothing is saved. OnBossDie and OnGameOut both lead here, so clearing it keeps a
    // second call from moving currentSection again.
    if (lastSectionBeforeBoss != 0) {
        currentSection = lastSectionBeforeBoss;
        lastSectionBeforeBoss = 0;
    }
}

void LevelManager::QuitBossLevel() {
    bossLevel = BossLevel::NONE;
    SetBossSectionsActive(false);
}

void LevelManager::SetBossSectionsActive(bool active) {
    if (bossTerritories.empty()) return;
    BossTerritory& t = bossTerritories[static_cast<size_t>(selectedBossTerritory) % bossTerritories.size()];
    for (auto& s : t.bossSections)
        if (LevelSection* sec = s.get()) sec->gameObject()->SetActive(active);
}

// The tutorial section is given once, at difficulty 0, because the flag is cleared on use.
// Otherwise the stored daily index picks the section: 3 gives 35, while 0 or a negative value
// falls to the default 10.
int LevelManager::StartDefaultSection() {
    if (GameManager::instance && GameManager::instance->difficulty == 0 && willShowTutorial) {
        willShowTutorial = false;
        return 3;
    }
    int d = PlayerPrefs::GetInt("VehicleDailyIndex", 0);
    if (d > 5) d = Random::Range(0, 5);
    switch (d) {
        case 1:
            return 25;
        case 2:
            return 30;
        case 3:
            return 35;
        case 4:
            return 60;
        case 5:
            return 51;
        default:
            return 10;
    }
}

// Entry point used when the run of sections has to start over: difficulty 4 gives section 14, and
// with no GameManager it is 10. A pending tutorial at difficulty 0 takes precedence and gives 3.
int LevelManager::StartCurrentSection() {
    int result;
    if (GameManager::instance && GameManager::instance->difficulty == 0 && willShowTutorial) {
        willShowTutorial = false;
        result = 3;
    } else {
        result = (GameManager::instance ? GameManager::instance->difficulty : 0) + 10;
    }
    char line[48];
    std::snprintf(line, sizeof line, "StartCurrentSection %d", result);
    Debug::Log(line);
    return result;
}

void LevelManager::SwitchBossEntranceBlock() {
    if (bossTerritories.empty()) return;
    // Wraps round: with three territories, 2 is followed by 0.
    selectedBossTerritory = (selectedBossTerritory + 1) % static_cast<int>(bossTerritories.size());
}

Vector3 LevelManager::RoadPosition() {
    if (!instance || instance->blocks.empty()) return {};
    GameObject* b = instance->blocks.front().get();
    return b ? b->transform()->position() : Vector3{};
}

void LevelManager::HasRevived() {
    // Read by Reset(), which then keeps the road, section and distance instead of starting anew.
    isRevived = true;
    if (GameManager::instance) GameManager::instance->HasRevived();
}

void LevelManager::OnWatchAdFinished(int) {
    HasRevived();
}

void LevelManager::Update() {
    GameState s = GameManager::State();
    float speed = 0.0f;
    if (s == GameState::AboutToPlay && !isPlayerDead) {
        speed = 7.0f;
    } else if (s == GameState::Playing || s == GameState::Boss) {
        speed = PlayerControl::instance ? PlayerControl::instance->Speed() : 0.0f;
    } else if (s == GameState::InMenus) {
        // The menus fill the road to their own distance; the other states use horizonDist below,
        // even while the speed is 0.
        while (currentScrollPos < horizonMenuDist)
            GenerateBlocks();
        speed = 5.0f;
    }
    if (s != GameState::InMenus)
        while (currentScrollPos < horizonDist)
            GenerateBlocks();

    float step = speed * Time::deltaTime();
    for (const auto& ref : blocks) {
        if (GameObject* b = ref.get()) {
            Transform* t = b->transform();
            Vector3 p = t->position();
            t->SetPosition({0.0f, p.y, p.z - step});
        }
    }
    // This is the z of the next row, so it must move with the blocks or gaps would open between
    // rows. At speed 7 and a frame of 0.02 s both move by 0.14.
    currentScrollPos -= step;
    if (s == GameState::Playing || s == GameState::Boss) totalDistance += step;
}

LevelSection* LevelManager::SectionForRow() {
    if (bossLevel != BossLevel::NONE && !bossTerritories.empty()) {
        BossTerritory& t =
            bossTerritories[static_cast<size_t>(selectedBossTerritory) % bossTerritories.size()];
        // The clamp keeps a regular index such as 35 from reading past the three boss sections.
        return t.bossSections[std::clamp(currentSection, 0, 2)].get();
    }
    if (GameManager::instance) GameManager::instance->currentLevelSection = currentSection;
    // An index outside the list yields no section; GenerateBlocks() then lays nothing for that row
    // but still advances.
    if (currentSection < 0 || currentSection >= static_cast<int>(levelSections.size())) return nullptr;
    return levelSections[static_cast<size_t>(currentSection)].get();
}

void LevelManager::GenerateBlocks() {
    // Advances the boss sequence by one row per call: BRIDGE lays section 0, CAVE_START section 1,
    // and CAVE_BOSS repeats section 2 until QuitBossLevel() ends it.
    switch (bossLevel) {
        case BossLevel::CAVE_BOSS:
            SetCurrentSectionForBossIndex(2);
            break;
        case BossLevel::CAVE_START:
            SetCurrentSectionForBossIndex(1);
            FogColorBossTunnel::ChangeToTunnelColor();
            bossLevel = BossLevel::CAVE_BOSS;
            break;
        case BossLevel::BRIDGE:
            // Save before SetCurrentSectionForBossIndex(0) overwrites the index; BossDied()
            // restores it.
            lastSectionBeforeBoss = currentSection;
            SetBossSectionsActive(true);
            SetCurrentSectionForBossIndex(0);
            Invoke(&LevelManager::AngelVorkanCome, 1.0f);
            bossLevel = BossLevel::CAVE_START;
            break;
        case BossLevel::NONE:
            break;
    }

    LevelSection* section = SectionForRow();
    GameState s = GameManager::State();
    if (section) {
        section->LookUpHelpers();
        int n = static_cast<int>(std::ceil(horizonWidth / kBlockSize));
        int h = n / 2;
        section->StartNewBlockRow(currentScrollPos);
        // The count is always odd: a width of 1 block gives 1, 2 or 3 give 3, and 4 gives 5.
        for (int i = 0; i < 2 * h + 1; ++i) {
            float x = 0.0f;
            if (!blocks.empty())
                if (GameObject* oldest = blocks.front().get()) x = oldest->transform()->position().x;
            GameObject* block = section->GenerateBlock(x, currentScrollPos);
            if (!block) continue;
            // Rows laid in the menus or in AboutToPlay get no obstacle pattern, whereas powerups
            // below depend only on isPowersActive.
            if (ObstaclePatternManager* opm = section->ObstaclePatternGenerator();
                opm && (s == GameState::Playing || s == GameState::Boss))
                opm->GeneratePattern(block->transform());
            if (PowerupSpawner* ps = section->GetPowerupSpawner();
                ps && !(GameManager::instance && GameManager::instance->isPowersActive))
                if (auto* info = block->GetComponent<ThemePieceInfo>())
                    info->powerup = ps->SpawnPowerups(block);
            blocks.emplace_back(block);
            lastBlock = block;
            ++blocksGenerated;
        }
        if (section->IsCompleted()) {
            section->Reset();
            // In the menus the completed section is reset but currentSection stays, so the same
            // section repeats.
            if (s != GameState::InMenus) {
                OnThemeComplete();
                int idx = currentSection;
                if (bossLevel == BossLevel::NONE) {
                    if (idx < 2) {
                        SetCurrentSectionIndex(StartCurrentSection());
                    } else {
                        int next = idx + 1;
                        // Running off the end starts over: with 40 sections, 39 leads to 40, which
                        // is replaced by StartCurrentSection(). A next section listed in
                        // startingSections is likewise never entered by simply running on.
                        if (next == static_cast<int>(levelSections.size())) next = StartCurrentSection();
                        LevelSection* nextSection = next < static_cast<int>(levelSections.size())
                                                        ? levelSections[static_cast<size_t>(next)].get()
                                                        : nullptr;
                        bool starting =
                            std::any_of(startingSections.begin(), startingSections.end(),
                                        [&](const Ref<LevelSection>& r) { return r.get() == nextSection; });
                        SetCurrentSectionIndex(starting ? StartCurrentSection() : next);
                    }
                }
            }
        }
    }
    // Advances even when no block was made; otherwise the loops in Update() would never end.
    currentScrollPos += kBlockSize;
    // The limit counts blocks, not rows, and the front of the list is the oldest.
    while (blocks.size() > 4) {
        GameObject* oldest = blocks.front().get();
        blocks.erase(blocks.begin());
        if (oldest) RetireBlock(oldest);
    }
}

// Strips a block and parks it under themesRoot rather than destroying it; only its
// "BossPatternDifficulty" child is destroyed. It leaves the blocks list alone, so callers remove
// the entry themselves.
void LevelManager::RetireBlock(GameObject* block) {
    // The boss's pieces riding on it go back to their own holders first.
    BossObstaclePattern::PutAwayFrom(block->transform());
    AngelVorkanControl::PutAwayFrom(block->transform());
    if (auto* info = block->GetComponent<ThemePieceInfo>()) info->ResetBlock();
    block->transform()->SetParent(themesRoot.get());
    if (Transform* boss = block->transform()->Find("BossPatternDifficulty"))
        World::current()->Destroy(boss->gameObject());
}

void LevelManager::SetCurrentSectionIndex(int i) {
    currentSection = i;
    if (i >= 0 && i < static_cast<int>(levelSections.size()))
        if (LevelSection* s = levelSections[static_cast<size_t>(i)].get()) s->SendSectionStarted();
}

// Unlike SectionForRow() this does not clamp, so i must be 0, 1 or 2.
void LevelManager::SetCurrentSectionForBossIndex(int i) {
    currentSection = i;
    if (bossTerritories.empty()) return;
    BossTerritory& t = bossTerritories[static_cast<size_t>(selectedBossTerritory) % bossTerritories.size()];
    if (LevelSection* s = t.bossSections[i].get()) s->SendSectionStarted();
}

// Runs after the Invoke delay, so lastBlock is whichever block is newest by then. With that block
// at z = 100 the copy is placed at z = 72, turned round to face the hero.
void LevelManager::AngelVorkanCome() {
    GameObject* tpl = angelVorkan.get();
    Transform* pool = GameManager::Powerups();
    if (!tpl || !pool) return;
    GameObject* copy = GameManager::FindOrMakeObject(tpl, pool);
    GameObject* last = lastBlock.get();
    if (!copy || !last) return;
    copy->transform()->SetPosition({0.0f, 0.0f, last->transform()->position().z - 28.0f});
    copy->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    // Update() moves only the blocks, so the copy has to hang on one to travel with the road.
    copy->transform()->SetParent(last->transform());
}

void LevelManager::Reset() {
    Debug::Log("Level Manager Reset");
    if (!isRevived) {
        for (const auto& ref : blocks)
            if (GameObject* b = ref.get()) RetireBlock(b);
        blocks.clear();
        // Must precede clearing willShowTutorial below, or a pending tutorial would be lost; it
        // also reads the difficulty before GameManager::Reset() is called.
        currentSection = StartDefaultSection();
        currentScrollPos = 0.0f;
        totalDistance = 0.0f;
        for (const auto& s : levelSections)
            if (LevelSection* sec = s.get()) sec->Reset();
        if (GameManager::instance) GameManager::instance->Reset();
    }
    willShowTutorial = false;
    // A revival spares the road for one Reset() only; the next one clears it.
    isRevived = false;
    SetBossSectionsActive(false);
}

}  // namespace bexo
