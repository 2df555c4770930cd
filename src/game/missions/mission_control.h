// The player's current mission: drawn at the start of a run from those not yet met, checked when the run
// ends, and kept with the completed ones in the data folder's "CompleteMissions.dat".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/missions/mission_data.h"

namespace bexo {

class Text;

class MissionControl : public Component {
public:
    static MissionControl* instance;

    /// Shows the current mission's description; optional.
    Ref<Text> missionText;
    MissionData missionData;
    int selectedMissionIndex = 0;
    /// Indexes in the order they were met; once every mission is met, mission 0 is met again and again.
    std::vector<int> completedMissions;
    /// Every index not in completedMissions, ascending.
    std::vector<int> availableMissions;
    /// The data folder followed by "/CompleteMissions.dat"; empty without a data folder, and then the
    /// missions live in memory only.
    std::string fileName;
    bool didRevive = false;
    /// From the end of a run to the start of the next (a revive starts it again).
    bool isDead = false;
    /// The index of the mission the last run met when it ended, or -1; cleared when play starts.
    int metThisRun = -1;

    /// Where the missions file lives: set by the session from its data folder before the scene is built.
    static void SetDataFolder(const std::filesystem::path& folder);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    /// Reads the file (creating it when missing, moving it aside when damaged), rebuilds the available
    /// missions, shows the description and tells the hero whether crashes count.
    void GetMissionData();
    /// At the start of play: a met mission, or an index the table does not have, makes way for one drawn
    /// from those left (mission 0 when none is left), and the file is written.
    void SetNewMission();
    /// At the end of a run, once: runs the current mission's check and records it when met.
    void CheckMissionStatus();
    void SetCompleteMission();
    /// Whether `mission` is met by the run that is ending.
    bool IsMissionMet(const Mission& mission) const;
    /// The mission at selectedMissionIndex, or null when the index is outside the table.
    const Mission* CurrentMission() const;
    bool IsCompleted(int index) const;

private:
    void WriteMissionFile();
    bool fileUsable_ = true;  // false once a damaged file could not be moved aside
};

}  // namespace bexo
