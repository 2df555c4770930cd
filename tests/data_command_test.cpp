// `bexo data show|check`: what the stored files hold, read without changing a byte of the folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/data_command.h"
#include "engine/formats/nrbf.h"
#include "engine/storage/settings_store.h"
#include "game/missions/missions_file.h"
#include "patterns_fixture.h"

namespace bexo {
namespace {

using testing::TempDir;

// What one command run gave back. In these tests code 0 is success, 1 means check found a problem,
// and 2 is bad usage.
struct Ran {
    int code;
    std::string out, err;
};

// Runs the command inside the test process, with string streams in place of the terminal. The
// arguments begin at "data", with no program name before it, and the count passed must match the
// array.
Ran Data(const char* verb, const TempDir& dir) {
    // A named string, because argv keeps a bare pointer into it until the command returns.
    const std::string d = dir.path().string();
    const char* argv[] = {"data", verb, "--data-dir", d.c_str()};
    std::ostringstream out, err;
    int code = RunDataCommand(4, argv, out, err);
    return {code, out.str(), err.str()};
}

// Every file of the folder with its bytes: a command that only reads leaves this unchanged.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> files;
    // Directory order is unspecified; the map sorts by file name, so two snapshots can be compared
    // directly. An added, removed or altered file makes them differ.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files[e.path().filename().string()] = dir.Read(e.path().filename().string());
    return files;
}

// Leaves a settings file with one value of each stored type. A failed ASSERT in a helper returns
// from the helper alone: the calling test is marked failed but runs on.
void WriteSettings(const TempDir& dir) {
    std::string error;
    auto store = SettingsStore::Open(dir.path() / kSettingsFileName, &error);
    ASSERT_TRUE(store) << error;
    store->SetInt("TotalCredits", 294);
    // 812.5 is exact in binary, so the value survives the trip from float to JSON and can be
    // tested with plain equality.
    store->SetFloat("RecordDistance", 812.5f);
    store->SetString("ActiveBexoName", "Rider");
    ASSERT_TRUE(store->Save());
}

// Changes the settings file without going through SettingsStore, to make contents the game would
// not write itself. sqlite3_open creates the file when it is absent, which the case with a foreign
// table relies on.
void Sql(const TempDir& dir, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / kSettingsFileName).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(DataCommand, ShowPrintsEverySettingAndTheMissionsAndTouchesNothing) {
    TempDir dir;
    WriteSettings(dir);
    std::string error;
    // The list is deliberately out of order: 3, 0, 5 must come back in just that order, not
    // sorted.
    ASSERT_TRUE(WriteMissionsFile(dir.path() / kMissionsFileName, {{3, 0, 5}, 7}, &error)) << error;
    const auto before = Snapshot(dir);

    Ran shown = Data("show", dir);
    ASSERT_EQ(shown.code, 0) << shown.err;
    const nlohmann::json j = nlohmann::json::parse(shown.out);
    EXPECT_EQ(j["settings"]["TotalCredits"], 294);
    EXPECT_EQ(j["settings"]["RecordDistance"], 812.5);
    EXPECT_EQ(j["settings"]["ActiveBexoName"], "Rider");
    EXPECT_EQ(j["missions"]["selectedMissionIndex"], 7);
    EXPECT_EQ(j["missions"]["completedMissions"], nlohmann::json::array({3, 0, 5}));
    Ran checked = Data("check", dir);
    EXPECT_EQ(checked.code, 0) << checked.out;
    EXPECT_EQ(checked.out, "");
    EXPECT_EQ(Snapshot(dir), before) << "no file is created, moved or written";
}

TEST(DataCommand, SavesStillInTheLogAreShownAndNoFileIsMadeBesideThem) {
    // The game was stopped before its log was folded into the file: the rows live in the -wal alone.
    TempDir dir;
    const std::string file = (dir.path() / kSettingsFileName).string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Closing the last connection normally folds the log into the database and deletes it; this
    // setting keeps the -wal file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // WAL mode comes first so that the table and its row go to the log, and with automatic
    // checkpoints off nothing moves them into the main file.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                           "INSERT INTO settings VALUES('TotalCredits', 'int', 41);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The -shm file is only an index that SQLite can rebuild from the log. An ordinary reader
    // would create it again, and the second snapshot would show that.
    std::filesystem::remove(file + "-shm");
    // If the log had been folded in after all, 41 would be read from the main file and the test
    // would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(file + "-wal"));
    const auto before = Snapshot(dir);
    const nlohmann::json j = nlohmann::json::parse(Data("show", dir).out);
    EXPECT_EQ(j["settings"]["TotalCredits"], 41);
    EXPECT_EQ(Snapshot(dir), before) << "no -shm or other file is made beside the log";
}

TEST(DataCommand, AnEmptyFolderIsCleanAndShowsNoMissionsFile) {
    TempDir dir;
    Ran shown = Data("show", dir);
    ASSERT_EQ(shown.code, 0);
    const nlohmann::json j = nlohmann::json::parse(shown.out);
    EXPECT_TRUE(j["settings"].empty());
    // A missing file gives null for the whole of "missions"; a file whose list is null still gives
    // an object, as the next test shows.
    EXPECT_TRUE(j["missions"].is_null());
    EXPECT_EQ(Data("check", dir).code, 0);
    EXPECT_TRUE(Snapshot(dir).empty());
}

TEST(DataCommand, ANullListIsShownAsNull) {
    TempDir dir;
    using namespace nrbf;
    // The file is built record by record, since the list itself has to be null rather than empty.
    Writer w;
    w.Header(1);
    w.Library(2, kMissionsLibrary);
    const MemberInfo members[] = {
        {"completedMissions", BinaryType::SystemClass, PrimitiveType::None, kInt32ListTypeName, 0},
        {"selectedMissionIndex", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
    };
    // The ids tie the records together: 1 is the root named in the header and 2 the library
    // declared above. The values that follow must come in the order of `members`.
    w.ClassWithMembersAndTypes(1, "CompletedMissions", members, 2);
    w.Null();
    w.Int32(2);
    w.End();
    dir.Write(kMissionsFileName, w.bytes());
    const nlohmann::json j = nlohmann::json::parse(Data("show", dir).out);
    EXPECT_TRUE(j["missions"]["completedMissions"].is_null());
    EXPECT_EQ(j["missions"]["selectedMissionIndex"], 2);
}

TEST(DataCommand, CheckNamesEachProblemAndShowKeepsGoing) {
    // `make` is a plain function pointer, so the lambdas below cannot capture anything and get the
    // folder as their argument.
    struct Case {
        const char* what;
        void (*make)(const TempDir&);
        const char* expected;  // a piece of the one line check prints
    };
    const Case cases[] = {
        {"a damaged missions file",
         [](const TempDir& d) { d.Write(kMissionsFileName, "not a missions file"); }, "at byte"},
        {"a mission the game does not have",
         [](const TempDir& d) {
             std::string e;
             // Mission 1 is there as a valid neighbour: the single line printed must name 4000 and
             // say nothing of 1.
             WriteMissionsFile(d.path() / kMissionsFileName, {{1, 4000}, 0}, &e);
         },
         "the completed mission 4000 is not one of the game's"},
        {"a negative balance",
         [](const TempDir& d) {
             WriteSettings(d);
             Sql(d, "UPDATE settings SET value = -5 WHERE key = 'TotalCredits'");
         },
         "\"TotalCredits\" is negative"},
        {"a row that is not its type",
         [](const TempDir& d) {
             WriteSettings(d);
             // Just the value changes; the row still calls itself an "int", and that mismatch is
             // what check has to report.
             Sql(d, "UPDATE settings SET value = 'lots' WHERE key = 'TotalCredits'");
         },
         "\"TotalCredits\" does not read as its type \"int\""},
        {"another program's database",
         [](const TempDir& d) { Sql(d, "CREATE TABLE accounts(id INTEGER PRIMARY KEY, owner TEXT)"); },
         "another program's file"},
        {"a file that is no database",
         [](const TempDir& d) { d.Write(std::string(kSettingsFileName), std::string(4096, 'x')); },
         "settings.db"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps one problem from adding a second line to the next
        // case's output.
        TempDir dir;
        c.make(dir);
        const auto before = Snapshot(dir);
        Ran checked = Data("check", dir);
        EXPECT_EQ(checked.code, 1) << c.what;
        EXPECT_NE(checked.out.find(c.expected), std::string::npos) << c.what << ": " << checked.out;
        // One newline means exactly one report, so a single fault must not set off follow-up
        // messages.
        EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), 1)
            << c.what << ": " << checked.out;
        Ran shown = Data("show", dir);
        // Unlike check, show succeeds on damaged files too, and what it prints must still be whole
        // JSON.
        EXPECT_EQ(shown.code, 0) << c.what;
        EXPECT_TRUE(nlohmann::json::accept(shown.out)) << c.what;
        EXPECT_EQ(Snapshot(dir), before) << c.what << ": the folder is left as it was";
    }
}

TEST(DataCommand, BadUsageSaysHow) {
    const char* argv[] = {"data", "wipe"};
    std::ostringstream out, err;
    // Usage errors return 2, apart from the 1 of a failed check, and the help goes to the error
    // stream.
    EXPECT_EQ(RunDataCommand(2, argv, out, err), 2);
    EXPECT_NE(err.str().find("usage: bexo data show|check"), std::string::npos);
}

}  // namespace
}  // namespace bexo
