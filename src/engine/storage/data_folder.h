// The game's data folder on disk, and whole-file reads and crash-safe writes inside it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bexo {

/// $XDG_DATA_HOME/valiant-bexo, else $HOME/.local/share/valiant-bexo, else ./bexo-data.
std::filesystem::path DefaultDataDir();

/// Creates the folder (with parents) and proves it can be written. On failure `error` gets one line
/// naming the folder and the reason.
bool PrepareDataDir(const std::filesystem::path& dir, std::string* error);

/// Replaces `file` with `bytes` so that a crash or a failure at any point leaves either the old file
/// or the new one, never a mix.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error);

/// Renames a damaged `file` to "<file>.damaged-<n>", n the first number not taken, so that the evidence is
/// kept and nothing is overwritten. Returns the new path, or nothing with a one-line reason.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string* error);

inline constexpr std::size_t kDefaultReadLimit = 64u << 20;

/// The whole file, or nothing (with a one-line reason) when it is missing, unreadable or larger than
/// `maxBytes`.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error,
                                    std::size_t maxBytes = kDefaultReadLimit);

}  // namespace bexo
