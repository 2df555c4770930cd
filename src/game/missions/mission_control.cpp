/*
 * Runs the mission cycle around a race: the start of play leads to SetNewMission, which keeps or
 * draws a mission, and the end of a run leads to CheckMissionStatus, which tests it against the
 * run's counters. GetMissionData is the shared refresh: it loads the file into the members, then
 * derives the available list, the shown text and the hero's crash flag from them. A change to the
 * selection or the completed list therefore has to be written before the next refresh, which would
 * otherwise read the old values back. Without a usable file the members alone carry the state.
 */
#include "game/missions/mission_control.h"

#include <algorithm>

#include "engine/storage/data_folder.h"
#include "engine/ui/graphic.h"
#include "game/core/game_manager.h"
#include "game/missions/missions_file.h"
#include "game/player/player_control.h"
#include "game/track/level_manager.h"

namespace bexo {

MissionControl* MissionControl::instance = nullptr;

namespace {
// A function-local static is built on first use, so the folder can be set without depending on the
// initialization order of other source files.
std::filesystem::path& DataFolder() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void MissionControl::SetDataFolder(const std::filesystem::path& folder) {
    DataFolder() = folder;
}

void MissionControl::Awake() {
    instance = this;
    // The path is worked out once, so a folder set after Awake does not reach this component.
    fileName = DataFolder().empty() ? std::string() : DataFolder().string() + "/" + kMissionsFileName;
}

void MissionControl::OnEnable() {
    GameManager::OnGamePlaying += {this, &MissionControl::SetNewMission};
    GameManager::OnGameOut += {this, &MissionControl::CheckMissionStatus};
}

void MissionControl::OnDisable() {
    GameManager::OnGamePlaying -= {this, &MissionControl::SetNewMission};
    GameManager::OnGameOut -= {this, &MissionControl::CheckMissionStatus};
}

void MissionControl::Start() {
    GetMissionData();  // the home screen shows the mission before the first run
}

void MissionControl::OnDestroy() {
    // Cleared only when it still points here, so destroying an old component after a newer one has
    // awakened leaves the newer one registered.
    if (instance == this) instance = nullptr;
}

const Mission* MissionControl::CurrentMission() const {
    // The index can come straight from the file, so both ends are checked; with an empty table
    // every index gives null.
    if (selectedMissionIndex < 0 || static_cast<size_t>(selectedMissionIndex) >= missionData.missions.size())
        return nullptr;
    return &missionData.missions[static_cast<size_t>(selectedMissionIndex)];
}

bool MissionControl::IsCompleted(int index) const {
    return std::find(completedMissions.begin(), completedMissions.end(), index) != completedMissions.end();
}

void MissionControl::GetMissionData() {
    if (!fileName.empty() && fileUsable_) {
        CompletedMissionsRecord record;
        std::string why;
        switch (ReadMissionsFile(fileName, record, &why)) {
            case MissionsFileState::Read:
                completedMissions.assign(record.completedMissions.begin(), record.completedMissions.end());
                selectedMissionIndex = record.selectedMissionIndex;
                break;
            case MissionsFileState::Missing:
                // Both members are reset before the write, because the file created here is what
                // the next refresh loads.
                completedMissions.clear();
                selectedMissionIndex = 0;
                WriteMissionFile();
                break;
            case MissionsFileState::Damaged: {
                std::string moveError;
                if (auto aside = MoveFileAside(fileName, &moveError)) {
                    Debug::LogWarning("missions file " + fileName + " is damaged (" + why + "); kept as " +
                                      aside->string() + ", missions start fresh");
                } else {
                    // Writing now would destroy the only copy; this session keeps its missions in memory.
                    Debug::LogWarning("missions file " + fileName + " is damaged (" + why + ") and " +
                                      moveError + "; missions start fresh and are not saved");
                    fileUsable_ = false;
                }
                completedMissions.clear();
                selectedMissionIndex = 0;
                // If the move failed, fileUsable_ is already false and this call returns without
                // touching the damaged file.
                WriteMissionFile();
                break;
            }
        }
    }
    // Rebuilt from scratch on each refresh: with four missions and {2, 0} completed it becomes {1,
    // 3}. Completed indexes beyond the end of the table match nothing and have no effect.
    availableMissions.clear();
    for (int i = 0; i < static_cast<int>(missionData.missions.size()); ++i)
        if (!IsCompleted(i)) availableMissions.push_back(i);
    const Mission* current = CurrentMission();
    if (Text* t = missionText.get()) t->SetText(current ? current->description : std::string());
    if (PlayerControl* p = PlayerControl::instance)
        p->willCountCrash = current && current->methodToCall == "Crash";
}

void MissionControl::SetNewMission() {
    // Rearms CheckMissionStatus for the coming end of run; after a revive the run is thus checked
    // a second time.
    isDead = false;
    metThisRun = -1;
    // The start chain runs again after a revive; a fresh run starts with isRevived clear.
    didRevive = GameManager::instance && GameManager::instance->isRevived;
    // The decision below needs the completed list, the index and availableMissions to agree, so
    // they are refreshed first.
    GetMissionData();
    if (missionData.missions.empty()) return;
    // An index the table does not have (a shorter table, an edited file) is replaced like a met mission.
    if (CurrentMission() && !IsCompleted(selectedMissionIndex)) return;
    // The draw picks a position in availableMissions, not a mission index: with {1, 3} left,
    // position 1 gives mission 3. The list's size is passed as the upper bound, so this relies on
    // Range leaving that bound out.
    selectedMissionIndex = availableMissions.empty() ? 0
                                                     : availableMissions[static_cast<size_t>(Random::Range(
                                                           0, static_cast<int>(availableMissions.size())))];
    // Crashes in a row count from the moment the mission is given.
    if (PlayerControl* p = PlayerControl::instance) p->crashCount = 0;
    // The write has to come before the refresh, which reloads selectedMissionIndex from the file
    // and would bring back the replaced mission.
    WriteMissionFile();
    GetMissionData();
}

void MissionControl::CheckMissionStatus() {
    // A repeated call before play starts again stops here, so one end of a run records a mission
    // at most once.
    if (isDead) return;
    isDead = true;
    if (const Mission* m = CurrentMission(); m && IsMissionMet(*m)) {
        metThisRun = selectedMissionIndex;
        SetCompleteMission();
    }
}

void MissionControl::SetCompleteMission() {
    // Appended without looking for a duplicate, since mission 0 can be met repeatedly. The
    // selection stays as it is; SetNewMission replaces it once it finds the index completed.
    completedMissions.push_back(selectedMissionIndex);
    WriteMissionFile();
}

// Each case tests the managers it reads, so an absent one means the mission is not met.
bool MissionControl::IsMissionMet(const Mission& mission) const {
    const GameManager* gm = GameManager::instance;
    const LevelManager* lm = LevelManager::instance;
    const PlayerControl* pc = PlayerControl::instance;
    const float p = mission.parameter;
    // The parameter is an inclusive minimum: 50 is met by a count of 50. The default of -1 is met
    // by a count of 0, because -1 <= 0.
    auto atLeast = [p](int count) { return p <= static_cast<float>(count); };
    switch (mission.check) {
        case MissionCheck::CollectPoint:
            return gm && atLeast(gm->creditsThisRace);
        case MissionCheck::Petrol:
            return lm && lm->totalDistance >= p;
        case MissionCheck::DodgeObstracle:
            return gm && atLeast(gm->dodgeCount);
        case MissionCheck::Vorkan:
            return gm && atLeast(gm->collectedVorkan);
        case MissionCheck::Tyko:
            return gm && atLeast(gm->collectedTiko);
        case MissionCheck::Boost:
            return gm && atLeast(gm->collectedBoost);
        case MissionCheck::Crash:
            return pc && atLeast(pc->crashCount);
        case MissionCheck::BeatPersonalBest:
            // The game raises the stored record as the run passes it, so the record the run began with
            // counts.
            return gm && lm && lm->totalDistance > gm->targetDistance;
        case MissionCheck::Revive:
            return didRevive;
        case MissionCheck::NoCounter:
        case MissionCheck::Unknown:
            return false;
    }
    // Every enumerator returns inside the switch, so only a value outside the enumeration gets
    // here.
    return false;
}

// Does nothing when there is no path or when a damaged file still occupies it. A failed write is
// logged and the members keep their values.
void MissionControl::WriteMissionFile() {
    if (fileName.empty() || !fileUsable_) return;
    CompletedMissionsRecord record;
    record.completedMissions.assign(completedMissions.begin(), completedMissions.end());
    record.selectedMissionIndex = selectedMissionIndex;
    std::string why;
    if (!WriteMissionsFile(fileName, record, &why)) Debug::LogError("missions not saved: " + why);
}

}  // namespace bexo
