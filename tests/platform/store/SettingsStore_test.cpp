/*
 * Exercises SettingsStore against real files in temporary directories, first directly and then as
 * a service driven by an engine's frames. The direct tests write through one store, persist or
 * destroy it, and read back through another, so the file is checked and not the first object's
 * memory. Damaged and foreign files are made with raw stream writes or a separate SQLite
 * connection, and judged by what was moved aside and logged. Tests that change limits or users, or
 * that could hang, run in a child process whose exit code reports the outcome. With an engine,
 * saving goes on beside the frames, so most reads of the file wait for the unsaved count to reach
 * zero first.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact, which the comparisons with moved-aside files need. A file
// that cannot be opened gives an empty string and no error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Matches on names alone and opens nothing, so it also counts FIFOs, links and directories. A
// moved "-wal" file is left out because it belongs to its store and would count the same move
// twice. Directory order is unspecified, so front() means something only once the size is known to
// be 1.
std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("settings.db.corrupt-") &&
            !e.path().filename().string().ends_with("-wal"))
            found.push_back(e.path());
    return found;
}

// Child-side check: prints what failed and counts it.
struct ChildChecks {
    // Used as the child's exit code: a gtest failure recorded in a forked child stays in that
    // process, so the parent can only see a number.
    int failures = 0;
    void expect(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "child check failed: %s\n", what);
            ++failures;
        }
    }
};

// Waits (up to two seconds) until the store's writer has saved everything handed to it.
bool WaitForWriter(const SettingsStore& store) {
    for (int i = 0; i < 2000 && store.unsavedCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The count is read again after the loop, so a save that finishes during the last sleep still
    // counts as success.
    return store.unsavedCount() == 0;
}

}  // namespace

class SettingsStoreTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so tests never share a settings file.
    // Stores are locals of the test body and are destroyed before this directory is.
    TempDir dir;
    fs::path file() const { return dir.path() / "settings.db"; }
};

TEST_F(SettingsStoreTest, AbsentKeysReadZeroOfEitherType) {
    SettingsStore store(file());
    // hasKey is asked after both getters, which also shows that reading an absent key does not
    // create it. The empty string is looked up like any other name.
    for (const char* key : {"1stTimeInGame", "Sensitivity", "never written", ""}) {
        EXPECT_EQ(store.getInt(key), 0) << key;
        EXPECT_EQ(store.getFloat(key), 0.0f) << key;
        EXPECT_FALSE(store.hasKey(key)) << key;
    }
}

// One name holds one value with one type. A read with the other type gives zero instead of
// converting: after setInt 3, getFloat gives 0.0f and not 3.0f.
TEST_F(SettingsStoreTest, AKeyReadsOnlyWithTheTypeItWasLastWrittenWith) {
    SettingsStore store(file());
    store.setInt("Language", 3);
    EXPECT_EQ(store.getInt("Language"), 3);
    EXPECT_EQ(store.getFloat("Language"), 0.0f) << "an integer is not read as a float";
    store.setFloat("Language", 2.5f);
    EXPECT_EQ(store.getFloat("Language"), 2.5f);
    EXPECT_EQ(store.getInt("Language"), 0) << "the float write replaced the integer";
}

TEST_F(SettingsStoreTest, ValuesAndTheirTypesSurviveReopening) {
    {
        // There is no persist() call here: the values reach the file because the store is
        // destroyed at the end of this scope, before the second one opens.
        SettingsStore store(file());
        store.setFloat("Sensitivity", 4.9f);
        // A value this small would become zero if it were saved as text with a fixed number of
        // decimals.
        store.setFloat("Tiny", 1.0e-30f);
        store.setInt("CompletedLevels", 15);
        store.setInt("Negative", -7);
        // The quote characters would end a string literal early if the key were pasted into the
        // SQL text, so this passes only when keys are kept apart from the statement.
        store.setInt("Key with 'quotes'; DROP TABLE settings; --", 42);
    }
    SettingsStore store(file());
    EXPECT_EQ(store.getFloat("Sensitivity"), 4.9f) << "a float comes back bit for bit";
    EXPECT_EQ(store.getFloat("Tiny"), 1.0e-30f);
    EXPECT_EQ(store.getInt("CompletedLevels"), 15);
    EXPECT_EQ(store.getInt("Negative"), -7);
    EXPECT_EQ(store.getInt("Key with 'quotes'; DROP TABLE settings; --"), 42);
    EXPECT_EQ(store.getInt("Sensitivity"), 0) << "the type is stored with the value";
    EXPECT_EQ(store.unsavedCount(), 0u) << "values read from the file are not unsaved";
}

TEST_F(SettingsStoreTest, WritesStayInMemoryUntilPersistedAsOneTransactionOfTheChangedValues) {
    SettingsStore first(file());
    first.setInt("A", 1);
    first.setInt("B", 2);
    EXPECT_EQ(first.unsavedCount(), 2u);
    ASSERT_TRUE(first.persist());
    EXPECT_EQ(first.commitCount(), 1u);

    {
        // Another writer changes B in the file behind the first store's back.
        SettingsStore other(file());
        // Reading 2 here proves that the first commit is visible to a second connection while the
        // first store is still open.
        EXPECT_EQ(other.getInt("B"), 2);
        other.setInt("B", 3);
    }
    // The first store still holds B as 2 in memory and does not know about the 3 in the file. Only
    // A and C are changed from here on.
    first.setInt("A", 5);
    first.setInt("A", 6);
    first.setFloat("C", 0.25f);
    EXPECT_EQ(first.unsavedCount(), 2u) << "A twice counts once";
    ASSERT_TRUE(first.persist());
    EXPECT_EQ(first.commitCount(), 2u) << "both changes in one transaction";

    SettingsStore reread(file());
    EXPECT_EQ(reread.getInt("A"), 6);
    EXPECT_EQ(reread.getFloat("C"), 0.25f);
    // Had persist() written all it holds instead of the changed keys, B would be back at 2.
    EXPECT_EQ(reread.getInt("B"), 3) << "an unchanged value is not written again";
}

TEST_F(SettingsStoreTest, RewritingTheSameValueEveryFrameLeavesNothingToSave) {
    SettingsStore store(file());
    store.setFloat("MusicVolume", 0.7f);
    ASSERT_TRUE(store.persist());
    // A hundred writes of an equal value must not mark the key as changed, or a game that sets its
    // volume each frame would save without end.
    for (int frame = 0; frame < 100; ++frame) store.setFloat("MusicVolume", 0.7f);
    EXPECT_EQ(store.unsavedCount(), 0u);
    // With nothing to save, persist() reports success but opens no transaction, so the commit
    // count stays at 1.
    EXPECT_TRUE(store.persist());
    EXPECT_EQ(store.commitCount(), 1u);
}

TEST_F(SettingsStoreTest, TheFileIsPrivateAndKeptInWriteAheadLogMode) {
    SettingsStore store(file());
    store.setInt("A", 1);
    ASSERT_TRUE(store.persist());
    fs::path wal = file();
    // The += operator appends to the file name; /= would name an entry below settings.db instead.
    wal += "-wal";
    // The store has to be open at this point: SQLite removes the log when the last connection to a
    // database closes.
    ASSERT_TRUE(fs::exists(wal)) << "a commit in WAL mode leaves the log beside the store";
    // The log holds the same values as the store until they are copied over, so both files need
    // the same 0600 mode.
    for (const fs::path& p : {file(), wal}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
    }
}

TEST_F(SettingsStoreTest, ACorruptFileIsMovedAsideWithALogLineAndTheGameStartsEmpty) {
    const std::string garbage(4096, 'x');
    { std::ofstream(file(), std::ios::binary) << "This is not a settings store. " << garbage; }
    // Capture starts before the store is built because the corrupt file is found and moved during
    // construction.
    SetLogCapture(true);
    {
        SettingsStore store(file());
        EXPECT_FALSE(store.hasKey("1stTimeInGame"));
        EXPECT_TRUE(store.hasFile()) << "a fresh store replaces the corrupt one";
        store.setInt("1stTimeInGame", 1);
    }
    const std::string log = TakeLogCapture();
    SetLogCapture(false);

    const auto aside = MovedAside(dir.path());
    // An ASSERT and not an EXPECT, since front() on an empty vector is undefined.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(log.find(aside.front().string()), std::string::npos) << "the log names the moved file:\n" << log;
    EXPECT_EQ(ReadFile(aside.front()), "This is not a settings store. " + garbage) << "kept whole for inspection";
    SettingsStore reopened(file());
    EXPECT_EQ(reopened.getInt("1stTimeInGame"), 1);
}

TEST_F(SettingsStoreTest, AStoreDamagedInsideIsMovedAsideToo) {
    {
        SettingsStore store(file());
        // Two thousand rows spread the table over many pages, so there is data behind the first
        // page to damage.
        for (int i = 0; i < 2000; ++i) store.setInt("key " + std::to_string(i), i);
    }
    // Keep the header (a valid database to open) and scribble over the pages behind it.
    {
        // Opening for both input and output keeps the existing content; output alone would
        // truncate the file.
        std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
        // With SQLite's default 4096-byte pages, page one with its header stays whole. The junk
        // covers offsets 4196 to 12387: the rest of page two, all of page three and the first 100
        // bytes of page four.
        f.seekp(4096 + 100);
        const std::string junk(8192, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    SettingsStore store(file());
    EXPECT_FALSE(store.hasKey("key 1"));
    EXPECT_EQ(MovedAside(dir.path()).size(), 1u);
}

// Runs `sql` on `file` with a connection of its own (a file made by someone else).
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, and the calling test goes on. It also
    // requires the function to return void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    // Closing the last connection copies a write-ahead log back into the main file, so a test that
    // edits or compares the file's bytes afterwards sees the full result.
    sqlite3_close(db);
}

TEST_F(SettingsStoreTest, AFileThatIsNotOursIsMovedAsideUntouched) {
    // Three near misses: a settings table with other columns, one that starts with the key and
    // kind columns but has one column too many, and a valid database without a settings table.
    const std::string schemas[] = {
        "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('theme', 'dark');",
        "CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER, value, extra); INSERT INTO settings VALUES('a', 0, "
        "1, 2);",
        "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('someone');",
    };
    for (const std::string& schema : schemas) {
        // Each schema gets its own directory, so that exactly one moved file is expected every
        // time.
        TempDir here;
        const fs::path store = here.path() / "settings.db";
        RunSql(store, schema);
        const std::string before = ReadFile(store);
        {
            SettingsStore opened(store);
            EXPECT_TRUE(opened.hasFile()) << schema;
            opened.setInt("CompletedLevels", 3);
            EXPECT_TRUE(opened.persist()) << "a fresh store saves: " << schema;
        }
        const auto aside = MovedAside(here.path());
        ASSERT_EQ(aside.size(), 1u) << schema;
        // Switching to WAL rewrites version bytes in the database header, and a new table changes
        // the schema page, so either step would show up in this byte comparison.
        EXPECT_EQ(ReadFile(aside.front()), before) << "not switched to WAL, not given a table: " << schema;
        EXPECT_EQ(SettingsStore(store).getInt("CompletedLevels"), 3) << schema;
    }
}

// A store whose rows read back but whose file fails the integrity check: the freelist (pages
// left by deleted rows) points past the end of the file.
void BreakFreelist(const fs::path& file) {
    // Works on the raw SQLite file format, so the database must be closed and its log already
    // copied back. Numbers in that format are stored with the highest byte first.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[100];
    f.read(reinterpret_cast<char*>(header), sizeof header);
    // Bytes 16 and 17 hold the page size. 65536 does not fit in two bytes and is stored as 1,
    // hence the special case.
    const std::uint32_t pageSize = (header[16] << 8 | header[17]) == 1 ? 65536u : (header[16] << 8 | header[17]);
    // Bytes 32 to 35 hold the page number of the first freelist trunk page, or 0 when no page is
    // free.
    const std::uint32_t trunk = std::uint32_t(header[32]) << 24 | header[33] << 16 | header[34] << 8 | header[35];
    // With no free page the trunk - 1 below would wrap round to a huge unsigned value and the
    // write would land far outside the file.
    ASSERT_GT(trunk, 0u) << "the store has free pages";
    const unsigned char farAway[4] = {0x00, 0xff, 0xff, 0xf0};
    // Pages are numbered from 1, and a trunk page starts with the next trunk's number and a leaf
    // count, 4 bytes each. For trunk 5 and 4096-byte pages the write goes to 4 * 4096 + 8 = 16392.
    // The seek is also needed to turn the stream from reading to writing.
    f.seekp(std::streamoff(trunk - 1) * pageSize + 8);  // the trunk page's first leaf
    f.write(reinterpret_cast<const char*>(farAway), sizeof farAway);
}

TEST_F(SettingsStoreTest, ADamagedStoreGivesEveryReadableValueToTheFreshOne) {
    {
        SettingsStore store(file());
        store.setInt("CompletedLevels", 7);
        store.setFloat("Sensitivity", 4.5f);
        // Enough rows to fill pages of their own, so that deleting them leaves whole pages on the
        // freelist for BreakFreelist to damage.
        for (int i = 0; i < 400; ++i) store.setInt("padding " + std::to_string(i), i);
    }
    RunSql(file(), "DELETE FROM settings WHERE key LIKE 'padding%'");
    BreakFreelist(file());
    SetLogCapture(true);
    {
        SettingsStore store(file());
        EXPECT_EQ(store.getInt("CompletedLevels"), 7) << "progress is salvaged";
        EXPECT_EQ(store.getFloat("Sensitivity"), 4.5f);
        // Only the two real keys are left after the DELETE, so 2 means that every remaining row
        // was recovered and no deleted one came back.
        EXPECT_EQ(store.salvagedCount(), 2u);
    }
    const std::string log = TakeLogCapture();
    SetLogCapture(false);
    EXPECT_NE(log.find("salvaged 2 values"), std::string::npos) << log;
    ASSERT_EQ(MovedAside(dir.path()).size(), 1u) << "the damaged file is kept aside";
    SettingsStore reopened(file());
    EXPECT_EQ(reopened.getInt("CompletedLevels"), 7) << "and written to the fresh file";
    // Still one: reopening the fresh file moved nothing more aside.
    EXPECT_EQ(MovedAside(dir.path()).size(), 1u) << "the fresh file passes the check";
}

TEST_F(SettingsStoreTest, AValueOfTheWrongTypeCountsAsAbsentAndIsLoggedOnce) {
    {
        SettingsStore store(file());
        store.setInt("Ok", 3);
    }
    // Goes round the store's typed setters; kind 0 marks an integer and 1 a float. 4294967303 is
    // 2^32 + 7 and would pass for 7 if cut to 32 bits, 2.5 is no whole number, and 1e300 is far
    // above the largest float, about 3.4e38.
    RunSql(file(),
           "INSERT INTO settings VALUES('Word', 0, 'abc'), ('Past32Bits', 0, 4294967303), ('Half', 0, 2.5),"
           " ('FloatWord', 1, 'x'), ('Blob', 1, x'00ff'), ('Huge', 1, 1e300), ('Fine', 1, 2)");
    SetLogCapture(true);
    {
        SettingsStore store(file());
        for (const char* key : {"Word", "Past32Bits", "Half", "FloatWord", "Blob", "Huge"})
            EXPECT_FALSE(store.hasKey(key)) << key;
        EXPECT_EQ(store.getInt("Ok"), 3);
        EXPECT_EQ(store.getFloat("Fine"), 2.0f) << "a whole number is a good float";
    }
    { SettingsStore again(file()); }
    // The capture spans two openings of the same file, so a complaint repeated by the second one
    // would be found by the search below.
    const std::string log = TakeLogCapture();
    SetLogCapture(false);
    for (const char* key : {"\"Word\"", "\"Past32Bits\"", "\"Huge\""}) {
        const auto first = log.find(key);
        EXPECT_NE(first, std::string::npos) << key << "\n" << log;
        EXPECT_EQ(log.find(key, first + 1), std::string::npos) << "logged once: " << key;
    }
}

TEST_F(SettingsStoreTest, AnythingButARegularFileIsMovedAsideWithoutBeingOpened) {
    // Lies outside the directories the cases use, so a change to it can only have come through the
    // link.
    const fs::path target = dir.path() / "elsewhere.txt";
    { std::ofstream(target) << "someone else's file"; }
    ::chmod(target.c_str(), 0644);
    // Each case puts something other than a regular file at the store's path before the store is
    // opened.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to another file", [&](const fs::path& p) { fs::create_symlink(target, p); }},
        {"a dangling link", [&](const fs::path& p) { fs::create_symlink(dir.path() / "nowhere", p); }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        TempDir here;
        const fs::path store = here.path() / "settings.db";
        c.make(store);
        // In a child with an alarm: a FIFO opened for reading blocks for ever.
        const int code = RunInChild([&] {
            ::alarm(5);
            SettingsStore opened(store);
            opened.setInt("CompletedLevels", 2);
            // Zero means that a fresh file exists and accepts a save. If the opening blocks, the
            // alarm ends the child after five seconds and this line is never reached.
            return opened.hasFile() && opened.persist() ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << c.name;
        EXPECT_EQ(MovedAside(here.path()).size(), 1u) << c.name;
        // symlink_status looks at the entry itself; status would follow a link and accept a
        // regular file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store))) << c.name;
        EXPECT_EQ(SettingsStore(store).getInt("CompletedLevels"), 2) << c.name;
    }
    EXPECT_EQ(ReadFile(target), "someone else's file") << "nothing written through the link";
    struct stat st {};
    ::stat(target.c_str(), &st);
    // chmod follows links, so a store that set its private mode through the link would leave 0600
    // here.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the link's target keeps its mode";
    // Opening a dangling link with permission to create would have made this file.
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

TEST_F(SettingsStoreTest, AReadOnlyDirectoryIsLoggedOnceAndPlayGoesOn) {
    // A store with values, in a directory its user may read but not write.
    const fs::path ro = dir.path() / "ro";
    fs::create_directory(ro);
    {
        SettingsStore store(ro / "settings.db");
        // Saved when the scope ends, while the directory can still be written.
        store.setFloat("Sensitivity", 7.5f);
    }
    const fs::path empty = dir.path() / "ro-empty";
    fs::create_directory(empty);
    // The child runs as this user, so it must own what it opens. The file itself stays writable by
    // its owner; it is the directory's 0555 mode that stops SQLite from creating its log beside
    // it.
    for (const fs::path& p : {dir.path(), ro, ro / "settings.db", empty})
        ASSERT_EQ(::chown(p.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(ro.c_str(), 0555);
    ::chmod(empty.c_str(), 0555);

    // Root is not held back by permission bits, so the read-only directories mean something only
    // to an unprivileged process.
    const int code = RunInChildWithoutPrivileges([&] {
        ChildChecks c;
        SetLogCapture(true);
        {
            SettingsStore store(ro / "settings.db");
            c.expect(store.getFloat("Sensitivity") == 7.5f, "the stored values are still read");
            for (int frame = 0; frame < 50; ++frame) {
                store.setFloat("MusicVolume", 0.01f * static_cast<float>(frame));
                // A delay of zero makes a save due in each of the 50 frames, so logging once per
                // attempt would give about 50 lines.
                store.setPersistDelay(0.0);
                store.persistIfDue();
            }
            c.expect(store.getFloat("MusicVolume") == 0.01f * 49.0f, "values stay in memory");
            c.expect(!store.persist(), "saving reports that it failed");
        }
        {
            SettingsStore store(empty / "settings.db");
            store.setInt("Language", 2);
            c.expect(store.getInt("Language") == 2, "a store that cannot be made works in memory");
            c.expect(!store.hasFile(), "and says it has no file");
        }
        const std::string log = TakeLogCapture();
        std::size_t lines = 0;
        // Counts the occurrences of the tag over both stores. The upper bound of 4 leaves room for
        // more than one message per store but not for one per frame.
        for (std::size_t at = log.find("SETTINGS"); at != std::string::npos; at = log.find("SETTINGS", at + 1)) ++lines;
        c.expect(lines >= 1 && lines <= 4, "logged once per store, not once per attempt");
        if (lines < 1 || lines > 4) std::fprintf(stderr, "log:\n%s\n", log.c_str());
        return c.failures;
    });
    ::chmod(ro.c_str(), 0755);
    ::chmod(empty.c_str(), 0755);
    // Write permission is back on both directories by now; without it their entries could not be
    // deleted with the temporary tree.
    EXPECT_EQ(code, 0);
}

TEST_F(SettingsStoreTest, AFileTheUserCannotReadIsMovedAside) {
    const fs::path home = dir.path() / "home";
    fs::create_directory(home);
    { std::ofstream(home / "settings.db") << "private"; }
    ::chmod(dir.path().c_str(), 0755);
    // Renaming a file needs write permission on its directory, not on the file, so the child can
    // move aside a file it may not read.
    ASSERT_EQ(::chown(home.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
    // Owned by someone else (root) when root runs the tests; unreadable by its owner otherwise.
    ::chmod((home / "settings.db").c_str(), ::geteuid() == 0 ? 0600 : 0000);

    const int code = RunInChildWithoutPrivileges([&] {
        ChildChecks c;
        SettingsStore store(home / "settings.db");
        store.setInt("Language", 4);
        c.expect(store.hasFile(), "a fresh store takes its place");
        c.expect(store.persist(), "and saves");
        return c.failures;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MovedAside(home).size(), 1u);
    SettingsStore store(home / "settings.db");
    EXPECT_EQ(store.getInt("Language"), 4);
}

TEST_F(SettingsStoreTest, AFullDiskKeepsValuesInMemoryAndSavesOnceThereIsRoomAgain) {
    // The file size limit and the signal setting apply to the whole process, so they are changed
    // in a child and not in the test runner.
    const int code = RunInChild([&] {
        ChildChecks c;
        ::signal(SIGXFSZ, SIG_IGN);
        SettingsStore store(file());
        store.setInt("first", 1);
        c.expect(store.persist(), "a small store saves");
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // process, which is how a full disk looks to the store.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered; keeping the hard limit lets the child raise it again
        // later. The limit applies to each file, the log included, and leaves 8192 bytes beyond
        // the store's present size.
        const rlimit full{static_cast<rlim_t>(fs::file_size(file()) + 8192), limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
        const std::string padding(200, 'p');
        // 500 keys of over 200 bytes come to more than 100,000 bytes, well past the room left.
        for (int i = 0; i < 500; ++i) store.setInt(padding + std::to_string(i), i);
        c.expect(!store.persist(), "saving past the room fails");
        c.expect(store.getInt(padding + "499") == 499, "the values are kept in memory");
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Nothing is set again before this call, so it succeeds with the values only if the failed
        // save kept them marked as unsaved.
        c.expect(store.persist(), "saving succeeds once there is room");
        return c.failures;
    });
    ASSERT_EQ(code, 0);
    SettingsStore store(file());
    EXPECT_EQ(store.getInt(std::string(200, 'p') + "499"), 499);
    EXPECT_EQ(store.getInt("first"), 1);
}

class SettingsStoreScheduleTest : public EngineFixture {
protected:
    fs::path file() const { return dataDir.path() / "settings.db"; }
    // Opens a second store for the length of one expression, so it sees what has been committed to
    // the file and not what the engine's store holds in memory.
    int readBack(const char* key) { return SettingsStore(file()).getInt(key); }
};

TEST_F(SettingsStoreScheduleTest, TheEngineStoreLivesInTheDataDirectoryAndSavesASliderWithinASecond) {
    auto& store = engine->service<SettingsStore>();
    EXPECT_EQ(store.file(), file());
    // Must stay below the one-second sleep further down, or the save would not be due when the
    // second frame runs.
    EXPECT_LT(store.persistDelay(), 1.0);
    store.setFloat("Sensitivity", 3.5f);
    runFrames(1);
    EXPECT_EQ(store.unsavedCount(), 1u) << "a slider's value is not written on every change";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The sleep only lets time pass; this frame gives the schedule the chance to notice that the
    // delay is over.
    runFrames(1);
    ASSERT_TRUE(WaitForWriter(store));
    EXPECT_EQ(SettingsStore(file()).getFloat("Sensitivity"), 3.5f);
}

TEST_F(SettingsStoreScheduleTest, AWinIsSavedAtTheEndOfItsFrame) {
    auto& store = engine->service<SettingsStore>();
    // No sleep follows, unlike in the slider test: this value has to leave with the very next
    // frame.
    store.setInt("CompletedLevels", 7);
    runFrames(1);
    ASSERT_TRUE(WaitForWriter(store)) << "handed to the writer with the frame, not a timer tick later";
    EXPECT_EQ(readBack("CompletedLevels"), 7);
}

TEST_F(SettingsStoreScheduleTest, AFrameNeverWaitsForALockHeldByAnotherCopyOfTheGame) {
    auto& store = engine->service<SettingsStore>();
    store.setInt("CompletedLevels", 1);
    runFrames(1);
    // The file and its table exist and nothing is pending before the lock is taken, so the count
    // of 1 below can only be the second write.
    ASSERT_TRUE(WaitForWriter(store));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // lock nothing here.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.setInt("CompletedLevels", 2);
    const auto start = std::chrono::steady_clock::now();
    runFrames(1);
    const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(frame, 0.05) << "the frame waited on the lock";
    EXPECT_EQ(store.unsavedCount(), 1u) << "the save waits for the lock instead";
    // The lock is held for another 200 ms, four times the frame's limit, so the save has to
    // outlast a wait and not just a single try.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(WaitForWriter(store)) << "saved once the lock is released";
    EXPECT_EQ(readBack("CompletedLevels"), 2);
}

TEST(SettingsStoreWithoutDataDirTest, AnEngineWithoutADataDirectoryKeepsSettingsInMemory) {
    TempDir cwd;
    const fs::path before = fs::current_path();
    // Set before the engine is built, so a store opened with a relative path would land in this
    // empty directory and be noticed.
    fs::current_path(cwd.path());
    {
        // Destroyed before the directory is inspected, so anything written while closing down is
        // caught too.
        Engine engine;  // no data directory
        auto& store = engine.service<SettingsStore>();
        store.setInt("Language", 2);
        EXPECT_EQ(store.getInt("Language"), 2);
        EXPECT_FALSE(store.hasFile());
        EXPECT_FALSE(store.persist());
    }
    // Goes back before the temporary directory is removed, so the process is not left in a deleted
    // one.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(cwd.path())) << "no store left in the working directory";
}

TEST_F(SettingsStoreScheduleTest, ASceneLoadSavesEverythingFirst) {
    auto& store = engine->service<SettingsStore>();
    loadScene([](Scene&) {}, "First");
    // The slider test shows that one frame alone leaves this key unsaved, so finding it in the
    // file without a sleep is due to the scene load.
    store.setFloat("Sensitivity", 4.5f);
    engine->loadScene("MainMenu");
    runFrames(1);
    ASSERT_TRUE(WaitForWriter(store));
    EXPECT_EQ(SettingsStore(file()).getFloat("Sensitivity"), 4.5f);
}

TEST_F(SettingsStoreScheduleTest, ClosingTheEngineSavesEverything) {
    engine->service<SettingsStore>().setInt("ContrType", 1);
    engine->shutdown();
    // There is no wait for the writer here: shutdown() has to finish the save before it returns.
    EXPECT_EQ(readBack("ContrType"), 1);
}

// A child plays frames, writing two keys every frame, and tells the parent over a pipe what it
// wrote ("W n") and what the store reported saved ("P n"). It is killed without warning; every
// value saved before the kill must read back, and the two keys must agree (one transaction).
TEST_F(SettingsStoreScheduleTest, ValuesSavedBeforeASigkillSurviveIt) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // fork copies unflushed stdio buffers, and text still in them could be printed by both
    // processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        EngineOptions options;
        options.dataDir = dataDir.path();
        // Only the calling thread exists in the child after fork, so it builds an engine of its
        // own on the same directory and does not use the fixture's.
        Engine child(options);
        auto& store = child.service<SettingsStore>();
        std::uint64_t commits = 0;
        // Has no end of its own: the child runs until it is killed or a write to the pipe fails.
        for (int n = 1;; ++n) {
            store.setInt("counter", n);
            store.setFloat("half", 0.5f * static_cast<float>(n));
            // Announced before the frame that may save it, so no saved value is ever unannounced.
            const std::string wrote = "W " + std::to_string(n) + "\n";
            // _exit skips destructors and exit handlers, so a failing child does not save on its
            // way out.
            if (::write(fds[1], wrote.data(), wrote.size()) < 0) ::_exit(3);
            child.runFrame(1.0f / 60.0f);
            // The writer saves beside the frames; give it a moment to catch up before asking.
            for (int k = 0; k < 20 && store.unsavedCount() > 0; ++k) ::usleep(500);
            // Both conditions are needed: a new commit shows that something was saved, and an
            // empty unsaved count shows that this frame's n was part of it.
            if (store.commitCount() != commits && store.unsavedCount() == 0) {
                commits = store.commitCount();
                const std::string saved = "P " + std::to_string(n) + "\n";
                if (::write(fds[1], saved.data(), saved.size()) < 0) ::_exit(3);
            }
            ::usleep(2000);
        }
    }
    ::close(fds[1]);

    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, int>> written;
    int lastPersisted = 0;
    int persistReports = 0;
    // Holds the start of a line whose end has not arrived yet, since a read may stop in the middle
    // of one.
    std::string pending;
    auto readLines = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) return false;
        // The time of receipt is never earlier than the time of writing, so a value can only be
        // older than it appears here.
        const auto now = Clock::now();
        pending.append(buf, static_cast<size_t>(n));
        // For "W 12\n" the newline is at 4, the number is the 2 characters from position 2, and 5
        // characters are erased.
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
            const int value = std::stoi(pending.substr(2, eol - 2));
            if (pending[0] == 'W') written.emplace_back(now, value);
            else {
                lastPersisted = value;
                ++persistReports;
            }
        }
        return true;
    };
    const auto killAt = Clock::now() + std::chrono::milliseconds(2600);
    while (Clock::now() < killAt) readLines(20);
    ::kill(pid, SIGKILL);
    // Collects what the child wrote before it died. This ends because the parent closed its own
    // write end: with no writer left, read returns 0 once the pipe is empty.
    while (readLines(0)) {}
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    // Tells the intended kill from a child that left through _exit(3).
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(written.empty());

    // Received more than 1.1 s before the kill: written at least that long before it.
    int olderThanASecond = 0;
    // Values arrive in rising order, so the last one that passes the test is the newest that is
    // old enough.
    for (auto& [at, value] : written)
        if (killAt - at > std::chrono::milliseconds(1100)) olderThanASecond = value;
    EXPECT_GE(persistReports, 2) << "the schedule saves while the game runs";

    SettingsStore store(file());
    const int counter = store.getInt("counter");
    EXPECT_GE(counter, lastPersisted) << "a value reported saved is lost";
    EXPECT_GE(counter, olderThanASecond) << "a value older than a second is lost";
    // Each value is announced before the frame that could save it, so the file cannot be ahead of
    // the last line received.
    EXPECT_LE(counter, written.back().second);
    // Halves of whole numbers this small are exact in a float, so plain equality is enough to show
    // that both keys come from the same save.
    EXPECT_EQ(store.getFloat("half"), 0.5f * static_cast<float>(counter)) << "both keys of one save agree";
}

}  // namespace hh::test
