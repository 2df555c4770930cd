// A data folder of the demo's own: made fresh and empty in the system's temporary folder, and removed
// with everything in it when the demo is over, so a demo never touches the player's save.
#pragma once

#include <filesystem>
#include <string>

namespace bexo {

class DemoFolder {
public:
    /// Makes the folder; on failure path() is empty and `error` says why.
    explicit DemoFolder(std::string* error);
    ~DemoFolder();
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace bexo
