// The settings store: persistence, bad files moved aside, unwritable places, failed
// flushes retried, and surviving a kill in the middle of writing.
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "EngbTestUtil.h"
#include "engine/store/SettingsStore.h"

using namespace eng;

namespace {

// Drives the settings store through its public calls and checks the outcome separately, by reading
// the file with plain SQLite and by counting log warnings. A value set on the store is first held
// in memory and counted as dirty, then reaches the file on flush or close, and the tests break
// that path at different points: bad files, missing permissions, a held lock, a killed process.
// The fixture gives each test a fresh log history and a path in its own scratch folder. Scenarios
// that need an unprivileged user report by returned text, because they may run in a forked child.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        clearLogHistory();
        path_ = dir_.file("profile.sqlite");
    }
    // Members are destroyed in reverse order of declaration, so dir_ goes before store_. Closing
    // here ends the store's use of the file first.
    void TearDown() override { store_.close(); }
    // A store of its own (the game uses the instance; the behaviour is the same).
    SettingsStore store_;
    engtest::ScratchDir dir_;
    std::string path_;
};

// Reads one value straight from the file, as another program would.
int rawValue(const std::string& path, const std::string& key, bool* found = nullptr) {
    sqlite3* db = nullptr;
    // Without the create flag, a file the store never made stays missing instead of being created
    // by the check.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // -1 stands for "no such row"; a caller that must tell it from a stored -1 passes found.
    int v = -1;
    if (found) *found = false;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            v = sqlite3_column_int(st, 0);
            if (found) *found = true;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

TEST_F(SettingsStoreTest, ValuesSurviveReopen) {
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInteger("LEVEL"), 0);
    EXPECT_EQ(store_.getInteger("LEVEL", 7), 7);
    EXPECT_FALSE(store_.getBool("music"));
    EXPECT_TRUE(store_.getBool("music", true));
    store_.setInteger("LEVEL", 12);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    store_.setInteger("money", -2147483647 - 1);
    store_.setBool("music", true);
    // Pasted into SQL text this key would end the string and run a second statement, so it
    // survives only if keys are handled as data.
    const std::string odd = "it's \"odd\"; DROP TABLE settings; --";
    store_.setInteger(odd, 5);
    EXPECT_EQ(store_.getInteger("LEVEL"), 12); // cached before any flush
    // LEVEL, money, music and the odd key. The earlier reads with defaults must not count as
    // changes.
    EXPECT_EQ(store_.dirtyCount(), 4u);
    ASSERT_TRUE(store_.flush());
    EXPECT_EQ(store_.dirtyCount(), 0u);
    EXPECT_EQ(rawValue(path_, "LEVEL"), 12);
    store_.setInteger("LEVEL", 13); // close flushes
    store_.close();

    // A second object has no cache from store_, so what it returns must come from the file.
    SettingsStore again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_EQ(again.getInteger("LEVEL"), 13);
    EXPECT_EQ(again.getInteger("money"), -2147483647 - 1);
    EXPECT_TRUE(again.getBool("music"));
    EXPECT_EQ(again.getInteger(odd), 5);
    EXPECT_EQ(again.values().size(), 4u);
    EXPECT_TRUE(again.movedAsidePath().empty());

    // The file is a plain SQLite database in WAL mode with the documented table.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name='settings'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // SQLite keeps the text of the CREATE statement, so even a reworded column definition fails
    // this comparison.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
    sqlite3_finalize(st);
    // WAL mode is recorded in the database file, which is why a fresh connection can see what the
    // store chose.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(logWarningCount(), 0);
}

// Makes a valid store with enough rows to span several pages.
void makeBigStore(const std::string& path) {
    SettingsStore s;
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(s.open(path));
    for (int i = 0; i < 2000; ++i) s.setInteger("key-with-a-long-name-" + std::to_string(i), i);
    ASSERT_TRUE(s.flush());
    s.close(); // checkpoints the log into the main file
}

TEST_F(SettingsStoreTest, BadFilesAreMovedAsideNeverDeleted) {
    // The fixed seed gives the same "random" bytes on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::string random(8192, '\0');
    for (char& c : random) c = static_cast<char>(rng());
    std::string truncatedHeader, truncatedBody, wrongSchema, wrongColumns;
    {
        engtest::ScratchDir tmp;
        makeBigStore(tmp.file("a.sqlite"));
        std::string whole = engtest::readFile(tmp.file("a.sqlite"));
        // Half of more than 16384 bytes is still over 8192, so the truncated body below keeps its
        // header and loses only later pages.
        ASSERT_GT(whole.size(), 16384u);
        // An SQLite header is 100 bytes long, so 50 bytes cut it in the middle.
        truncatedHeader = whole.substr(0, 50);
        truncatedBody = whole.substr(0, whole.size() / 2);
        sqlite3* db = nullptr;
        sqlite3_open(tmp.file("b.sqlite").c_str(), &db);
        // This is a sound database that merely belongs to something else; the store must not add
        // its own table to it.
        sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        wrongSchema = engtest::readFile(tmp.file("b.sqlite"));
        sqlite3_open(tmp.file("c.sqlite").c_str(), &db);
        // The table name matches but the columns do not, so finding a table called settings is not
        // enough to accept a file.
        sqlite3_exec(db, "CREATE TABLE settings(name TEXT, points REAL)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        wrongColumns = engtest::readFile(tmp.file("c.sqlite"));
    }
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"random bytes", random},
        {"zero-length", ""},
        {"truncated header", truncatedHeader},
        {"truncated body", truncatedBody},
        {"other tables", wrongSchema},
        {"wrong columns", wrongColumns},
        {"text", "LEVEL=3\nmoney=100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engtest::ScratchDir d;
        const std::string p = d.file("profile.sqlite");
        engtest::writeFile(p, c.bytes);
        engtest::writeFile(p + ".bad-1", "an older bad file"); // the first free number is used
        clearLogHistory();
        SettingsStore s;
        EXPECT_TRUE(s.open(p));
        EXPECT_EQ(s.movedAsidePath(), p + ".bad-2");
        EXPECT_EQ(engtest::readFile(p + ".bad-2"), c.bytes);
        EXPECT_EQ(engtest::readFile(p + ".bad-1"), "an older bad file");
        // One line names the new file and it is the only warning, so the move is reported exactly
        // once.
        EXPECT_EQ(engtest::logLinesWith(p + ".bad-2"), 1);
        EXPECT_EQ(logWarningCount(), 1);
        EXPECT_TRUE(s.values().empty());
        // The game goes on with a working, empty store at the original place.
        s.setInteger("LEVEL", 2);
        EXPECT_TRUE(s.flush());
        s.close();
        // Read after close and straight from disk, this shows that the replacement file is real
        // and not just a memory store.
        EXPECT_EQ(rawValue(p, "LEVEL"), 2);
    }
}

TEST_F(SettingsStoreTest, UnwritablePlaceKeepsValuesInMemory) {
    // Fails even for root: the parent "folder" is a regular file, or does not exist.
    engtest::writeFile(dir_.file("plainfile"), "x");
    // Here the path of the store is itself a folder, which must not be treated as a bad file and
    // moved aside.
    std::filesystem::create_directories(dir_.file("adir/profile.sqlite"));
    for (std::string p : {dir_.file("plainfile/profile.sqlite"), dir_.file("no/such/folder/profile.sqlite"),
                          dir_.file("adir/profile.sqlite")}) {
        SCOPED_TRACE(p);
        clearLogHistory();
        SettingsStore s;
        // False means "not saved to disk", not "unusable": the store still counts as open and goes
        // on from memory.
        EXPECT_FALSE(s.open(p));
        EXPECT_TRUE(s.isOpen());
        EXPECT_EQ(logWarningCount(), 1);
        EXPECT_EQ(engtest::logLinesWith("memory only"), 1);
        s.setInteger("LEVEL", 4);
        s.setBool("sound", true);
        EXPECT_EQ(s.getInteger("LEVEL"), 4);
        EXPECT_TRUE(s.getBool("sound"));
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.flush());
        // Failed flushes must leave both values dirty, or a later retry would have nothing to
        // write.
        EXPECT_EQ(s.dirtyCount(), 2u);
        EXPECT_LE(logWarningCount(), 2); // no line per flush
        s.close();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("adir/profile.sqlite"))); // left alone
}

// A valid store in a folder that became read-only: its values still show, changes stay
// in memory, and the file is neither moved nor damaged. Returns what went wrong, if
// anything (it may run in a child process without the test framework).
std::string readOnlyFolderScenario(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const std::string p = folder + "/profile.sqlite";
    {
        // No flush is called, so the destructor at the end of this block has to save the 9 before
        // the folder is locked.
        SettingsStore s;
        if (!s.open(p)) return "cannot create the store";
        s.setInteger("LEVEL", 9);
    }
    // Without write permission on the folder, nothing in it can be created or renamed, and that
    // includes SQLite's side files for WAL mode.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    std::string err;
    {
        SettingsStore s;
        // Problems are collected rather than returned at once, so that the permissions are always
        // put back below.
        if (s.open(p)) err += "open reported a writable store; ";
        if (s.getInteger("LEVEL") != 9) err += "saved value not shown; ";
        s.setInteger("LEVEL", 10);
        if (s.getInteger("LEVEL") != 10) err += "change not kept in memory; ";
        if (s.flush()) err += "flush claimed success; ";
    }
    // Access comes back only after the second store is gone, so its destructor cannot write the 10
    // late. It must come before the check, as reading a WAL database may need to create side
    // files.
    fs::permissions(folder, fs::perms::owner_all);
    if (rawValue(p, "LEVEL") != 9) err += "file damaged; ";
    if (fs::exists(p + ".bad-1")) err += "file moved aside; ";
    return err;
}

// A store file nobody may read, in a writable folder: moved aside, the game starts empty.
std::string unreadableFileScenario(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const std::string p = folder + "/profile.sqlite";
    {
        SettingsStore s;
        if (!s.open(p)) return "cannot create the store";
        s.setInteger("LEVEL", 9);
    }
    const std::string bytes = engtest::readFile(p);
    // Renaming depends on the folder's permissions and not the file's, so the store can still move
    // a file it cannot read.
    fs::permissions(p, fs::perms::none);
    std::string err;
    SettingsStore s;
    // Unlike the read-only folder, this place can hold a new file, so open is expected to succeed.
    if (!s.open(p)) err += "open failed; ";
    if (s.movedAsidePath() != p + ".bad-1") err += "not moved aside; ";
    if (s.getInteger("LEVEL") != 0) err += "not empty; ";
    s.setInteger("LEVEL", 1);
    if (!s.flush()) err += "new store not writable; ";
    s.close();
    // The moved file kept its empty permissions and must be made readable before its bytes can be
    // compared.
    fs::permissions(p + ".bad-1", fs::perms::owner_read);
    if (engtest::readFile(p + ".bad-1") != bytes) err += "old file changed; ";
    return err;
}

// Runs a scenario as an unprivileged user: root ignores file permissions.
std::string runUnprivileged(const engtest::ScratchDir& dir, std::string (*scenario)(const std::string&),
                            const std::string& folder) {
    if (::geteuid() != 0) return scenario(folder);
    // The folder was made by root, so the child needs it opened up to create anything inside after
    // giving up its rights.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(fds[0]);
        std::string err;
        // The group is changed first: once the user is no longer root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) err = "cannot become an unprivileged user";
        else err = scenario(folder);
        // A failed write needs no handling, since the exit status of 1 still tells the parent that
        // something went wrong.
        if (!err.empty() && ::write(fds[1], err.data(), err.size()) < 0) {}
        ::_exit(err.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string err;
    char buf[256];
    // Reading ends when no write end is open, so the parent closes its own copy first. Draining
    // the pipe before waitpid also keeps a long message from blocking the child.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Covers a child that crashed or was killed before it could send any text.
    if (err.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) err = "scenario process failed";
    return err;
}

TEST_F(SettingsStoreTest, PermissionProblems) {
    EXPECT_EQ(runUnprivileged(dir_, readOnlyFolderScenario, dir_.file("ro")), "");
    EXPECT_EQ(runUnprivileged(dir_, unreadableFileScenario, dir_.file("unreadable")), "");
}

TEST_F(SettingsStoreTest, FailedFlushKeepsValuesLogsOnceAndRetries) {
    ASSERT_TRUE(store_.open(path_));
    store_.setInteger("LEVEL", 1);
    ASSERT_TRUE(store_.flush());
    // Another connection holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing a row, so each flush meets a
    // busy database.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    clearLogHistory();
    const unsigned long commits = store_.commits(); // a host copies the file when this moves
    store_.setInteger("LEVEL", 2);
    store_.setInteger("money", 300);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(store_.flush());
    EXPECT_EQ(store_.commits(), commits);
    EXPECT_EQ(logWarningCount(), 1);
    EXPECT_EQ(store_.dirtyCount(), 2u);
    EXPECT_EQ(store_.getInteger("LEVEL"), 2);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(rawValue(path_, "LEVEL"), 1); // nothing half-written
    // The values are not set again: this flush must pick up what the four failed ones left dirty.
    EXPECT_TRUE(store_.flush());
    EXPECT_TRUE(store_.flush()); // nothing left to write: no commit
    EXPECT_EQ(store_.commits(), commits + 1);
    EXPECT_EQ(store_.dirtyCount(), 0u);
    EXPECT_EQ(rawValue(path_, "LEVEL"), 2);
    EXPECT_EQ(rawValue(path_, "money"), 300);
    // A later failure is reported again (once).
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // The successful flush in between must reset the log-once state, otherwise this second failure
    // would go unreported.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    clearLogHistory();
    store_.setInteger("LEVEL", 3);
    EXPECT_FALSE(store_.flush());
    EXPECT_FALSE(store_.flush());
    EXPECT_EQ(logWarningCount(), 1);
    // The lock is released before TearDown, where closing the store tries to write the pending
    // LEVEL.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(SettingsStoreTest, SurvivesKillWhileWriting) {
    // Rounds share one file, so each child carries on from what the killed one left. The wait
    // before the kill grows from 5 to 15 to 25 ms, to hit different moments.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SettingsStore s;
            // Leaving here closes the child's end of the pipe, so the parent reads 0 bytes and its
            // assertion fails instead of hanging.
            if (!s.open(path_)) ::_exit(2);
            bool told = false;
            // The loop has no exit; only the parent's SIGKILL ends it.
            for (int i = s.getInteger("a") + 1;; ++i) {
                // Both keys go in one transaction, so they always agree on disk.
                s.setInteger("a", i);
                s.setInteger("b", i);
                if (s.flush() && !told) {
                    told = ::write(fds[1], "w", 1) == 1; // writing is under way
                }
            }
        }
        ::close(fds[1]);
        char c = 0;
        ASSERT_EQ(::read(fds[0], &c, 1), 1); // the child saved at least once
        ::close(fds[0]);
        ::usleep(static_cast<useconds_t>(5000 + 10000 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Confirms the child was still writing when killed and had not left on its own.
        ASSERT_TRUE(WIFSIGNALED(status));
        clearLogHistory();
        SettingsStore s;
        ASSERT_TRUE(s.open(path_));
        // Whatever log the killed process left behind has to be recovered by open, not taken for a
        // damaged file.
        EXPECT_TRUE(s.movedAsidePath().empty());
        // The number reached depends on timing, so only equality is checked; a torn transaction
        // would leave a and b one apart.
        EXPECT_EQ(s.getInteger("a"), s.getInteger("b"));
        EXPECT_GT(s.getInteger("a"), 0);
        s.close();
    }
}

TEST(SettingsStoreDefaults, DefaultPathIsInThePrefFolder) {
    engtest::ScratchDir home;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    std::string p = SettingsStore::defaultPath();
    // Put back before the check, and unset if it was unset before, so later tests in this process
    // see the original environment.
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(p, home.path() + "/skyfront/profile.sqlite");
}

} // namespace
