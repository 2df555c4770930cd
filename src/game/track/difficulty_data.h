// The difficulty table: steps of hero speed, duration and traffic mix, the lookup of the step in force, and
// the developer's override file "DifficultyData.dat" in the data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

struct ObstacleGap {
    float minimumDistance = 0.0f;
    float maximumDistance = 0.0f;
};

struct ObstacleCount {
    int minimumCount = 0;
    int maximumCount = 0;
};

/// One car type of a step: its template and how the traffic generator mixes it in.
struct ObstacleData {
    Ref<GameObject> obstacle;
    float speed = 0.0f;
    int probability = 0;
    ObstacleCount count;
};

/// One step of the table.
struct Difficulty {
    std::string name = "Difficulty";
    int difficultyRating = 0;
    int durationOfDifficulty = 0;
    float playerSpeed = 0.0f;
    float bossDistance = 0.0f;
    ObstacleGap gapBetweenObstacles;
    std::vector<ObstacleData> obstacles;
};

/// The override table; also the root record of the override file.
struct DataHandler {
    std::vector<Difficulty> modifiedDifficulty;
};

/// The table asset, shared by every component that needs it.
class DifficultyData {
public:
    static constexpr const char* kOverrideFileName = "DifficultyData.dat";

    std::vector<Difficulty> difficulty;
    std::unique_ptr<DataHandler> dataHandler;

    /// The step for GameManager::GameDifficulty(): the first entry before the last whose rating equals it,
    /// else the last. Searches the override list while the override file exists and holds steps.
    const Difficulty& GetDifficulty() const;
    /// The step for difficulty number `number`, as GetDifficulty does for the game's number.
    const Difficulty& Lookup(int number) const;
    /// Loads the override file into dataHandler and copies its values over the table (all entries but the
    /// last, as far as the override reaches). A file that cannot be used (not JSON, a member of the wrong
    /// kind, a value outside its range) is logged in one line naming the field, left in place, and the
    /// built-in table stays in force. Returns false only for such a file.
    bool InitList();

    /// Where the override file lives: set by the session from its data folder (empty: no override).
    static void SetDataFolder(const std::filesystem::path& folder);
    /// The data folder followed by "/DifficultyData.dat", or empty when no folder is set.
    static const std::string& GetDataPath();
    static bool OverrideFileExists();
};

/// Maps a car entry's "obstacle" member to its template. Returns false with `error` set for a member that
/// does not name a template.
using TemplateResolver = std::function<bool(std::string_view name, Ref<GameObject>& out, std::string& error)>;

/// Reads the game's own table: an object {"steps": [...]}, every field checked for its kind and its range.
/// On failure `error` is "<label>: steps[3].playerSpeed must be a number" style and `out` is untouched.
bool ParseDifficultyTable(std::string_view text, std::string_view label, const TemplateResolver& resolve,
                          std::vector<Difficulty>& out, std::string* error);
/// Reads an override file as the editor writes it ({"modifiedDifficulty": [...]}); the cars' "obstacle"
/// members are not interpreted. Members it lacks keep their defaults, but every value must lie in the same
/// ranges as the game's own table. On failure `error` names the field.
bool ParseDataHandler(std::string_view text, DataHandler& out, std::string* error);
/// The override file's text for `handler`, members in the editor's order; car templates are written by name.
std::string DataHandlerToJson(const DataHandler& handler);

}  // namespace bexo
