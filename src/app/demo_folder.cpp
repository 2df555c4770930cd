#include "app/demo_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace bexo {

DemoFolder::DemoFolder(std::string* error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp makes a folder no one else has, readable by this user only.
    std::string name = (base / "bexo-demo-XXXXXX").string();
    if (!mkdtemp(name.data())) {
        if (error)
            *error =
                "bexo: cannot make a folder for the demo in " + base.string() + ": " + std::strerror(errno);
        return;
    }
    path_ = name;
}

DemoFolder::~DemoFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace bexo
