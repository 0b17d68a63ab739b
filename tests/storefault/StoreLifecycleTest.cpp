// The store over a long run and in places that fail: the log stays small, one profile
// belongs to one running game, a place that could not be written is tried again and gets
// what the game holds, and a read-only store shows what was committed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreFaultUtil.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

using namespace storefault;
namespace fs = std::filesystem;

namespace {

long long fileSize(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

int linesWith(const std::string& text) {
    int n = 0;
    for (const std::string& l : eng::logHistory())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

class StoreLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::clearLogHistory();
    }
    ScratchDir dir_;
};

TEST_F(StoreLifecycle, TheLogStaysSmallOverManyFlushes) {
    // A coin saved every time, as in a long battle: the checkpoints really copy the log
    // into the file, so it is restarted instead of growing.
    const std::string p = dir_.file("profile.sqlite");
    eng::SettingsStore s;
    ASSERT_TRUE(s.open(p));
    long long largest = 0;
    for (int i = 1; i <= 6000; ++i) {
        s.setInteger("jinbi_num", i);
        ASSERT_TRUE(s.flush());
        largest = std::max(largest, fileSize(p + "-wal"));
    }
    EXPECT_LT(largest, 1000000);
    s.close();
    EXPECT_EQ(readRaw(p).rows["jinbi_num"], 6000);
}

// Whether a second game on the profile keeps its hands off it.
void expectLockedOut(eng::SettingsStore& second, const std::string& p) {
    EXPECT_TRUE(second.lockedOut());
    EXPECT_EQ(second.getInteger("jinbi_num"), 500); // the profile shows
    second.setInteger("jinbi_num", 928);
    EXPECT_EQ(second.getInteger("jinbi_num"), 928);
    EXPECT_FALSE(second.flush());
}

TEST_F(StoreLifecycle, OneProfileOneRunningGame) {
    const std::string p = dir_.file("profile.sqlite");
    eng::SettingsStore first;
    ASSERT_TRUE(first.open(p));
    first.setInteger("jinbi_num", 500);
    ASSERT_TRUE(first.flush());
    {
        eng::clearLogHistory();
        eng::SettingsStore second;
        second.setRetryInterval(std::chrono::milliseconds(0));
        EXPECT_FALSE(second.open(p));
        EXPECT_EQ(eng::logWarningCount(), 1);
        EXPECT_EQ(linesWith("in use by another running game"), 1);
        expectLockedOut(second, p);
        // Even once the first game has quit, the second never writes.
        first.setInteger("jinbi_num", 709);
        first.close();
        second.setInteger("jinbi_num", 1209);
        EXPECT_FALSE(second.flush());
        second.close();
        EXPECT_EQ(eng::logWarningCount(), 1);
    }
    EXPECT_EQ(readRaw(p).rows["jinbi_num"], 709);

    // Another process is kept out the same way (it takes the profile first: no store of
    // this process is open, so no thread of ours is forked mid-call).
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    if (child == 0) {
        eng::SettingsStore holder;
        bool ok = holder.open(p);
        char c = ok ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) ::_exit(2);
        holder.setInteger("jinbi_num", 711);
        ::_exit(holder.flush() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    {
        eng::SettingsStore other;
        EXPECT_FALSE(other.open(p));
        EXPECT_TRUE(other.lockedOut());
        EXPECT_EQ(other.getInteger("jinbi_num"), 709);
        other.setInteger("jinbi_num", 1);
        EXPECT_FALSE(other.flush());
    }
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readRaw(p).rows["jinbi_num"], 711);
    // After the last game quits, the next one owns the profile again.
    ASSERT_TRUE(first.open(p));
    EXPECT_FALSE(first.lockedOut());
}

TEST_F(StoreLifecycle, AFolderMissingAtStartGetsTheValuesOnceItExists) {
    const std::string folder = dir_.file("later");
    const std::string p = folder + "/profile.sqlite";
    eng::SettingsStore s;
    s.setRetryInterval(std::chrono::milliseconds(0));
    EXPECT_FALSE(s.open(p));
    EXPECT_EQ(eng::logWarningCount(), 1);
    s.setInteger("jinbi_num", 1234);
    s.setInteger("HL_LV", 3);
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(eng::logWarningCount(), 1); // no line per flush
    fs::create_directories(folder);
    EXPECT_TRUE(s.flush());
    s.setInteger("jinbi_num", 1300);
    EXPECT_TRUE(s.flush());
    s.close();
    RawStore raw = readRaw(p);
    EXPECT_EQ(raw.rows["jinbi_num"], 1300);
    EXPECT_EQ(raw.rows["HL_LV"], 3);
}

// A 1 MB tmpfs of the test's own, mounted for the test and unmounted after.
class TinyDisk {
public:
    explicit TinyDisk(const std::string& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0;
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Takes every free byte with a filler file.
    void fill() {
        int fd = ::open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        static const char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {}
        while (::write(fd, block, 1) > 0) {}
        ::close(fd);
    }
    void free() { ::unlink((at_ + "/filler").c_str()); }
private:
    std::string at_;
    bool mounted_ = false;
};

TEST_F(StoreLifecycle, AFullDiskIsTriedAgainAndGetsWhatTheGameHolds) {
    TinyDisk disk(dir_.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    const std::string p = dir_.file("disk/profile.sqlite");

    // Full before the first start: memory only, then the file once space comes back.
    disk.fill();
    {
        eng::SettingsStore s;
        s.setRetryInterval(std::chrono::milliseconds(0));
        EXPECT_FALSE(s.open(p));
        EXPECT_EQ(eng::logWarningCount(), 1);
        s.setInteger("jinbi_num", 500);
        EXPECT_FALSE(s.flush());
        disk.free();
        EXPECT_TRUE(s.flush());
        s.setInteger("jinbi_num", 501);
        EXPECT_TRUE(s.flush());
    }
    EXPECT_EQ(readRaw(p).rows["jinbi_num"], 501);

    // Full during play: saving fails while it is full and catches up once it is not.
    eng::clearLogHistory();
    eng::SettingsStore s;
    s.setRetryInterval(std::chrono::milliseconds(0));
    ASSERT_TRUE(s.open(p));
    disk.fill();
    bool failed = false;
    int i = 0;
    // Many keys make the table outgrow the pages it has.
    for (; i < 4000 && !failed; ++i) {
        s.setInteger("jinbi_num", 1000 + i);
        s.setInteger("key_with_a_long_name_to_fill_pages_" + std::to_string(i), i);
        failed = !s.flush();
    }
    ASSERT_TRUE(failed) << "the disk never filled";
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(eng::logWarningCount(), 1) << testing::PrintToString(eng::logHistory());
    disk.free();
    EXPECT_TRUE(s.flush());
    s.setInteger("jinbi_num", 7);
    EXPECT_TRUE(s.flush());
    s.close();
    RawStore raw = readRaw(p);
    EXPECT_EQ(raw.integrity, "ok");
    EXPECT_EQ(raw.rows["jinbi_num"], 7);
    EXPECT_EQ(raw.rows["key_with_a_long_name_to_fill_pages_" + std::to_string(i - 1)], i - 1);
}

// A store whose last save is still in its log (not merged into the file), in a folder
// that became read-only.
std::string readOnlyWithUnmergedLog(const std::string& folder, const std::string& p) {
    std::string err;
    eng::setLogQuiet(true);
    eng::clearLogHistory();
    eng::SettingsStore s;
    if (s.open(p)) err += "open reported a writable store; ";
    if (s.getInteger("jinbi_num") != 9999)
        err += "shows " + std::to_string(s.getInteger("jinbi_num")) + " coins, not the committed 9999; ";
    if (eng::logWarningCount() != 1) err += std::to_string(eng::logWarningCount()) + " lines instead of one; ";
    if (linesWith("read-only") != 1) err += "the line does not say read-only; ";
    if (linesWith("journal mode") != 0) err += "a journal-mode line; ";
    s.setInteger("jinbi_num", 1);
    if (s.flush()) err += "flush claimed success; ";
    s.close();
    if (!err.empty())
        for (const std::string& l : eng::logHistory()) err += "\n  " + l;
    return err;
}

TEST_F(StoreLifecycle, ReadOnlyStoreShowsWhatWasCommitted) {
    const std::string folder = dir_.file("ro");
    fs::create_directories(folder);
    ::chmod(dir_.path().c_str(), 0755); // passable for the unprivileged user
    const std::string p = folder + "/profile.sqlite";
    // 4,321 merged into the file, then 9,999 committed to the log only: copies taken while
    // the writer is still open keep the log as it was.
    {
        eng::SettingsStore s;
        ASSERT_TRUE(s.open(dir_.file("w.sqlite")));
        s.setInteger("jinbi_num", 4321);
        ASSERT_TRUE(s.flush());
        s.close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir_.file("w.sqlite").c_str(), &db), SQLITE_OK);
        sqlite3_wal_autocheckpoint(db, 0);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value = 9999 WHERE key = 'jinbi_num'", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        fs::copy_file(dir_.file("w.sqlite"), p);
        fs::copy_file(dir_.file("w.sqlite-wal"), p + "-wal");
        sqlite3_close(db);
    }
    ASSERT_GT(fileSize(p + "-wal"), 0);
    const std::string before = readFile(p), beforeLog = readFile(p + "-wal");
    ::chmod(folder.c_str(), 0555);
    for (const char* f : {"", "-wal"}) ::chmod((p + f).c_str(), 0444);
    std::string err = runUnprivileged(folder, [&] { return readOnlyWithUnmergedLog(folder, p); });
    ::chmod(folder.c_str(), 0755);
    if (err == "cannot become an unprivileged user") GTEST_SKIP() << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(readFile(p), before); // untouched
    EXPECT_EQ(readFile(p + "-wal"), beforeLog);
}

} // namespace
