// The settings store and the data folder, checked against real files: what survives a reopen, a crash,
// a damaged or hand-edited database, a second copy of the game, and a disk that refuses writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/settings_store.h"

namespace bexo {
namespace {

namespace fs = std::filesystem;

// A scratch directory under the system temp folder, unique to each object and deleted with all its
// contents when the object goes. Code run through InChild leaves by _exit, so a child never runs
// this destructor and cannot delete the folder its parent still needs.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "bexo-storage-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
        // mutable buffer. ADD_FAILURE is used because googletest's ASSERT macros return from the
        // enclosing function, which a constructor does not allow.
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of a destructor, which
        // would end the whole test run.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Owns a copy of the text, because the sink is handed only a string_view.
struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects log lines for as long as it lives. The sink is process-wide and its lambda holds
// `this`, so the destructor has to clear it before `lines` goes away. It installs an empty sink
// and does not bring back an earlier one, so captures must not be nested.
class LogCapture {
public:
    LogCapture() {
        Debug::SetSink([this](LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { Debug::SetSink({}); }
    // Counts the lines that are not Info. Tests that check lines.size() instead are stricter,
    // since an extra Info line fails those too.
    int Problems() const {
        int n = 0;
        for (const auto& l : lines)
            n += l.level != LogLevel::Info;
        return n;
    }
    std::vector<LogLine> lines;
};

// A file that cannot be opened reads as an empty string, with no error. Where that matters,
// callers compare against content known not to be empty.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Overwrites the file in place, dropping whatever was longer before. The stream closes on return,
// so the bytes can be seen by the next reader.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> FileNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator promises no order; sorting lets callers compare the result with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads and writes the file the way a player with a database tool would, behind the store's back.
void RawExec(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    // sqlite3_open creates the file when there is none, which the tests that build a database from
    // SQL alone rely on. ASSERT returns only from this helper, so the calling test carries on
    // after a failure here.
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
    sqlite3_free(msg);
    // When the last connection to a database in WAL mode closes, SQLite copies the -wal into the
    // main file and removes it. The tests that damage bytes of the main file afterwards need all
    // rows to be there.
    sqlite3_close(h);
}

// Counts the rows matching a raw SQL condition; "1" matches every row. The result is -1 when the
// open or the query fails, so a database that cannot be read is not mistaken for one with no rows.
long long RawCount(const fs::path& db, const std::string& where) {
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return -1;
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    const std::string sql = "SELECT count(*) FROM settings WHERE " + where;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // The statement has to be finalized before the close, since sqlite3_close refuses while one is
    // still open. Finalizing a null statement, as after a failed prepare, does nothing.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

// Runs `body` in a forked copy of this process and returns its result. The child leaves with _exit, so
// nothing it opened is closed or flushed on the way out: to the file, that is a crash.
int InChild(const std::function<int()>& body) {
    // Empties the stdio buffers first. Text still pending at the fork would exist in both
    // processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // googletest failures recorded in the child stay in the child's memory, so bodies report by
    // return code and the parent asserts on it. Only the low eight bits of an exit status survive,
    // which is why the codes are small numbers.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 100 plus the signal number, for example 106 for SIGABRT
    // (6), which keeps it apart from the single-digit codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Lets the child run into a full disk: writes past `bytes` fail with EFBIG instead of killing it.
void LimitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

// Raises the soft limit to the hard limit, the highest an ordinary process may set. SIGXFSZ stays
// ignored afterwards.
void LiftFileSizeLimit() {
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

// googletest builds a new fixture for each test, so each starts with an empty folder. Stores are
// locals of the test body and are closed before the fixture's members go, so the folder is removed
// only after the database has been let go.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Returns null after recording a failure. A function with a return value cannot use ASSERT, so
    // callers follow up with ASSERT_TRUE(store) before using the pointer.
    std::unique_ptr<SettingsStore> OpenStore() {
        std::string error;
        auto store = SettingsStore::Open(db, &error);
        if (!store) ADD_FAILURE() << "Open failed: " << error;
        return store;
    }
    // Takes the -wal and -shm along with the main file, so that a log left by one case is not
    // found beside the next case's database. Removing a file that does not exist is no error.
    // Close the store before calling this.
    void RemoveDatabase() {
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(db.string() + suffix);
    }

    TempDir dir;
    // Must stay declared after `dir`: members are initialized in order of declaration, and this
    // one calls dir.path().
    fs::path db = dir.path() / "settings.db";
};

// Writes awkward values, closes the store without calling Save, and reads them back twice. The
// destructor therefore has to do the writing, and each value has to keep both its exact bits and
// its type.
TEST_F(SettingsStoreTest, ValuesSurviveReopen) {
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // stop at the NUL after "a".
    const std::string nul("a\0b", 3);
    const std::string big(200000, 'z');
    const float denormal = std::numeric_limits<float>::denorm_min();
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("max", INT_MAX);
        store->SetInt("min", INT_MIN);
        store->SetFloat("tenth", 0.1f);
        store->SetFloat("negzero", -0.0f);
        store->SetFloat("denormal", denormal);
        store->SetFloat("huge", std::numeric_limits<float>::max());
        store->SetString("empty", "");
        store->SetString("nul", nul);
        store->SetString("utf8", "Bexo \xC3\xBC \xE2\x82\xAC");
        store->SetString("big", big);
        store->SetString("key with spaces / and 'quotes'", "ok");
        store->SetInt("retyped", 3);
        store->SetString("retyped", "now text");
    }
    for (int round = 0; round < 2; ++round) {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("max"), INT_MAX);
        EXPECT_EQ(store->GetInt("min"), INT_MIN);
        EXPECT_EQ(store->GetFloat("tenth"), 0.1f);
        // -0.0f compares equal to 0.0f, so only the sign bit tells them apart. The default 1.0f
        // has that bit clear, so a key that was lost fails here too.
        EXPECT_TRUE(std::signbit(store->GetFloat("negzero", 1.0f)));
        EXPECT_EQ(store->GetFloat("denormal"), denormal);
        EXPECT_EQ(store->GetFloat("huge"), std::numeric_limits<float>::max());
        EXPECT_TRUE(store->HasKey("empty"));
        // A default that differs from the stored value shows that an empty string was really
        // stored and not just reported as absent.
        EXPECT_EQ(store->GetString("empty", "default"), "");
        EXPECT_EQ(store->GetString("nul"), nul);
        EXPECT_EQ(store->GetString("utf8"), "Bexo \xC3\xBC \xE2\x82\xAC");
        EXPECT_EQ(store->GetString("big"), big);
        EXPECT_EQ(store->GetString("key with spaces / and 'quotes'"), "ok");
        EXPECT_EQ(store->GetString("retyped"), "now text");
        // The later SetString took the key over from SetInt, so the old 3 must not come back: the
        // int getter falls to its default.
        EXPECT_EQ(store->GetInt("retyped", -1), -1);
        // Second round: overwrite rows that already exist on disk.
        store->SetInt("max", 1);
        // Going through 1 and back makes both calls real changes, although the value ends where it
        // began. The next round, or the close, must still leave INT_MAX in the row.
        store->SetInt("max", INT_MAX);
    }
}

// Declare makes a key known without giving it a value: HasKey stays false and every getter returns
// the caller's default. Setting a declared key turns it into an ordinary one, which Save then
// writes.
TEST_F(SettingsStoreTest, DeclaredKeysReadAsMissingUntilSetAndNeverReachTheDisk) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->Declare("RecordDistance");
        store->Declare("ShowTutorial");
        EXPECT_FALSE(store->HasKey("RecordDistance"));
        EXPECT_EQ(store->GetFloat("RecordDistance", 7.5f), 7.5f);
        EXPECT_EQ(store->GetString("RecordDistance", "none"), "none");
        store->SetInt("ShowTutorial", 1);
        EXPECT_TRUE(store->HasKey("ShowTutorial"));
        ASSERT_TRUE(store->Save());
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // This store never declared the key, so a row written for it by mistake would show up here.
    EXPECT_FALSE(store->HasKey("RecordDistance"));
    EXPECT_EQ(store->GetInt("ShowTutorial"), 1);
}

// Runs the same checks on a store that has only lived in memory and on one reloaded from disk.
// Both must refuse to convert between types, so a reload must bring back the type as well as the
// value.
TEST_F(SettingsStoreTest, OtherTypeReadsAsDefault) {
    {
        auto file = OpenStore();
        ASSERT_TRUE(file);
        file->SetInt("i", 5);
        file->SetFloat("f", 2.5f);
        file->SetString("s", "42");
    }
    auto memory = SettingsStore::InMemory();
    memory->SetInt("i", 5);
    memory->SetFloat("f", 2.5f);
    memory->SetString("s", "42");
    auto reopened = OpenStore();
    ASSERT_TRUE(reopened);

    for (SettingsStore* store : {memory.get(), reopened.get()}) {
        // File() is empty for an in-memory store, which is enough to label a failure with the
        // store it came from.
        SCOPED_TRACE(store->File().empty() ? "in memory" : "reopened from file");
        for (const char* key : {"i", "f", "s"})
            EXPECT_TRUE(store->HasKey(key)) << key;
        EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
        EXPECT_EQ(store->GetString("i", "d"), "d");
        EXPECT_EQ(store->GetInt("f", -1), -1);
        EXPECT_EQ(store->GetString("f", "d"), "d");
        EXPECT_EQ(store->GetInt("s", -1), -1);  // "42" is text, not a number
        EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);
        EXPECT_FALSE(store->HasKey("absent"));
        EXPECT_EQ(store->GetInt("absent", 9), 9);
        EXPECT_EQ(store->GetString("absent", "dflt"), "dflt");
    }
}

// Three sessions on one file: deletes after an earlier save, DeleteAll followed by a new key, and
// a delete that only the closing store can write. Each session checks what the one before it left.
TEST_F(SettingsStoreTest, DeletesPersist) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        store->SetInt("back", 4);
        ASSERT_TRUE(store->Save());
        store->DeleteKey("b");
        store->DeleteKey("back");
        store->SetInt("back", 5);  // deleted then set again before the save
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("a"), 1);
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_EQ(store->GetInt("c"), 3);
        EXPECT_EQ(store->GetInt("back"), 5);
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        // Set after DeleteAll but before the save: the wipe must reach the disk ahead of this key,
        // or the key would be wiped with the rest.
        store->SetInt("d", 4);
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (const char* key : {"a", "b", "c", "back"})
            EXPECT_FALSE(store->HasKey(key)) << key;
        EXPECT_EQ(store->GetInt("d"), 4);
        store->DeleteKey("d");  // no Save: closing the store must carry it
    }
    // The count must be exactly 0. A failed query would give -1 and fail as well.
    EXPECT_EQ(RawCount(db, "1"), 0);
}

TEST_F(SettingsStoreTest, DeleteReachesRowsThatCouldNotBeRead) {
    // Opens and closes at once, so that the file and its table exist for RawExec and nobody holds
    // the database.
    OpenStore().reset();
    RawExec(db, "INSERT INTO settings VALUES('junk', 'int', 'not a number')");
    {
        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->HasKey("junk"));
        // The row could not be decoded, so HasKey does not know it. The delete still has to go to
        // the database and must not be skipped because memory has nothing under that key.
        store->DeleteKey("junk");
    }
    EXPECT_EQ(RawCount(db, "key = 'junk'"), 0);
}

// One step of a scripted session. Set uses `key`, Tick uses `time`, Save uses neither. Times are
// readings of a running clock, not the time since the previous step.
struct TickStep {
    enum Kind { Set, Tick, Save } kind;
    double time = 0;
    const char* key = nullptr;
};

// `survive` and `lost` list the keys that must and must not be on disk after the crash.
struct TickCase {
    const char* name;
    std::vector<TickStep> steps;
    std::vector<const char*> survive;
    std::vector<const char*> lost;
};

// The five seconds count from the last save, or from 0 at the start, and not from the change. In
// the second case the change comes after tick 0.1, yet tick 5.0 saves it. After a save at 5.0,
// tick 9.9 is too early (4.9 s) and tick 10.0 is due. An explicit Save takes the time of the
// latest tick, so after tick 8.0 the tick at 12.9 does not save yet.
TEST_F(SettingsStoreTest, TickSavesAfterFiveSecondsOfRealTime) {
    using S = TickStep;
    const std::vector<TickCase> cases = {
        {"change then 4.9 s", {{S::Set, 0, "a"}, {S::Tick, 0.1}, {S::Tick, 4.9}}, {}, {"a"}},
        {"change then 5 s", {{S::Tick, 0.1}, {S::Set, 0, "a"}, {S::Tick, 2.0}, {S::Tick, 5.0}}, {"a"}, {}},
        {"late first change is saved at once",
         {{S::Tick, 30}, {S::Set, 0, "a"}, {S::Tick, 30.02}},
         {"a"},
         {}},
        {"next change waits 5 s from the save",
         {{S::Set, 0, "a"}, {S::Tick, 5.0}, {S::Set, 0, "b"}, {S::Tick, 6.0}, {S::Tick, 9.9}},
         {"a"},
         {"b"}},
        {"next change saved 5 s after the save",
         {{S::Set, 0, "a"}, {S::Tick, 5.0}, {S::Set, 0, "b"}, {S::Tick, 10.0}},
         {"a", "b"},
         {}},
        {"explicit save restarts the wait",
         {{S::Tick, 8.0}, {S::Set, 0, "a"}, {S::Save}, {S::Set, 0, "b"}, {S::Tick, 12.9}},
         {"a"},
         {"b"}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDatabase();
        // Each case runs in a child so that the crash is real: the process ends, the system drops
        // its locks, and the parent can open what was left on disk.
        const int code = InChild([&] {
            auto store = SettingsStore::Open(db, nullptr);
            if (!store) return 1;
            for (const TickStep& s : c.steps) {
                if (s.kind == TickStep::Set) store->SetInt(s.key, 1);
                if (s.kind == TickStep::Tick) store->Tick(s.time);
                if (s.kind == TickStep::Save) store->Save();
            }
            (void)store.release();  // the crash: no destructor, no final save
            return 0;
        });
        ASSERT_EQ(code, 0);
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (const char* key : c.survive)
            EXPECT_TRUE(store->HasKey(key)) << key << " should have been saved";
        for (const char* key : c.lost)
            EXPECT_FALSE(store->HasKey(key)) << key << " was saved too early";
    }
}

// Uses the size of the -wal as a write detector. SQLite appends to it on commit, so an unchanged
// size over many ticks means that nothing was written.
TEST_F(SettingsStoreTest, TicksWithoutChangesWriteNothing) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const fs::path wal = db.string() + "-wal";
    store->SetInt("coins", 10);
    store->SetString("name", "Bexo");
    store->Tick(5.0);
    ASSERT_FALSE(store->HasUnsavedChanges());
    // Taken right after the tick that saved both keys, while the store is still open; closing it
    // would remove the -wal.
    const auto walSize = fs::file_size(wal);
    // Writing what is already there is not a change.
    store->SetInt("coins", 10);
    store->SetString("name", "Bexo");
    EXPECT_FALSE(store->HasUnsavedChanges());
    // Fifty-five seconds at 60 frames a second, about 3300 ticks. The five-second wait runs out
    // many times over, and still nothing may be written while nothing has changed.
    for (double t = 5.0; t < 60.0; t += 1.0 / 60.0)
        store->Tick(t);
    EXPECT_FALSE(store->HasUnsavedChanges());
    EXPECT_EQ(fs::file_size(wal), walSize);

    store->SetInt("coins", 11);
    store->Tick(61.0);
    EXPECT_GT(fs::file_size(wal), walSize);
}

// One value too large for the limit shares a save with a small one. Both must stay pending through
// every failed try, and both must arrive once there is room again.
TEST_F(SettingsStoreTest, FailedWriteIsReportedOnceAndKeptForTheNextTry) {
    OpenStore().reset();
    const std::string big(1 << 20, 'x');
    const int code = InChild([&] {
        auto store = SettingsStore::Open(db, nullptr);
        if (!store) return 1;
        LogCapture log;
        // 64 << 10 is 65536 bytes for each file, while the value is 1 << 20, or 1048576 bytes, so
        // the save cannot fit.
        LimitFileSize(64 << 10);
        store->SetString("big", big);
        store->SetInt("small", 5);
        if (store->Save()) return 2;
        // A due tick tries the save as well. With the two explicit calls that makes three failures
        // in a row, for which a single problem may be logged.
        store->Tick(100.0);
        if (store->Save()) return 3;
        if (!store->HasUnsavedChanges()) return 4;
        if (log.Problems() != 1) return 5;
        LiftFileSizeLimit();
        if (!store->Save()) return 6;
        (void)store.release();  // only what Save wrote counts
        return 0;
    });
    ASSERT_EQ(code, 0) << "1 open, 2/3 save claimed success, 4 changes dropped, 5 not logged exactly once, "
                          "6 retry failed";
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("big"), big);
    EXPECT_EQ(store->GetInt("small"), 5);
}

// Repeatable noise: the same length and seed give the same bytes, so a test can build the expected
// content again instead of keeping it. Unsigned overflow wraps by definition. The byte is taken
// from bit 16 upwards because the low bits of such a generator repeat after a short cycle.
std::string Garbage(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

// settings.db.damaged-YYYYMMDD-HHMMSS, with -N added when that name is taken.
bool IsMovedAsideName(std::string_view name) {
    constexpr std::string_view prefix = "settings.db.damaged-";
    if (name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    // Takes exactly n digits off the front of `name`, or returns false and leaves `name` as it
    // was.
    auto digits = [&](std::size_t n) {
        if (name.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (name[i] < '0' || name[i] > '9') return false;
        name.remove_prefix(n);
        return true;
    };
    if (!digits(8) || name.empty() || name[0] != '-') return false;
    name.remove_prefix(1);
    if (!digits(6)) return false;
    if (name.empty()) return true;
    // At least one character must follow the dash. Otherwise the final digits(0) would accept a
    // bare trailing "-".
    if (name[0] != '-' || name.size() < 2) return false;
    name.remove_prefix(1);
    return digits(name.size());
}

// `damage` creates the file at the given path from nothing; `withWal` also puts a garbage -wal
// beside it.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
    bool withWal;
};

// Each case puts a different unusable file in place of the database. Opening must still succeed
// with a new file, move the old one aside byte for byte, and say so in a single log line that
// names both paths.
TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideAndReplaced) {
    const std::vector<DamageCase> cases = {
        {"garbage bytes", [](const fs::path& p) { WriteBytes(p, Garbage(3000, 1)); }, true},
        {"right magic, garbage after",
         [](const fs::path& p) { WriteBytes(p, std::string("SQLite format 3\0", 16) + Garbage(4080, 2)); },
         false},
        {"smashed table page",
         [](const fs::path& p) {
             // The page size is fixed so that the offsets used below fall exactly on page borders.
             std::string sql =
                 "PRAGMA page_size=4096; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                 "type TEXT NOT NULL, value); BEGIN;";
             for (int i = 0; i < 300; ++i)
                 sql += "INSERT INTO settings VALUES('k" + std::to_string(i) + "', 'string', '" +
                        std::string(40, 'v') + "');";
             RawExec(p, sql + "COMMIT;");
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             const std::string junk = Garbage(4096, 3);
             // Replaces the second and third pages with junk of equal length. The first page, with
             // the header and schema, stays intact, so the damage shows only once the table itself
             // is read.
             bytes.replace(4096, 4096, junk);
             bytes.replace(2 * 4096, 4096, junk);
             WriteBytes(p, bytes);
         },
         false},
        {"settings table of another shape",
         [](const fs::path& p) {
             RawExec(p, "CREATE TABLE settings(a, b); INSERT INTO settings VALUES(1, 2);");
         },
         false},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Clears what the previous case left, so that the single moved copy found below belongs to
        // this case.
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove(e.path(), ec);
        c.damage(db);
        // Read before the store is opened, because opening moves this file away and puts a new one
        // at the same path.
        const std::string original = ReadBytes(db);
        const std::string originalWal = Garbage(500, 4);
        if (c.withWal) WriteBytes(db.string() + "-wal", originalWal);

        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->HasKey("k1"));

        std::vector<fs::path> moved;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            if (IsMovedAsideName(e.path().filename().string())) moved.push_back(e.path());
        }
        ASSERT_EQ(moved.size(), 1u) << "one moved-aside database expected";
        // Compared as booleans: a failure should not print kilobytes of binary.
        EXPECT_TRUE(ReadBytes(moved[0]) == original) << "moved file differs from the damaged one";
        if (c.withWal) {
            EXPECT_TRUE(ReadBytes(moved[0].string() + "-wal") == originalWal) << "-wal not kept as it was";
        }

        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find(db.string()), std::string::npos) << log.lines[0].text;
        EXPECT_NE(log.lines[0].text.find(moved[0].string()), std::string::npos) << log.lines[0].text;

        store->SetInt("fresh", 1);
        // Closing first is required. In a bare `store = OpenStore()` the right side runs while the
        // old store still holds the database, and the open would be refused as in use.
        store.reset();
        store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("fresh"), 1);
    }
}

// Two damaged files in quick succession will often get the same time to the second in their names.
// The second move must then choose another name and not replace the first copy.
TEST_F(SettingsStoreTest, RepeatedDamageKeepsEveryCopy) {
    WriteBytes(db, Garbage(2000, 5));
    OpenStore().reset();
    WriteBytes(db, Garbage(2000, 6));
    OpenStore().reset();
    std::vector<std::string> copies;
    for (const auto& name : FileNames(dir.path())) {
        if (name.find(".damaged-") != std::string::npos) copies.push_back(ReadBytes(dir.path() / name));
    }
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], copies[1]);
    // Each copy must be one of the two originals. As the copies also differ from each other, both
    // originals are there.
    for (const auto& bytes : copies)
        EXPECT_TRUE(bytes == Garbage(2000, 5) || bytes == Garbage(2000, 6));
}

// Built by appending: g++ 12 warns falsely (-Wrestrict) on a literal added in front of a temporary string.
std::string Key(int i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

// Used for writing and for checking, so a recovered row that was cut short or mixed with another
// is noticed. For 7 it gives "value 7" followed by forty v's.
std::string ExpectedValue(int i) {
    std::string value = "value ";
    value += std::to_string(i);
    value.append(40, 'v');
    return value;
}

// A store as the game leaves it: 300 string settings over several pages, a coin balance, a volume, and a
// row a player typed in by hand whose value is not of its type.
void WriteWellUsedStore(const fs::path& db) {
    {
        auto store = SettingsStore::Open(db, nullptr);
        ASSERT_TRUE(store);
        store->SetInt("TotalCredits", 1234);
        store->SetFloat("Volume", 0.25f);
        for (int i = 0; i < 300; ++i)
            store->SetString(Key(i), ExpectedValue(i));
        ASSERT_TRUE(store->Save());
    }
    // Runs after the inner scope has closed the store. This row is number 303 and is refused on
    // load, so 302 good rows remain: 300 strings, the balance and the volume.
    RawExec(db, "INSERT INTO settings VALUES('handTyped', 'int', 'lots')");
}

// `damage` edits the file's bytes in memory. `atLeast` is a lower bound, because how many rows a
// lost page takes with it depends on where SQLite put them.
struct Salvage {
    const char* name;
    std::function<void(std::string& bytes)> damage;
    std::size_t atLeast;  // of the 302 good rows
};

// Damages a full store in several ways and checks three things: rows that come back are intact,
// their number matches what the store reports, and they are in the new file. Dividing by kPage and
// halving before multiplying keeps offsets on page borders: with 10 pages, the middle one starts
// at 5 * 4096 = 20480.
TEST_F(SettingsStoreTest, DamagedFileKeepsEveryRowThatCanStillBeRead) {
    constexpr std::size_t kPage = 4096;
    const std::vector<Salvage> cases = {
        {"truncated in the middle of a page", [](std::string& b) { b.resize(b.size() / 2 + 1000); }, 50},
        {"garbage page in the middle",
         [](std::string& b) { b.replace(b.size() / kPage / 2 * kPage, kPage, Garbage(kPage, 7)); }, 200},
        {"two garbage pages apart",
         [](std::string& b) {
             // The third page and the last but one, leaving sound pages before, between and after
             // them. The check for more than six pages keeps the two from overlapping.
             b.replace(2 * kPage, kPage, Garbage(kPage, 8));
             b.replace((b.size() / kPage - 2) * kPage, kPage, Garbage(kPage, 9));
         },
         150},
        {"header smashed", [](std::string& b) { b.replace(0, 100, Garbage(100, 10)); }, 302},
        {"header and page size smashed",
         [](std::string& b) {
             // A SQLite file begins with a 100-byte header that also holds the page size. With it
             // gone, recovery cannot take the page size from there.
             b.replace(0, 100, std::string(100, '\xff'));
             b.replace(b.size() / kPage / 2 * kPage, kPage, Garbage(kPage, 11));
         },
         200},
    };
    for (const Salvage& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove(e.path(), ec);
        WriteWellUsedStore(db);
        ASSERT_FALSE(fs::exists(db.string() + "-wal")) << "the store checkpoints on close";
        std::string bytes = ReadBytes(db);
        // Makes sure the file is long enough for each offset used by the cases to hit a different
        // part of it and to stay clear of the first page, apart from the two that smash the header
        // on purpose.
        ASSERT_GT(bytes.size(), 6 * kPage);
        c.damage(bytes);
        WriteBytes(db, bytes);

        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        // recovery() is set only when this open had to replace the file; the second open below
        // expects it unset.
        ASSERT_TRUE(store->recovery());
        EXPECT_FALSE(store->recovery()->foreign);
        EXPECT_TRUE(ReadBytes(store->recovery()->movedTo) == bytes) << "the old file is kept as it was";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find(std::to_string(store->recovery()->rowsKept) + " setting(s)"),
                  std::string::npos)
            << log.lines[0].text;

        // Whatever came through came through whole; the hand-typed row is still refused.
        std::size_t kept = 0;
        for (int i = 0; i < 300; ++i) {
            const std::string key = Key(i);
            // A lost row is allowed here; a changed one is not. The total is checked against
            // `atLeast` after the loop.
            if (!store->HasKey(key)) continue;
            EXPECT_EQ(store->GetString(key), ExpectedValue(i)) << key;
            ++kept;
        }
        if (store->HasKey("TotalCredits")) {
            EXPECT_EQ(store->GetInt("TotalCredits"), 1234);
            ++kept;
        }
        if (store->HasKey("Volume")) {
            EXPECT_EQ(store->GetFloat("Volume"), 0.25f);
            ++kept;
        }
        EXPECT_FALSE(store->HasKey("handTyped"));
        // An exact match: the hand-typed row must not be counted as kept, nor may a row be dropped
        // without the number showing it.
        EXPECT_EQ(store->recovery()->rowsKept, kept);
        EXPECT_GE(kept, c.atLeast);

        // The rows are in the fresh file, not just in memory.
        store.reset();
        store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->recovery()) << "the fresh file opens as it is";
        std::size_t reopened = 0;
        for (int i = 0; i < 300; ++i)
            reopened += store->HasKey(Key(i));
        reopened += store->HasKey("TotalCredits") + store->HasKey("Volume");
        EXPECT_EQ(reopened, kept);
    }
}

// The newest values exist only in the -wal, while the main file still has 1234 and the first text
// for "k0". Recovery has to read the two together, or the player falls back to the older session.
TEST_F(SettingsStoreTest, SavesStillInTheWalSurviveDamageToTheMainFile) {
    WriteWellUsedStore(db);
    // A session that saved and then crashed: its saves are in the -wal, not yet in the main file.
    ASSERT_EQ(InChild([&] {
                  auto store = SettingsStore::Open(db, nullptr);
                  if (!store) return 1;
                  store->SetInt("TotalCredits", 999);
                  store->SetString("k0", "changed");
                  const bool saved = store->Save();
                  (void)store.release();  // no close, no checkpoint
                  return saved ? 0 : 2;
              }),
              0);
    // Confirms that the child left its -wal behind. Without it the test would pass through the
    // main file alone or fail for another reason.
    ASSERT_GT(fs::file_size(db.string() + "-wal"), 0u);
    std::string bytes = ReadBytes(db);
    // Overwrites the last page only, so the header still opens and the damage lies in the content.
    bytes.replace(bytes.size() - 4096, 4096, Garbage(4096, 13));
    WriteBytes(db, bytes);

    auto store = OpenStore();
    ASSERT_TRUE(store && store->recovery());
    EXPECT_EQ(store->GetInt("TotalCredits"), 999);
    EXPECT_EQ(store->GetString("k0"), "changed");
    EXPECT_GE(store->recovery()->rowsKept, 200u);
}

// Only the header is smashed, so all 302 rows come back and the notice can be checked for an exact
// number. Taking the notice empties it but leaves recovery() set, as the next lines still read it.
TEST_F(SettingsStoreTest, TheRecoveryNoticeIsHandedOutOnce) {
    WriteWellUsedStore(db);
    std::string bytes = ReadBytes(db);
    bytes.replace(0, 100, Garbage(100, 12));
    WriteBytes(db, bytes);
    auto store = OpenStore();
    ASSERT_TRUE(store && store->recovery());
    const std::string notice = store->TakeRecoveryNotice();
    EXPECT_NE(notice.find(store->recovery()->movedTo.string()), std::string::npos) << notice;
    EXPECT_NE(notice.find("302 setting(s) were recovered"), std::string::npos) << notice;
    EXPECT_EQ(store->TakeRecoveryNotice(), "");

    store.reset();
    store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->TakeRecoveryNotice(), "") << "a sound file brings no notice";
}

// Sound databases that belong to someone else. In the second case the settings table has the right
// shape and even a balance, but the other table beside it marks the file as foreign. Such a file
// is moved away unread and unchanged, under a name of its own.
TEST_F(SettingsStoreTest, AnotherProgramsDatabaseIsMovedAsideUntouched) {
    struct Case {
        const char* name;
        const char* sql;
    };
    for (const Case& c :
         {Case{"no settings table",
               "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
               "INSERT INTO notes(body) VALUES('shopping');"},
          Case{"our table among others",
               "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
               "INSERT INTO settings VALUES('TotalCredits', 'int', 5);"
               "CREATE TABLE accounts(name, balance); CREATE INDEX byName ON accounts(name);"}}) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove(e.path(), ec);
        RawExec(db, c.sql);
        const std::string original = ReadBytes(db);

        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->recovery());
        EXPECT_TRUE(store->recovery()->foreign);
        const fs::path moved = store->recovery()->movedTo;
        // rfind with position 0 looks only at the start of the string, so this is a prefix test.
        EXPECT_EQ(moved.filename().string().rfind("settings.db.not-ours-", 0), 0u) << moved;
        EXPECT_TRUE(ReadBytes(moved) == original) << "the other program's file is not written into";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find("not this game's"), std::string::npos) << log.lines[0].text;
        EXPECT_NE(log.lines[0].text.find(moved.string()), std::string::npos) << log.lines[0].text;
        // The second case holds a balance of 5, which must not leak into the new store.
        EXPECT_FALSE(store->HasKey("TotalCredits")) << "nothing is taken from a file that is not ours";
        EXPECT_NE(store->TakeRecoveryNotice().find(moved.string()), std::string::npos);

        store->SetInt("fresh", 1);
        store.reset();
        store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("fresh"), 1);
        EXPECT_FALSE(store->recovery());
    }
}

// A file without write permission is sound, so it must be neither moved aside nor replaced.
// Opening fails with one line that names the file and the remedy, and once the permission is back
// the old value is there again.
TEST_F(SettingsStoreTest, AReadOnlyFileIsNamedAsSuch) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("TotalCredits", 7);
    }
    const std::string original = ReadBytes(db);
    fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string error;
    EXPECT_FALSE(SettingsStore::Open(db, &error));
    EXPECT_NE(error.find(db.string() + " is read-only"), std::string::npos) << error;
    EXPECT_NE(error.find("chmod u+w"), std::string::npos) << "what the player can do: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(ReadBytes(db) == original);
    // The `add` option gives back the owner's write bit and leaves the other permission bits
    // alone.
    fs::permissions(db, fs::perms::owner_write, fs::perm_options::add);
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("TotalCredits"), 7);
}

// GetInt answers from memory and StoredInt from what was last saved. After a failed save they must
// differ, here 250 against 100, and they meet again when a retry succeeds.
TEST_F(SettingsStoreTest, AFullDiskKeepsTheStoredValueAndSaysWhatIsUnsaved) {
    OpenStore().reset();
    const std::string big(1 << 20, 'x');
    const int code = InChild([&] {
        auto store = SettingsStore::Open(db, nullptr);
        if (!store) return 1;
        LogCapture log;
        store->SetInt("TotalCredits", 100);
        if (!store->Save()) return 2;
        LimitFileSize(64 << 10);
        store->SetInt("TotalCredits", 250);
        // The large value makes the save fail, and the small balance change in the same save must
        // fail with it. That gives the "2 change(s)" expected in the summary.
        store->SetString("Replay", big);
        if (store->Save()) return 3;
        if (store->GetInt("TotalCredits") != 250 || store->StoredInt("TotalCredits") != 100) return 4;
        const std::string line = store->UnsavedSummary();
        if (line.find(db.string()) == std::string::npos || line.find("2 change(s)") == std::string::npos ||
            line.find("TotalCredits") == std::string::npos || line.find('\n') != std::string::npos)
            return 5;
        // The first save happened at time 0, so the tick at 4.0 is not due and the one at 6.0 is.
        // The wait then counts from that failed try: 9.0 is only 3 s later, and 11.5 is 5.5 s
        // later and saves.
        store->Tick(4.0);
        store->Tick(6.0);  // the periodic flush tries again, and fails again
        if (!store->HasUnsavedChanges() || store->StoredInt("TotalCredits") != 100) return 6;
        LiftFileSizeLimit();
        store->Tick(9.0);
        if (!store->HasUnsavedChanges()) return 7;  // not yet five seconds since the last try
        store->Tick(11.5);
        if (store->HasUnsavedChanges() || store->StoredInt("TotalCredits") != 250) return 8;
        if (!store->UnsavedSummary().empty()) return 9;
        (void)store.release();
        return 0;
    });
    ASSERT_EQ(code, 0) << "1 open, 2 first save, 3 save claimed success, 4 stored value not the saved one, "
                          "5 summary, 6 retry, 7 retried too soon, 8 retry did not save, 9 summary left";
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("TotalCredits"), 250);
    EXPECT_EQ(store->StoredInt("TotalCredits"), 250);
    EXPECT_EQ(store->StoredInt("Missing", -1), -1);
    // An in-memory store has nothing on disk, so StoredInt gives the caller's default.
    EXPECT_EQ(SettingsStore::InMemory()->StoredInt("TotalCredits", 3), 3);
}

// Plays a whole headless run whose saves all fail. The report must then show the balance a later
// start will find, and stderr must name what was lost, although the run itself still exits with 0.
TEST_F(SettingsStoreTest, AHeadlessRunOnAFullDiskReportsTheStoredBalanceAndSaysWhatWasLost) {
    OpenStore().reset();
    // The -wal may grow no larger than the main file: the store opens, and the run's saves all fail.
    const rlim_t limit = static_cast<rlim_t>(fs::file_size(db));
    const fs::path reportFile = dir.path() / "report.json", errFile = dir.path() / "stderr.txt";
    const int code = InChild([&] {
        // Only the child's stderr is sent to a file, so the parent can read it later. Code 90
        // keeps a failed setup apart from the results of RunHeadless.
        const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 90;
        Options o;
        o.headless = o.autoplay = true;
        o.seconds = 300;  // long enough for the autopilot's first runs to end and bank their coins
        o.dataDir = dir.path().string();
        o.report = "json";
        std::ostringstream out;
        Debug::SetQuiet(true);
        LimitFileSize(limit);
        const int rc = RunHeadless(o, out);
        // Lifted before the report is written, because the limit would cut that file short as
        // well.
        LiftFileSizeLimit();
        // The unnamed stream is destroyed at the end of this statement, which flushes it. The
        // child ends with _exit, so anything still buffered after that would be lost.
        std::ofstream(reportFile) << out.str();
        std::cerr.flush();
        return rc;
    });
    ASSERT_EQ(code, 0);
    const nlohmann::json report = nlohmann::json::parse(ReadBytes(reportFile));
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Without coins earned in the run, the balance comparison below would hold for a run that lost
    // nothing.
    ASSERT_GT(report["coins_banked"].get<long long>(), 0) << "the run must have banked coins to lose";
    EXPECT_EQ(report["credits_balance"].get<long long>(), store->GetInt("TotalCredits"))
        << "the report gives the stored balance, not the one that was never saved";
    EXPECT_LT(store->GetInt("TotalCredits"), report["coins_banked"].get<long long>());

    // The store's own line when the first save failed, then one at exit naming what was lost.
    std::vector<std::string> exitLines;
    std::istringstream err(ReadBytes(errFile));
    // Keeps only the lines starting with "bexo: ". Other log output may be in the file and is
    // shown if the count is wrong.
    for (std::string line; std::getline(err, line);)
        if (line.rfind("bexo: ", 0) == 0) exitLines.push_back(line);
    ASSERT_EQ(exitLines.size(), 1u) << ReadBytes(errFile);
    EXPECT_NE(exitLines[0].find("could not save"), std::string::npos) << exitLines[0];
    EXPECT_NE(exitLines[0].find("TotalCredits"), std::string::npos) << exitLines[0];
}

// One bad row and what loading must make of it. `kind` selects which of `i`, `f` and `s` is
// compared; the other two are ignored. `logged` tells whether the load must report exactly one
// problem or none.
struct Nonsense {
    const char* row;  // key, type, value as SQL
    enum { Missing, Int, Float, String } kind;
    int i = 0;
    float f = 0;
    const char* s = "";
    bool logged = true;
};

// Integers out of range are clamped to INT_MIN or INT_MAX, and 7.9 becomes 7, each with a log
// line. Text that is a number throughout is accepted silently, even with spaces around it. A float
// too large but finite is clamped, while an infinite one is refused. Type names must match
// exactly, so 'INT' counts as unknown.
TEST_F(SettingsStoreTest, HandEditedNonsenseLoadsSafely) {
    const std::vector<Nonsense> cases = {
        {"'k', 'int', 'abc'", Nonsense::Missing},
        {"'k', 'int', ''", Nonsense::Missing},
        {"'k', 'int', '12abc'", Nonsense::Missing},
        {"'k', 'int', 'nan'", Nonsense::Missing},
        {"'k', 'int', NULL", Nonsense::Missing},
        {"'k', 'int', x'00ff'", Nonsense::Missing},
        {"'k', 'int', 99999999999", Nonsense::Int, INT_MAX},
        {"'k', 'int', -99999999999", Nonsense::Int, INT_MIN},
        {"'k', 'int', 9223372036854775807", Nonsense::Int, INT_MAX},
        {"'k', 'int', '99999999999999999999999999'", Nonsense::Int, INT_MAX},
        {"'k', 'int', '-1e99999'", Nonsense::Int, INT_MIN},
        {"'k', 'int', 1e300", Nonsense::Int, INT_MAX},
        {"'k', 'int', -9e999", Nonsense::Int, INT_MIN},
        {"'k', 'int', 7.9", Nonsense::Int, 7},
        {"'k', 'int', 7.0", Nonsense::Int, 7, 0, "", false},
        {"'k', 'int', '123'", Nonsense::Int, 123, 0, "", false},
        {"'k', 'int', ' -5 '", Nonsense::Int, -5, 0, "", false},
        {"'k', 'float', 'abc'", Nonsense::Missing},
        {"'k', 'float', NULL", Nonsense::Missing},
        {"'k', 'float', x'01'", Nonsense::Missing},
        {"'k', 'float', 9e999", Nonsense::Missing},
        {"'k', 'float', -9e999", Nonsense::Missing},
        {"'k', 'float', 'inf'", Nonsense::Missing},
        {"'k', 'float', 'nan'", Nonsense::Missing},
        {"'k', 'float', 1e300", Nonsense::Float, 0, std::numeric_limits<float>::max()},
        {"'k', 'float', 42", Nonsense::Float, 0, 42.0f, "", false},
        {"'k', 'float', '2.5'", Nonsense::Float, 0, 2.5f, "", false},
        {"'k', 'string', NULL", Nonsense::Missing},
        {"'k', 'string', x'6869'", Nonsense::Missing},
        {"'k', 'string', 12", Nonsense::String, 0, 0, "12", false},
        {"'k', 'bool', 1", Nonsense::Missing},
        {"'k', 'INT', 1", Nonsense::Missing},
        {"'k', 3, 1", Nonsense::Missing},
        {"x'6b', 'int', 1", Nonsense::Missing},  // the key is a blob spelling "k"
    };
    for (const Nonsense& c : cases) {
        SCOPED_TRACE(c.row);
        RemoveDatabase();
        {
            auto store = OpenStore();
            ASSERT_TRUE(store);
            // A good row next to the bad one: refusing "k" must not cost this one.
            store->SetInt("ok", 7);
        }
        RawExec(db, std::string("INSERT INTO settings VALUES(") + c.row + ")");

        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("ok"), 7);
        EXPECT_EQ(log.Problems(), c.logged ? 1 : 0);
        switch (c.kind) {
            case Nonsense::Missing:
                // No getter may see a refused row, whatever type the row claimed to have.
                EXPECT_FALSE(store->HasKey("k"));
                EXPECT_EQ(store->GetInt("k", -3), -3);
                EXPECT_EQ(store->GetFloat("k", -3.0f), -3.0f);
                EXPECT_EQ(store->GetString("k", "d"), "d");
                break;
            case Nonsense::Int:
                EXPECT_EQ(store->GetInt("k", -3), c.i);
                break;
            case Nonsense::Float:
                EXPECT_EQ(store->GetFloat("k", -3.0f), c.f);
                break;
            case Nonsense::String:
                EXPECT_EQ(store->GetString("k", "d"), c.s);
                break;
        }
        // The game can always write over whatever was there.
        store->SetInt("k", 11);
        store.reset();
        store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("k"), 11);
    }
}

// A database held by one store must refuse a second one quickly, both from this process and from
// another. The refusal must not be treated as damage, and the first store must go on working.
TEST_F(SettingsStoreTest, SecondOpenOfAHeldDatabaseFailsFast) {
    auto first = OpenStore();
    ASSERT_TRUE(first);
    first->SetInt("coins", 3);
    ASSERT_TRUE(first->Save());

    std::string error;
    // steady_clock is not moved by changes to the system time. The limit of one second makes sure
    // that the open does not sit out a long wait for the lock.
    const auto start = std::chrono::steady_clock::now();
    auto second = SettingsStore::Open(db, &error);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(second);
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_NE(error.find(db.string()), std::string::npos) << error;
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;

    // Another copy of the game is another process; locks within one process could behave differently.
    EXPECT_EQ(InChild([&] { return SettingsStore::Open(db, nullptr) ? 1 : 0; }), 0);

    // The refused opens must not have taken the held file for damaged.
    for (const auto& name : FileNames(dir.path()))
        EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
    // The store opened first still has to own its file after both refusals, so this change must
    // reach the disk when it closes.
    first->SetInt("coins", 4);
    first.reset();
    auto again = OpenStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetInt("coins"), 4);
}

// One folder is really a plain file, and the other has a parent that does not exist. Open does not
// create folders; it fails with one line that names the folder.
TEST_F(SettingsStoreTest, FolderThatCannotBeWrittenIsNamed) {
    WriteBytes(dir.path() / "plain-file", "x");
    for (const fs::path& folder : {dir.path() / "plain-file", dir.path() / "missing" / "deeper"}) {
        SCOPED_TRACE(folder.string());
        std::string error;
        EXPECT_FALSE(SettingsStore::Open(folder / "settings.db", &error));
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Refused values leave the key as it was: "speed" keeps 1.5 and "fresh" is never created. Three
// refused calls log a single problem between them. The capture is declared outside the block, so
// it also sees what the closing store logs.
TEST_F(SettingsStoreTest, NonFiniteFloatsAreNotStored) {
    LogCapture log;
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetFloat("speed", 1.5f);
        store->SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("speed", std::numeric_limits<float>::infinity());
        store->SetFloat("fresh", -std::numeric_limits<float>::infinity());
        EXPECT_EQ(store->GetFloat("speed"), 1.5f);
        EXPECT_FALSE(store->HasKey("fresh"));
    }
    EXPECT_EQ(log.Problems(), 1);
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetFloat("speed"), 1.5f);
}

// The binding is static and outlives a test. Unbinding here, even after a test that failed, keeps
// PlayerPrefs from pointing at a store that the finished test has destroyed.
class PlayerPrefsTest : public ::testing::Test {
protected:
    ~PlayerPrefsTest() override { PlayerPrefs::Bind(nullptr); }
};

// With no store bound, calls still work: values can be set and read back, and Save reports
// success.
TEST_F(PlayerPrefsTest, UnboundCallsUseAStandIn) {
    PlayerPrefs::Bind(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("best", 3), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("best"));
    PlayerPrefs::SetInt("best", 5);
    PlayerPrefs::SetFloat("volume", 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("best"), 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_TRUE(PlayerPrefs::Save());
    ASSERT_NE(PlayerPrefs::Store(), nullptr);
}

TEST_F(PlayerPrefsTest, BoundCallsReachTheStore) {
    auto store = SettingsStore::InMemory();
    // Written while no store of this test is bound. The check after Bind shows that such values
    // are not carried into the newly bound store.
    PlayerPrefs::SetString("left over", "from before");
    PlayerPrefs::Bind(store.get());
    EXPECT_EQ(PlayerPrefs::Store(), store.get());
    EXPECT_FALSE(PlayerPrefs::HasKey("left over"));
    PlayerPrefs::SetString("name", "Bexo");
    PlayerPrefs::SetInt("coins", 12);
    EXPECT_EQ(store->GetString("name"), "Bexo");
    EXPECT_EQ(store->GetInt("coins"), 12);
    PlayerPrefs::DeleteKey("coins");
    EXPECT_FALSE(store->HasKey("coins"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(store->HasKey("name"));

    PlayerPrefs::SetInt("coins", 1);
    // Bind takes a plain pointer and the test owns the store, so it is unbound while the store is
    // still alive. Afterwards calls go to a different store, which does not know "coins".
    PlayerPrefs::Bind(nullptr);
    EXPECT_NE(PlayerPrefs::Store(), store.get());
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
}

// Remembers an environment variable and puts it back at the end of the scope. Unset and empty are
// kept apart: nullopt unsets the variable, while "" sets it to nothing. The name is kept as a
// pointer, so pass a literal or something that lives as long as the guard.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copied at once, since a later setenv may overwrite or free what getenv points to.
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~EnvGuard() { Set(saved_); }
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// XDG_DATA_HOME counts only when it is an absolute path; empty or relative values fall back to
// HOME. An unset or empty HOME leaves a folder relative to the working directory.
TEST(DataFolderTest, DefaultDataDirFollowsTheEnvironment) {
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/xdg/data", "/home/p", "/xdg/data/valiant-bexo"},
        {std::nullopt, "/home/p", "/home/p/.local/share/valiant-bexo"},
        {"", "/home/p", "/home/p/.local/share/valiant-bexo"},
        {"relative/data", "/home/p", "/home/p/.local/share/valiant-bexo"},
        {std::nullopt, std::nullopt, "./bexo-data"},
        {std::nullopt, "", "./bexo-data"},
    };
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.string());
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(DefaultDataDir(), c.expected);
    }
}

TEST(DataFolderTest, PrepareCreatesNestedFoldersAndLeavesThemEmpty) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "a" / "b" / "c";
    std::string error;
    ASSERT_TRUE(PrepareDataDir(dir, &error)) << error;
    EXPECT_TRUE(fs::is_directory(dir));
    // Whatever the call does to find out whether the folder can be used, it must leave nothing in
    // it.
    EXPECT_TRUE(FileNames(dir).empty());
    EXPECT_TRUE(PrepareDataDir(dir, &error)) << error;  // already there
}

TEST(DataFolderTest, PrepareUnderAPlainFileFailsWithThePath) {
    TempDir tmp;
    WriteBytes(tmp.path() / "file", "x");
    // The path is once the plain file itself and once a folder below it. Both must fail with one
    // line that names the requested path.
    for (const fs::path& dir : {tmp.path() / "file", tmp.path() / "file" / "data"}) {
        SCOPED_TRACE(dir.string());
        std::string error;
        EXPECT_FALSE(PrepareDataDir(dir, &error));
        EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    PrepareDataDir(tmp.path() / "file" / "data", &error);
    // The message must also carry the system's own reason, not just the path.
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

TEST(DataFolderTest, AtomicWriteReplacesContentAndLeavesNoTempFiles) {
    TempDir tmp;
    const fs::path file = tmp.path() / "profile.json";
    const std::string binary("{\0\xff\n}", 5);
    std::string error;
    // Each write replaces content of another length, and the last replaces 300000 bytes with none,
    // so a leftover tail would show. The five-byte value holds a NUL, a 0xFF and a newline, which
    // must come back unchanged.
    for (const std::string& bytes : {std::string("old"), binary, std::string(300000, 'q'), std::string()}) {
        ASSERT_TRUE(WriteFileAtomic(file, bytes, &error)) << error;
        const auto back = ReadFile(file, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, bytes);
        EXPECT_EQ(FileNames(tmp.path()), std::vector<std::string>{"profile.json"});
    }
}

// The write stops after 4096 bytes of 1 << 20. The old content must still be there and no
// half-written file may remain beside it, which the parent checks after the child has gone.
TEST(DataFolderTest, FailedAtomicWriteKeepsTheOldFile) {
    TempDir tmp;
    const fs::path file = tmp.path() / "profile.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(file, "old", &error)) << error;

    const int code = InChild([&] {
        LimitFileSize(4096);
        std::string childError;
        if (WriteFileAtomic(file, std::string(1 << 20, 'n'), &childError)) return 1;
        return childError.find(file.string()) == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(code, 0) << "1 claimed success, 2 error does not name the file";
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(FileNames(tmp.path()), std::vector<std::string>{"profile.json"});

    // The folder is not created for the caller, and the error names the file that was asked for.
    EXPECT_FALSE(WriteFileAtomic(tmp.path() / "missing" / "x.json", "new", &error));
    EXPECT_NE(error.find((tmp.path() / "missing" / "x.json").string()), std::string::npos) << error;
}

TEST(DataFolderTest, ReadFileReportsProblemsWithThePath) {
    TempDir tmp;
    WriteBytes(tmp.path() / "big", std::string(100, 'b'));
    fs::create_directory(tmp.path() / "folder");
    struct Case {
        fs::path path;
        std::size_t limit;
    };
    // A file that does not exist, one of 100 bytes read with a limit of 99, and a folder instead
    // of a file.
    for (const Case& c : {Case{tmp.path() / "absent", kDefaultReadLimit}, Case{tmp.path() / "big", 99},
                          Case{tmp.path() / "folder", kDefaultReadLimit}}) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_FALSE(ReadFile(c.path, &error, c.limit));
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    }
    std::string error;
    // The limit is inclusive: 100 bytes pass with a limit of 100.
    const auto exact = ReadFile(tmp.path() / "big", &error, 100);
    ASSERT_TRUE(exact) << error;
    EXPECT_EQ(exact->size(), 100u);
}

}  // namespace
}  // namespace bexo
