#include "engine/storage/settings_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace bexo {
namespace {

constexpr int kSchemaVersion = 1;
// Long enough to ride out a brief hold by a backup tool, short enough that a second copy of the game
// reports the clash at once instead of freezing on start.
constexpr int kBusyTimeoutMs = 200;
constexpr std::size_t kMaxKeysInLog = 5;
// The changes a failed save loses are few (the game writes a few dozen keys) and each one matters: the
// line names them all up to this many.
constexpr std::size_t kMaxUnsavedKeysInLog = 32;

constexpr std::string_view kTypeInt = "int";
constexpr std::string_view kTypeFloat = "float";
constexpr std::string_view kTypeString = "string";

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int ClampToInt(double d) {
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

int ClampToInt(std::int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

enum class Read { Exact, Adjusted, Unreadable };

// Hand-edited files can hold anything; a number that does not fit is pinned to the nearest end of the
// range rather than wrapped, so a huge coin count stays huge.
Read ReadInt(sqlite3_stmt* st, int col, int* out) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER: {
            const std::int64_t v = sqlite3_column_int64(st, col);
            *out = ClampToInt(v);
            return *out == v ? Read::Exact : Read::Adjusted;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(st, col);
            if (std::isnan(d)) return Read::Unreadable;
            *out = ClampToInt(d);
            return static_cast<double>(*out) == d ? Read::Exact : Read::Adjusted;
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            const std::string_view text = Trim({p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))});
            const char* end = text.data() + text.size();
            std::int64_t v = 0;
            auto r = std::from_chars(text.data(), end, v);
            if (r.ec == std::errc() && r.ptr == end) {
                *out = ClampToInt(v);
                return *out == v ? Read::Exact : Read::Adjusted;
            }
            double d = 0;
            r = std::from_chars(text.data(), end, d);
            if (text.empty() || r.ptr != end || std::isnan(d)) return Read::Unreadable;
            // Digits beyond any range still say which end they belong to.
            if (r.ec == std::errc::result_out_of_range) d = text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
            *out = ClampToInt(d);
            return static_cast<double>(*out) == d ? Read::Exact : Read::Adjusted;
        }
        default:
            return Read::Unreadable;
    }
}

Read ReadFloat(sqlite3_stmt* st, int col, float* out) {
    double d = 0;
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            d = static_cast<double>(sqlite3_column_int64(st, col));
            break;
        case SQLITE_FLOAT:
            d = sqlite3_column_double(st, col);
            break;
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            const std::string_view text = Trim({p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))});
            const char* end = text.data() + text.size();
            const auto r = std::from_chars(text.data(), end, d);
            if (text.empty() || r.ec != std::errc() || r.ptr != end) return Read::Unreadable;
            break;
        }
        default:
            return Read::Unreadable;
    }
    // A stored infinity is nobody's real setting; it would poison every sum it touched.
    if (!std::isfinite(d)) return Read::Unreadable;
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax || d < -kMax) {
        *out = d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        return Read::Adjusted;
    }
    *out = static_cast<float>(d);
    return Read::Exact;
}

Read ReadString(sqlite3_stmt* st, int col, std::string* out) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_TEXT:
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            // Numbers typed into a string row by hand read as their text.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            out->assign(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
            return Read::Exact;
        }
        default:
            return Read::Unreadable;
    }
}

std::string_view ColumnText(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) != SQLITE_TEXT) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))};
}

// The value (column 2) of a row read as the type its type column (1) names; `Variant` is the store's Value.
template <class Variant>
Read ReadTypedValue(sqlite3_stmt* st, Variant* value) {
    const std::string_view type = ColumnText(st, 1);
    Read read = Read::Unreadable;
    if (type == kTypeInt) {
        int v = 0;
        read = ReadInt(st, 2, &v);
        *value = v;
    } else if (type == kTypeFloat) {
        float v = 0;
        read = ReadFloat(st, 2, &v);
        *value = v;
    } else if (type == kTypeString) {
        std::string v;
        read = ReadString(st, 2, &v);
        *value = std::move(v);
    }
    return read;
}

void AppendKeyList(std::string& line, const std::vector<std::string>& keys, std::size_t total) {
    line += " (";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) line += ", ";
        line += keys[i];
    }
    if (total > keys.size()) line += ", ...";
    line += ")";
}

std::string Timestamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool Exists(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// A file set aside (damaged, or another program's) is evidence and maybe someone's data, so it is renamed,
// never removed. Its -wal travels with it under the matching name, so the pair still opens as one database.
bool MoveAside(const std::filesystem::path& file, std::string_view tag, std::string_view what,
               std::filesystem::path* moved, std::string* error) {
    const std::string base = file.string() + "." + std::string(tag) + "-" + Timestamp();
    std::filesystem::path target = base;
    for (int n = 2; Exists(target) || Exists(target.string() + "-wal"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    if (::rename(file.c_str(), target.c_str()) != 0 && errno != ENOENT) {
        SetError(error, "settings database " + file.string() + " " + std::string(what) +
                            " and could not be moved aside: " + std::strerror(errno));
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string from = file.string() + suffix;
        const std::string to = target.string() + suffix;
        if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) {
            SetError(error, "settings database " + file.string() + " " + std::string(what) + " and its " +
                                suffix + " file could not be moved aside: " + std::strerror(errno));
            return false;
        }
    }
    *moved = target;
    return true;
}

// Mode bits count as well as access(): a file the player marked read-only stays untouched even for root.
bool IsReadOnlyFile(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & S_IWUSR) == 0 || ::access(p.c_str(), W_OK) != 0;
}

// A settings file is a few kilobytes; a damaged one far larger than this is not worth reading into memory.
constexpr std::size_t kSalvageReadLimit = 64u << 20;
// Rows are looked up one rowid at a time past a broken page; the probe stops this far beyond the highest
// rowid seen, and never goes past kMaxProbe.
constexpr std::int64_t kProbeSlack = 256;
constexpr std::int64_t kMaxProbe = 200000;

bool ValidPageSize(unsigned size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

void Put32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// A header rebuilt from nothing but the page size: the rest of page 1 (the schema's b-tree) and the pages
// after it are left as they are, so whatever rows survive can be read again.
void RebuildHeader(std::string& bytes, unsigned pageSize) {
    auto* h = reinterpret_cast<unsigned char*>(bytes.data());
    std::memset(h, 0, 100);
    std::memcpy(h, "SQLite format 3", 16);
    h[16] = static_cast<unsigned char>(pageSize == 65536 ? 0 : pageSize >> 8);
    h[17] = static_cast<unsigned char>(pageSize == 65536 ? 1 : pageSize & 0xff);
    h[18] = h[19] = 1;
    h[21] = 64;
    h[22] = 32;
    h[23] = 32;
    Put32(h + 24, 1);  // change counter
    Put32(h + 40, 1);  // schema cookie
    Put32(h + 44, 4);  // schema format
    Put32(h + 56, 1);  // UTF-8
    Put32(h + 92, 1);  // version-valid-for, equal to the change counter
    Put32(h + 96, SQLITE_VERSION_NUMBER);
}

std::unique_ptr<SettingsStore>& StandIn() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

SettingsStore* boundStore = nullptr;

}  // namespace

struct SettingsStore::Statements {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* deleteOne = nullptr;
    sqlite3_stmt* deleteAll = nullptr;

    ~Statements() {
        for (sqlite3_stmt* s : {begin, commit, upsert, deleteOne, deleteAll})
            sqlite3_finalize(s);
    }
};

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    if (db_) Save();
    CloseDatabase();
}

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file, std::string* error) {
    const std::filesystem::path dir =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // SQLite would only say "unable to open database file"; the player needs to know which folder and why.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        SetError(error, "settings folder " + dir.string() + " cannot be written: " + std::strerror(errno));
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetError(error, "settings folder " + dir.string() + " cannot be written: not a folder");
        return nullptr;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        SetError(error, "settings folder " + dir.string() + " cannot be written: " + std::strerror(errno));
        return nullptr;
    }

    for (const char* suffix : {"", "-wal"}) {
        const std::filesystem::path part = file.string() + suffix;
        if (IsReadOnlyFile(part)) {
            SetError(error, "settings database " + part.string() +
                                " is read-only, so nothing could be saved: make it writable (chmod u+w " +
                                part.string() + ") or move it out of " + dir.string() + " to start afresh");
            return nullptr;
        }
    }

    KeyMap<Value> salvaged;
    std::optional<Recovery> recovery;
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<SettingsStore> store(new SettingsStore());
        store->file_ = file;
        std::string damage;
        const OpenResult result = store->OpenDatabase(&damage, error);
        if (result == OpenResult::Ok) {
            if (recovery) {
                recovery->rowsKept = salvaged.size();
                for (auto& [key, value] : salvaged)
                    store->values_.insert_or_assign(key, Entry{std::move(value), true});
                store->dirty_ = !salvaged.empty();
                store->Save();
                store->recovery_ = std::move(recovery);
            }
            return store;
        }
        // A damaged file is read for what it still holds before it goes aside: this connection also sees
        // the -wal, which holds the latest saves until they are checkpointed.
        if (result == OpenResult::Damaged && store->db_) SalvageRows(store->db_, salvaged);
        store->CloseDatabase();
        if (result == OpenResult::Failed) return nullptr;
        if (attempt > 0) {
            SetError(error, "settings database " + file.string() + " cannot be started afresh: " + damage);
            return nullptr;
        }
        const bool foreign = result == OpenResult::Foreign;
        std::filesystem::path moved;
        if (!MoveAside(file, foreign ? "not-ours" : "damaged",
                       foreign ? "belongs to another program" : "is damaged", &moved, error))
            return nullptr;
        if (foreign) {
            Debug::LogWarning("settings database " + file.string() + " is not this game's (" + damage +
                              "); moved it to " + moved.string() + " and started a fresh one");
        } else {
            // Where the open connection could read nothing (a smashed header), the file's own bytes may.
            if (salvaged.empty()) SalvageFile(moved, salvaged);
            Debug::LogWarning("settings database " + file.string() + " was damaged (" + damage +
                              "); moved it to " + moved.string() + " and started a fresh one with the " +
                              std::to_string(salvaged.size()) + " setting(s) that could still be read");
        }
        recovery = Recovery{moved, foreign, 0};
    }
}

std::string SettingsStore::TakeRecoveryNotice() {
    if (!recovery_ || noticeTaken_) return {};
    noticeTaken_ = true;
    const std::string where = recovery_->movedTo.string();
    if (recovery_->foreign)
        return "The settings file belonged to another program, so the game starts afresh. That file is kept "
               "at " +
               where;
    if (recovery_->rowsKept == 0)
        return "Your saved progress was damaged and nothing could be recovered, so the game starts afresh. "
               "The old file is kept at " +
               where;
    return "Your saved progress was damaged; " + std::to_string(recovery_->rowsKept) +
           " setting(s) were recovered. The old file is kept at " + where;
}

SettingsStore::OpenResult SettingsStore::OpenDatabase(std::string* damage, std::string* error) {
    const std::string name = file_.string();
    int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        SetError(error, "cannot open settings database " + name + ": " +
                            (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return OpenResult::Failed;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Closing normally checkpoints the -wal into the main file. Until the file is known good that
    // would rewrite the very evidence we move aside, so it waits until the end of a clean open.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](int code) {
        if (IsDamage(code)) {
            *damage = sqlite3_errmsg(db_);
            return OpenResult::Damaged;
        }
        if (IsBusy(code)) {
            SetError(error, "settings database " + name +
                                " is in use by another program (is another copy of the game running?)");
        } else {
            SetError(error, "cannot open settings database " + name + ": " + sqlite3_errmsg(db_));
        }
        return OpenResult::Failed;
    };
    // Runs one statement and hands back its first column of its first row.
    auto query = [&](const char* sql, std::string* firstRow) {
        sqlite3_stmt* st = nullptr;
        int code = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(st);
            if (code == SQLITE_ROW) {
                if (firstRow) {
                    const unsigned char* text = sqlite3_column_text(st, 0);
                    *firstRow = text ? reinterpret_cast<const char*>(text) : "";
                }
                while ((code = sqlite3_step(st)) == SQLITE_ROW) {
                }
            }
            if (code == SQLITE_DONE) code = SQLITE_OK;
        }
        sqlite3_finalize(st);
        return code;
    };

    // Exclusive locking, set before the first read, keeps the file locked for the whole session so a
    // second copy of the game cannot write the same store; it also keeps WAL's index in our memory
    // instead of a -shm file.
    if ((rc = query("PRAGMA locking_mode=EXCLUSIVE", nullptr)) != SQLITE_OK) return fail(rc);
    // Everything up to the first write only reads, so a file found damaged goes aside exactly as it was.
    std::string check;
    if ((rc = query("PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        *damage = "integrity check: " + check;
        return OpenResult::Damaged;
    }
    const OpenResult loaded = LoadRows(damage, error);
    if (loaded != OpenResult::Ok) return loaded;
    if (sqlite3_db_readonly(db_, "main") == 1) {
        SetError(error, "settings database " + name +
                            " is read-only, so nothing could be saved: make it writable or move it away to "
                            "start afresh");
        return OpenResult::Failed;
    }

    std::string mode;
    if ((rc = query("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
    if (mode != "wal")
        Debug::LogWarning("settings database " + name + " runs without WAL (journal mode " + mode + ")");
    if ((rc = query("PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK) return fail(rc);
    std::string version;
    if ((rc = query("PRAGMA user_version", &version)) != SQLITE_OK) return fail(rc);
    // A newer build may have moved the version on; keep its number rather than claim the file back.
    const int fileVersion = std::max(kSchemaVersion, std::atoi(version.c_str()));
    // The write takes the exclusive lock now rather than at the first save, and proves the file is
    // writable while the player can still be told.
    const std::string setup =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
        "PRAGMA user_version=" +
        std::to_string(fileVersion) + ";COMMIT;";
    rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    stmts_ = std::make_unique<Statements>();
    const struct {
        sqlite3_stmt** slot;
        const char* sql;
    } prepared[] = {
        {&stmts_->begin, "BEGIN IMMEDIATE"},
        {&stmts_->commit, "COMMIT"},
        {&stmts_->upsert,
         "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&stmts_->deleteOne, "DELETE FROM settings WHERE key = ?1"},
        {&stmts_->deleteAll, "DELETE FROM settings"},
    };
    for (const auto& p : prepared) {
        rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.slot, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

SettingsStore::OpenResult SettingsStore::LoadRows(std::string* damage, std::string* error) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT type, name, tbl_name FROM sqlite_master", -1, &st, nullptr);
    std::string kind;
    std::vector<std::string> others;
    std::size_t otherCount = 0;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const std::string_view type = ColumnText(st, 0), objectName = ColumnText(st, 1);
            if (ColumnText(st, 2) == "settings") {
                if (objectName == "settings") kind = std::string(type);
                continue;
            }
            if (objectName.substr(0, 7) == "sqlite_") continue;  // SQLite's own bookkeeping
            if (others.size() < kMaxKeysInLog) others.emplace_back(objectName);
            ++otherCount;
        }
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (rc != SQLITE_DONE) {
        if (IsDamage(rc)) {
            *damage = sqlite3_errmsg(db_);
            return OpenResult::Damaged;
        }
        SetError(error, "cannot read settings database " + file_.string() + ": " + sqlite3_errmsg(db_));
        return OpenResult::Failed;
    }
    // Our file holds the settings table and its index, nothing else; anything more is another program's
    // data, which must not be written into.
    if (otherCount > 0) {
        *damage = std::string(kind.empty() ? "it has no settings table and holds " : "it also holds ") +
                  std::to_string(otherCount) + " object(s) of its own";
        AppendKeyList(*damage, others, otherCount);
        return OpenResult::Foreign;
    }
    if (kind.empty()) return OpenResult::Ok;  // a new file
    if (kind != "table") {
        *damage = "\"settings\" is a " + kind + ", not a table";
        return OpenResult::Damaged;
    }
    rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        // A settings table we cannot read as ours is as good as damaged: keep it, start anew.
        const int primary = rc & 0xff;
        if (IsBusy(rc) || primary == SQLITE_NOMEM || primary == SQLITE_IOERR) {
            SetError(error, "cannot read settings database " + file_.string() + ": " + sqlite3_errmsg(db_));
            return OpenResult::Failed;
        }
        *damage = sqlite3_errmsg(db_);
        return OpenResult::Damaged;
    }
    std::vector<std::string> unreadableKeys, adjustedKeys;
    std::size_t unreadableCount = 0, adjustedCount = 0, nameless = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
            ++nameless;
            continue;
        }
        const std::string_view key = ColumnText(st, 0);
        Value value;
        const Read read = ReadTypedValue(st, &value);
        if (read == Read::Unreadable) {
            unreadable_.emplace(key);
            if (unreadableKeys.size() < kMaxKeysInLog) unreadableKeys.emplace_back(key);
            ++unreadableCount;
            continue;
        }
        if (read == Read::Adjusted) {
            if (adjustedKeys.size() < kMaxKeysInLog) adjustedKeys.emplace_back(key);
            ++adjustedCount;
        }
        values_.insert_or_assign(std::string(key), Entry{std::move(value), false});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        if (IsDamage(rc)) {
            *damage = sqlite3_errmsg(db_);
            return OpenResult::Damaged;
        }
        SetError(error, "cannot read settings database " + file_.string() + ": " + sqlite3_errmsg(db_));
        return OpenResult::Failed;
    }

    if (unreadableCount + adjustedCount + nameless > 0) {
        std::string line = "settings database " + file_.string() + ":";
        if (unreadableCount) {
            line += " ignored " + std::to_string(unreadableCount) + " unreadable value(s)";
            AppendKeyList(line, unreadableKeys, unreadableCount);
        }
        if (adjustedCount) {
            if (unreadableCount) line += ";";
            line += " clamped " + std::to_string(adjustedCount) + " value(s) to their type's range";
            AppendKeyList(line, adjustedKeys, adjustedCount);
        }
        if (nameless) {
            if (unreadableCount || adjustedCount) line += ";";
            line += " skipped " + std::to_string(nameless) + " row(s) whose key is not text";
        }
        Debug::LogWarning(line);
    }
    return OpenResult::Ok;
}

void SettingsStore::SalvageRows(sqlite3* db, KeyMap<Value>& out) {
    std::int64_t maxRowid = 0;
    // Takes the row under the statement (key, type, value, rowid) if its key is text and its value reads
    // as its type.
    auto take = [&](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 3) == SQLITE_INTEGER)
            maxRowid = std::max(maxRowid, static_cast<std::int64_t>(sqlite3_column_int64(st, 3)));
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) return;
        const std::string_view key = ColumnText(st, 0);
        if (out.find(key) != out.end()) return;
        Value value;
        if (ReadTypedValue(st, &value) != Read::Unreadable) out.emplace(std::string(key), std::move(value));
    };
    // Runs `sql` and takes rows until it ends or runs into a broken page; `bind` sets its parameter.
    auto scan = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return;
        }
        if (bind) bind(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            take(st);
        sqlite3_finalize(st);
    };
    // A broken page stops a scan; walking in from both ends reaches the rows on either side of it.
    scan("SELECT key, type, value, rowid FROM settings ORDER BY rowid", nullptr);
    scan("SELECT key, type, value, rowid FROM settings ORDER BY rowid DESC", nullptr);
    // Rows between two broken pages are found one rowid at a time.
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value, rowid FROM settings WHERE rowid = ?1", -1, &probe,
                           nullptr) == SQLITE_OK) {
        const std::int64_t last = std::min(maxRowid + kProbeSlack, kMaxProbe);
        for (std::int64_t id = 1; id <= last; ++id) {
            sqlite3_bind_int64(probe, 1, id);
            if (sqlite3_step(probe) == SQLITE_ROW) take(probe);
            sqlite3_reset(probe);
        }
    }
    sqlite3_finalize(probe);
    // The key index is a second copy of every key, which reaches rows whose rowid lies beyond the probe.
    std::vector<std::string> keys;
    for (const char* sql :
         {"SELECT key FROM settings INDEXED BY sqlite_autoindex_settings_1 ORDER BY key",
          "SELECT key FROM settings INDEXED BY sqlite_autoindex_settings_1 ORDER BY key DESC"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const std::string_view key = ColumnText(st, 0);
                if (!key.empty() && out.find(key) == out.end()) keys.emplace_back(key);
            }
        }
        sqlite3_finalize(st);
    }
    for (const std::string& key : keys)
        scan("SELECT key, type, value, rowid FROM settings WHERE key = ?1", [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        });
}

void SettingsStore::SalvageFile(const std::filesystem::path& file, KeyMap<Value>& out) {
    std::optional<std::string> bytes = ReadFile(file, nullptr, kSalvageReadLimit);
    if (!bytes || bytes->size() < 512) return;
    auto readCopy = [&](const std::string& image) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
        if (buffer) {
            std::memcpy(buffer, image.data(), image.size());
            const auto size = static_cast<sqlite3_int64>(image.size());
            // The copy is read in memory, so the file kept aside is never touched.
            if (sqlite3_deserialize(db, "main", buffer, size, size,
                                    SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) ==
                SQLITE_OK)
                SalvageRows(db, out);
        }
        sqlite3_close(db);
    };
    // The copy is read as a plain file (a -wal that belongs to it cannot be read in memory), cut to whole
    // pages, with its size in pages set from its length: a truncated file's header still claims the pages it
    // lost, and the schema would read as broken. A page cut short is dropped rather than filled, so no row
    // reads zeros for the part of it that is gone.
    auto attempt = [&](unsigned pageSize, bool rebuild) {
        if (bytes->size() < pageSize) return false;
        std::string image = *bytes;
        image.resize(image.size() / pageSize * pageSize);
        if (rebuild) RebuildHeader(image, pageSize);
        auto* h = reinterpret_cast<unsigned char*>(image.data());
        h[18] = h[19] = 1;
        Put32(h + 28, static_cast<std::uint32_t>(image.size() / pageSize));
        std::memcpy(h + 92, h + 24, 4);  // the size counts only while these two agree
        readCopy(image);
        return !out.empty();
    };
    const unsigned named = (static_cast<unsigned>(static_cast<unsigned char>((*bytes)[16])) << 8) |
                           static_cast<unsigned char>((*bytes)[17]);
    const unsigned namedSize = named == 1 ? 65536 : named;
    const bool magic = bytes->compare(0, 16, std::string_view("SQLite format 3\0", 16)) == 0;
    if (magic && ValidPageSize(namedSize) && attempt(namedSize, false)) return;
    // A smashed header: try it rebuilt, with the page size it names if that is one, else the usual ones.
    std::vector<unsigned> sizes;
    if (ValidPageSize(namedSize)) sizes.push_back(namedSize);
    for (unsigned size : {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u})
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    for (unsigned size : sizes)
        if (attempt(size, true)) return;
}

int SettingsStore::StoredInt(std::string_view key, int def) const {
    if (!db_) return def;
    sqlite3_stmt* st = nullptr;
    int result = def;
    if (sqlite3_prepare_v2(db_, "SELECT type, value FROM settings WHERE key = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int v = 0;
        if (sqlite3_step(st) == SQLITE_ROW && ColumnText(st, 0) == kTypeInt &&
            ReadInt(st, 1, &v) != Read::Unreadable)
            result = v;
    }
    sqlite3_finalize(st);
    return result;
}

std::string SettingsStore::UnsavedSummary() const {
    if (!dirty_) return {};
    std::vector<std::string> keys;
    std::size_t count = 0;
    auto note = [&](std::string_view key) {
        if (keys.size() < kMaxUnsavedKeysInLog) keys.emplace_back(key);
        ++count;
    };
    for (const auto& [key, entry] : values_)
        if (entry.dirty && !std::holds_alternative<std::monostate>(entry.value)) note(key);
    for (const std::string& key : deleted_)
        note(key);
    std::string line = "settings database " + file_.string() + " could not save ";
    if (wipeAll_) line += count ? "the reset of every setting and " : "the reset of every setting";
    if (count) {
        line += std::to_string(count) + " change(s)";
        AppendKeyList(line, keys, count);
    }
    if (!lastFailure_.empty()) line += ": " + lastFailure_;
    return line;
}

void SettingsStore::CloseDatabase() {
    stmts_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SettingsStore::GetInt(std::string_view key, int def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second.value);
    return v ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second.value)) return *v;
    }
    return std::string(def);
}

bool SettingsStore::HasKey(std::string_view key) const {
    const auto it = values_.find(key);
    return it != values_.end() && !std::holds_alternative<std::monostate>(it->second.value);
}

void SettingsStore::Declare(std::string_view key) {
    if (values_.find(key) == values_.end()) values_.emplace(std::string(key), Entry{});
}

SettingsStore::Entry& SettingsStore::Put(std::string_view key) {
    if (!deleted_.empty()) {
        if (const auto d = deleted_.find(key); d != deleted_.end()) deleted_.erase(d);
    }
    if (!unreadable_.empty()) {
        if (const auto u = unreadable_.find(key); u != unreadable_.end()) unreadable_.erase(u);
    }
    dirty_ = true;
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    it->second.dirty = true;
    return it->second;
}

// Game code tends to write the same value every frame; only a real change may cost a disk write.
void SettingsStore::SetInt(std::string_view key, int value) {
    if (const auto it = values_.find(key); it != values_.end()) {
        if (const int* v = std::get_if<int>(&it->second.value); v && *v == value) return;
    }
    Put(key).value = value;
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        if (!warnedNonFinite_) {
            Debug::LogWarning("settings: refused to store a non-finite number under \"" + std::string(key) +
                              "\"");
            warnedNonFinite_ = true;
        }
        return;
    }
    if (const auto it = values_.find(key); it != values_.end()) {
        // Compared by bits so that -0 over 0 still counts as a change.
        if (const float* v = std::get_if<float>(&it->second.value);
            v && std::bit_cast<std::uint32_t>(*v) == std::bit_cast<std::uint32_t>(value))
            return;
    }
    Put(key).value = value;
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    if (const auto it = values_.find(key); it != values_.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second.value); v && *v == value) return;
    }
    Entry& e = Put(key);
    if (std::string* s = std::get_if<std::string>(&e.value)) {
        s->assign(value);
    } else {
        e.value = std::string(value);
    }
}

void SettingsStore::DeleteKey(std::string_view key) {
    bool onDisk = false;
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        onDisk = true;
    }
    if (const auto u = unreadable_.find(key); u != unreadable_.end()) {
        unreadable_.erase(u);
        onDisk = true;
    }
    if (!onDisk) return;
    if (db_) deleted_.emplace(key);
    dirty_ = true;
}

void SettingsStore::DeleteAll() {
    values_.clear();
    deleted_.clear();
    unreadable_.clear();
    wipeAll_ = true;
    dirty_ = true;
}

bool SettingsStore::WriteChanges(std::string* failure) {
    auto run = [&](sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok) {
            *failure = sqlite3_errmsg(db_);
            // "disk I/O error" alone does not tell a full disk from a file grown too large or a lost device.
            if (const int sys = sqlite3_system_errno(db_); sys != 0)
                *failure += std::string(" (") + std::strerror(sys) + ")";
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return ok;
    };
    if (!run(stmts_->begin)) return false;
    if (wipeAll_ && !run(stmts_->deleteAll)) return false;
    for (const std::string& key : deleted_) {
        sqlite3_bind_text(stmts_->deleteOne, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (!run(stmts_->deleteOne)) return false;
    }
    for (const auto& [key, entry] : values_) {
        if (!entry.dirty || std::holds_alternative<std::monostate>(entry.value)) continue;
        sqlite3_stmt* up = stmts_->upsert;
        sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&entry.value)) {
            sqlite3_bind_text(up, 2, kTypeInt.data(), static_cast<int>(kTypeInt.size()), SQLITE_STATIC);
            sqlite3_bind_int64(up, 3, *i);
        } else if (const float* f = std::get_if<float>(&entry.value)) {
            sqlite3_bind_text(up, 2, kTypeFloat.data(), static_cast<int>(kTypeFloat.size()), SQLITE_STATIC);
            sqlite3_bind_double(up, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(entry.value);
            sqlite3_bind_text(up, 2, kTypeString.data(), static_cast<int>(kTypeString.size()), SQLITE_STATIC);
            sqlite3_bind_text64(up, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        if (!run(up)) return false;
    }
    return run(stmts_->commit);
}

bool SettingsStore::Save() {
    lastFlush_ = now_;
    if (!dirty_) return true;
    if (db_) {
        std::string failure;
        if (!WriteChanges(&failure)) {
            lastFailure_ = failure;
            // A failed COMMIT may already have rolled back; only an open transaction needs undoing.
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!writeFailing_) {
                Debug::LogError("settings database " + file_.string() + " could not be written (" + failure +
                                "); the changes are kept and will be written on the next try");
                writeFailing_ = true;
            }
            return false;
        }
        if (writeFailing_) {
            Debug::Log("settings database " + file_.string() + " written again after earlier failures");
            writeFailing_ = false;
        }
    }
    for (auto& [key, entry] : values_)
        entry.dirty = false;
    deleted_.clear();
    wipeAll_ = false;
    dirty_ = false;
    return true;
}

void SettingsStore::Tick(double realSeconds) {
    now_ = realSeconds;
    if (!dirty_ || realSeconds - lastFlush_ < kFlushInterval) return;
    Save();
}

void PlayerPrefs::Bind(SettingsStore* store) {
    boundStore = store;
    StandIn().reset();
}

SettingsStore* PlayerPrefs::Store() {
    if (boundStore) return boundStore;
    auto& standIn = StandIn();
    if (!standIn) standIn = SettingsStore::InMemory();
    return standIn.get();
}

SettingsInspection SettingsStore::Inspect(const std::filesystem::path& file) {
    SettingsInspection out;
    if (!Exists(file)) return out;
    out.exists = true;
    const std::string name = file.string();
    // SQLite makes a -shm beside a database with a write-ahead log even when it only reads, so the file and
    // its log are read from a copy in a folder of our own, which goes when the inspection ends.
    struct Scratch {
        std::filesystem::path dir;
        ~Scratch() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } scratch;
    std::string pattern = (std::filesystem::temp_directory_path() / "bexo-inspect-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        out.problems.push_back(name + ": cannot be read (no scratch folder: " + std::strerror(errno) + ")");
        return out;
    }
    scratch.dir = pattern;
    const std::filesystem::path copy = scratch.dir / "settings.db";
    std::error_code ec;
    std::filesystem::copy_file(file, copy, ec);
    if (!ec && Exists(name + "-wal")) std::filesystem::copy_file(name + "-wal", copy.string() + "-wal", ec);
    if (ec) {
        out.problems.push_back(name + ": cannot be read (" + ec.message() + ")");
        return out;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        out.problems.push_back(name + ": cannot be opened (" + (db ? sqlite3_errmsg(db) : "out of memory") +
                               ")");
        sqlite3_close(db);
        return out;
    }
    auto problem = [&](std::string line) { out.problems.push_back(name + ": " + std::move(line)); };
    auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                row(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) problem(std::string("cannot be read (") + sqlite3_errmsg(db) + ")");
        return rc == SQLITE_DONE;
    };
    bool hasTable = false;
    if (!each("SELECT type, name, tbl_name FROM sqlite_master", [&](sqlite3_stmt* st) {
            const std::string_view type = ColumnText(st, 0), objectName = ColumnText(st, 1);
            if (ColumnText(st, 2) == "settings") {
                if (objectName == "settings") hasTable = type == "table";
            } else if (objectName.substr(0, 7) != "sqlite_") {
                problem("holds " + std::string(type) + " \"" + std::string(objectName) +
                        "\", which is not the game's: this is another program's file");
            }
        })) {
        sqlite3_close(db);
        return out;
    }
    each("PRAGMA quick_check", [&](sqlite3_stmt* st) {
        if (ColumnText(st, 0) != "ok") problem("is damaged: " + std::string(ColumnText(st, 0)));
    });
    if (hasTable) {
        each("SELECT key, type, value FROM settings ORDER BY key", [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
                problem("a row has no text key");
                return;
            }
            const std::string key(ColumnText(st, 0));
            Value value;
            const Read read = ReadTypedValue(st, &value);
            if (read == Read::Unreadable) {
                problem("\"" + key + "\" does not read as its type \"" + std::string(ColumnText(st, 1)) +
                        "\"");
                return;
            }
            if (read == Read::Adjusted) problem("\"" + key + "\" reads only after an adjustment to its type");
            if (const int* i = std::get_if<int>(&value))
                out.rows.push_back({key, *i});
            else if (const float* f = std::get_if<float>(&value))
                out.rows.push_back({key, *f});
            else if (const std::string* t = std::get_if<std::string>(&value))
                out.rows.push_back({key, *t});
        });
    } else if (out.problems.empty()) {
        problem("has no settings table");
    }
    sqlite3_close(db);
    return out;
}

}  // namespace bexo
