/*
 * Picks the game's data folder, checks that it can be written, and reads, replaces or sets aside
 * whole files using POSIX calls. Failures come back as false or an empty optional with a one-line
 * reason, built from errno; cleanup calls can overwrite errno, so it is saved before them. Both
 * the probe and the atomic write send their bytes through one write loop, and replacing or moving
 * a file ends with a sync of its folder. No state is kept between calls.
 */
#include "engine/storage/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bexo {
namespace {

// Callers that don't need the reason may pass null; the message is then dropped.
void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// EINTR and short writes are normal on some filesystems; only a real error stops us.
bool WriteAll(int fd, std::string_view bytes) {
    // Empty input skips the loop and succeeds, so an atomic write of no bytes still produces an
    // empty file. On failure errno is left as write set it, for the caller to report.
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write moves on by what was taken: with 10 bytes and a write of 4, the next pass
        // starts at byte 4 with 6 left.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Without this the rename itself may not survive a power cut, though the data it points at would.
void SyncFolder(const std::filesystem::path& dir) {
    // A bare file name has an empty parent path, which means the working folder. Failures here are
    // ignored because the new name is already in place by the time this runs.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and would move with the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "valiant-bexo";
    }
    // An empty HOME counts as unset; otherwise the path would start at ".local" in the working
    // folder.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "valiant-bexo";
    }
    return std::filesystem::path(".") / "bexo-data";
}

bool PrepareDataDir(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        SetError(error, "cannot create data folder " + dir.string() + ": " + ec.message());
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        SetError(error, "data folder " + dir.string() + " is not a folder");
        return false;
    }
    // Permission bits do not tell the whole story (read-only mounts, quotas, root), so try for real.
    const std::filesystem::path probe = dir / (".write-probe-" + std::to_string(::getpid()));
    // The process id keeps two running games from sharing a probe, and O_TRUNC lets a leftover one
    // with the same name be reused.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(error, "data folder " + dir.string() + " cannot be written: " + std::strerror(errno));
        return false;
    }
    const bool wrote = WriteAll(fd, "x");
    // Taken before close and unlink, which may change errno; it only has meaning when the write
    // failed.
    const int writeErrno = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) {
        SetError(error, "data folder " + dir.string() + " cannot be written: " + std::strerror(writeErrno));
        return false;
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    const std::filesystem::path dir = file.parent_path();
    // Same folder as the target so the rename cannot cross filesystems; hidden so nobody mistakes it.
    std::string tempName = ".";
    // For "save.json" the pattern is ".save.json.tmp-XXXXXX"; mkstemp needs the six X's at the
    // very end.
    tempName += file.filename().string();
    tempName += ".tmp-XXXXXX";
    std::string pattern = (dir / tempName).string();
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    // tmp points into this buffer, which must not be resized afterwards.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        SetError(error, "cannot write " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    const char* tmp = name.data();
    // The error number is passed in because the unlink may replace errno before the message is
    // built.
    auto fail = [&](int err) {
        ::unlink(tmp);
        SetError(error, "cannot write " + file.string() + ": " + std::strerror(err));
        return false;
    };
    if (!WriteAll(fd, bytes)) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    // The data must reach the disk before the rename, or a power cut could leave the target's name
    // on incomplete contents.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    // close can still report a delayed write error, so the old file is replaced only after it
    // succeeds.
    if (::close(fd) != 0) return fail(errno);
    if (::rename(tmp, file.c_str()) != 0) return fail(errno);
    SyncFolder(dir);
    return true;
}

std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string* error) {
    // If ".damaged-1" exists, link fails with EEXIST and the loop tries ".damaged-2", up to 1000.
    for (int n = 1; n <= 1000; ++n) {
        const std::filesystem::path target = file.string() + ".damaged-" + std::to_string(n);
        // A hard link never replaces an existing name; the original name goes once the copy is safe.
        if (::link(file.c_str(), target.c_str()) == 0) {
            // If the old name can't be removed, the new link is taken away again, so the file
            // doesn't stay under two names.
            if (::unlink(file.c_str()) != 0) {
                const int err = errno;
                ::unlink(target.c_str());
                SetError(error, "cannot move " + file.string() + " aside: " + std::strerror(err));
                return std::nullopt;
            }
            SyncFolder(file.parent_path());
            return target;
        }
        if (errno == EEXIST) continue;
        // Only errors that suggest linking itself isn't possible here go on to the rename; others,
        // such as a missing file, end the search at once.
        if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) {
            SetError(error, "cannot move " + file.string() + " aside: " + std::strerror(errno));
            return std::nullopt;
        }
        // Folders without hard links: a rename, after making sure the name is free.
        std::error_code ec;
        if (std::filesystem::exists(target, ec)) continue;
        if (::rename(file.c_str(), target.c_str()) != 0) {
            SetError(error, "cannot move " + file.string() + " aside: " + std::strerror(errno));
            return std::nullopt;
        }
        SyncFolder(file.parent_path());
        return target;
    }
    SetError(error, "cannot move " + file.string() + " aside: a thousand damaged copies are already kept");
    return std::nullopt;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error,
                                    std::size_t maxBytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot read " + file.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // Asking the open descriptor rather than the path makes the checks apply to the very file that
    // is read.
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        SetError(error, "cannot read " + file.string() + ": " + std::strerror(err));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        SetError(error, "cannot read " + file.string() + ": not a regular file");
        return std::nullopt;
    }
    // A file of exactly maxBytes is accepted, here and in the loop below.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        SetError(error,
                 "cannot read " + file.string() + ": larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            SetError(error, "cannot read " + file.string() + ": " + std::strerror(err));
            return std::nullopt;
        }
        // The end is where read returns 0, not the size seen earlier, so a file that shrank still
        // reads cleanly. An empty file gives an empty string, not an empty optional.
        if (n == 0) break;
        // The file may grow while we read it; the limit holds regardless.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            SetError(error,
                     "cannot read " + file.string() + ": larger than " + std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace bexo
