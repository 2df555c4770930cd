// "CompleteMissions.dat": the completed missions and the current one, as the .NET build of the game
// serializes its CompletedMissions object, so that either build reads the other's file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bexo {

inline constexpr const char* kMissionsFileName = "CompleteMissions.dat";
inline constexpr std::string_view kMissionsLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

struct CompletedMissionsRecord {
    std::vector<int32_t> completedMissions;  // mission indexes in the order they were met; may repeat
    int32_t selectedMissionIndex = 0;
    /// The file held a null list (no list object at all); it reads as no missions met. The writer always
    /// writes a list.
    bool listIsNull = false;
};

/// The file's bytes: header, the game's library, the CompletedMissions object (id 1), its list (id 3)
/// and the list's array (id 4), sized as a list that had the items added one by one.
std::string EncodeCompletedMissions(const CompletedMissionsRecord& record);

/// Reads a file as the writer above or the .NET build writes it: the class under any library, a null
/// list or a null backing array for no missions, an array longer than the list. Anything else fails with
/// `error` saying what and at which byte.
bool DecodeCompletedMissions(std::string_view bytes, CompletedMissionsRecord& out, std::string* error);

/// What reading the file on disk found.
enum class MissionsFileState { Missing, Read, Damaged };

/// Reads `file` into `out`; Damaged with `error` set when it cannot be read or decoded.
MissionsFileState ReadMissionsFile(const std::filesystem::path& file, CompletedMissionsRecord& out,
                                   std::string* error);
/// Replaces `file` whole (temporary file, flush, rename).
bool WriteMissionsFile(const std::filesystem::path& file, const CompletedMissionsRecord& record,
                       std::string* error);

}  // namespace bexo
