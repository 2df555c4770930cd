// The game's persistent key-value settings: typed values kept in memory and flushed to an SQLite file,
// plus the static PlayerPrefs facade that game code calls.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bexo {

/// Where the app keeps the store inside the data folder.
inline constexpr std::string_view kSettingsFileName = "settings.db";

/// What a settings file holds, read without changing it or anything beside it.
struct SettingsInspection {
    struct Row {
        std::string key;
        std::variant<int, float, std::string> value;
    };
    bool exists = false;
    std::vector<Row> rows;              // every row that reads as its type, in key order
    std::vector<std::string> problems;  // one line each: damage, another program's file, unreadable rows
};

/// Typed settings by key. Single-threaded: the frame loop owns it.
class SettingsStore {
public:
    /// A store with no file behind it; Save succeeds and keeps nothing.
    static std::unique_ptr<SettingsStore> InMemory();
    /// Opens or creates the database and holds it for the life of the store, so no second copy of the
    /// game can write it. A damaged file is moved aside and a fresh one started with every row that could
    /// still be read; another program's database in its place is moved aside too. Returns nullptr with a
    /// one-line `error` when the file is in use, read-only, or its folder cannot be written.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file, std::string* error);
    /// Reads `file` read-only: nothing is created, moved or written, and a damaged file is only described.
    static SettingsInspection Inspect(const std::filesystem::path& file);

    /// What Open did with a file it could not use as it was.
    struct Recovery {
        std::filesystem::path movedTo;  // where the old file is kept
        bool foreign = false;           // another program's database rather than a damaged one of ours
        std::size_t rowsKept = 0;       // settings carried into the fresh file
    };
    /// Set when Open moved the file aside; empty for a file that opened as it was.
    const std::optional<Recovery>& recovery() const { return recovery_; }
    /// A short message for the player about the recovery, handed out once: empty on every later call and
    /// when nothing was moved aside.
    std::string TakeRecoveryNotice();

    /// Writes whatever is still unsaved.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// A key stored with another type reads as the default.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;

    void SetInt(std::string_view key, int value);
    /// NaN and infinity are not stored (the key keeps its old value).
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;

    /// Makes room for a key the game will write during play, so the first write allocates nothing. The

    /// key still reads as missing until it is set.

    void Declare(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes changed and deleted keys now, in one transaction. On failure the changes stay pending.
    bool Save();
    /// Once per frame with real time since start: saves when something changed and 5 s have passed
    /// since the last save.
    void Tick(double realSeconds);

    static constexpr double kFlushInterval = 5.0;

    bool HasUnsavedChanges() const { return dirty_; }
    /// The int under `key` as the file holds it after the last successful save, not counting changes still
    /// pending; `def` when the file holds none (and always for an in-memory store, which keeps nothing).
    int StoredInt(std::string_view key, int def = 0) const;
    /// One line naming the changes the file does not hold yet and why the last write failed; empty when
    /// everything is saved.
    std::string UnsavedSummary() const;
    /// Empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using KeyMap = std::unordered_map<std::string, V, KeyHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
    // monostate: a declared key that holds no value yet (see Declare).
    using Value = std::variant<std::monostate, int, float, std::string>;
    struct Entry {
        Value value;
        bool dirty = false;
    };
    struct Statements;
    // Foreign: a sound database that is not ours (other tables, no settings table).
    enum class OpenResult { Ok, Damaged, Foreign, Failed };

    SettingsStore();
    OpenResult OpenDatabase(std::string* damage, std::string* error);
    OpenResult LoadRows(std::string* damage, std::string* error);
    // Every settings row of a damaged database that can still be read, each value checked for its type.
    static void SalvageRows(sqlite3* db, KeyMap<Value>& out);
    static void SalvageFile(const std::filesystem::path& file, KeyMap<Value>& out);
    void CloseDatabase();
    bool WriteChanges(std::string* failure);
    Entry& Put(std::string_view key);

    KeyMap<Entry> values_;
    KeySet deleted_;
    // Rows on disk that could not be read: not visible, but DeleteKey must still reach them.
    KeySet unreadable_;
    bool wipeAll_ = false;
    bool dirty_ = false;
    bool writeFailing_ = false;
    bool warnedNonFinite_ = false;
    double now_ = 0.0;
    double lastFlush_ = 0.0;
    std::string lastFailure_;
    std::optional<Recovery> recovery_;
    bool noticeTaken_ = false;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> stmts_;
};

/// The settings as game code sees them: static calls on whichever store the app bound. With nothing
/// bound, a private in-memory store stands in, so code and tests that never bind still work.
class PlayerPrefs {
public:
    /// nullptr unbinds. Every call starts the stand-in store afresh.
    static void Bind(SettingsStore* store);
    /// The store calls go to: the bound one, else the stand-in. Never null.
    static SettingsStore* Store();

    static int GetInt(std::string_view key, int def = 0) { return Store()->GetInt(key, def); }
    static float GetFloat(std::string_view key, float def = 0.0f) { return Store()->GetFloat(key, def); }
    static std::string GetString(std::string_view key, std::string_view def = "") {
        return Store()->GetString(key, def);
    }
    static void SetInt(std::string_view key, int value) { Store()->SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store()->SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store()->SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store()->HasKey(key); }
    static void Declare(std::string_view key) { Store()->Declare(key); }
    static void DeleteKey(std::string_view key) { Store()->DeleteKey(key); }
    static void DeleteAll() { Store()->DeleteAll(); }
    static bool Save() { return Store()->Save(); }
};

}  // namespace bexo
