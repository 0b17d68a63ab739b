// The game started on a store file that is damaged or cannot be written: it starts
// with one clear log line naming the file, keeps the bad file aside byte for byte (and
// any older one it kept before), never overwrites something that still reads, and
// saves the new progress normally.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "StoreFaultUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"

using namespace storefault;

namespace {

std::string assetDir() {
    if (const char* env = std::getenv("SKYFRONT_ASSETS"); env && *env) return env;
    return std::string(SKYFRONT_SOURCE_DIR) + "/assets";
}

// A logic-only game (no renderer) on the store at `store`.
skyfront::RuntimeOptions optionsFor(const std::string& store) {
    skyfront::RuntimeOptions o;
    o.assetDir = assetDir();
    o.storePath = store;
    return o;
}

constexpr int kCoins = 1234; // the earned value every prepared store holds

// A valid store with a real profile, big enough to span many pages, fully checkpointed.
std::string validStoreBytes(const ScratchDir& tmp) {
    const std::string p = tmp.file("good.sqlite");
    eng::SettingsStore s;
    s.open(p);
    s.setInteger("jinbi_num", kCoins);
    s.setInteger("nowIndex", 3);
    s.setInteger("HL_LV", 5);
    for (int i = 0; i < 400; ++i) s.setInteger("filler-" + std::to_string(i), i);
    s.flush();
    s.close();
    return readFile(p);
}

std::string randomBytes(std::size_t n, long seed) {
    eng::seedRandom(seed);
    std::string b(n, '\0');
    for (char& c : b) c = static_cast<char>(::lrand48());
    return b;
}

// Warnings and errors of the log history that name `needle`.
std::vector<std::string> warningsWith(const std::string& needle) {
    std::vector<std::string> out;
    for (const std::string& l : eng::logHistory())
        if ((l.rfind("WARN", 0) == 0 || l.rfind("ERROR", 0) == 0) && l.find(needle) != std::string::npos)
            out.push_back(l);
    return out;
}

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += "\n    " + l;
    return s;
}

class BadStoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        eng::setLogQuiet(true);
        eng::clearLogHistory();
    }
    void TearDown() override { skyfront::stopGame(); }
};

TEST_F(BadStoreFile, IsKeptAsideAndTheGameStartsEmpty) {
    ScratchDir tmp;
    const std::string good = validStoreBytes(tmp);
    ASSERT_GT(good.size(), 4u * 4096u);
    const std::string header = std::string("SQLite format 3", 16);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"zero-length", ""},
        {"truncated in the header", good.substr(0, 60)},
        {"truncated after the first page", good.substr(0, 4096 + 100)},
        {"truncated at half", good.substr(0, good.size() / 2)},
        {"random bytes", randomBytes(16384, 7)},
        {"database header then random bytes", header + randomBytes(4 * 4096 - header.size(), 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        const std::string p = d.file("profile.sqlite");
        writeFile(p, c.bytes);
        writeFile(p + ".bad-1", "kept from an earlier start"); // an older bad file stays as it is
        eng::clearLogHistory();
        ASSERT_TRUE(skyfront::startGame(optionsFor(p)));
        auto& store = eng::SettingsStore::instance();

        // One clear line: which file, that it was moved, and where to.
        const std::string aside = p + ".bad-2";
        std::vector<std::string> said = warningsWith(p);
        ASSERT_EQ(said.size(), 1u) << lines(said);
        EXPECT_NE(said[0].find(aside), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("aside"), std::string::npos) << said[0];
        EXPECT_EQ(store.movedAsidePath(), aside);
        EXPECT_TRUE(exists(aside));
        EXPECT_EQ(readFile(aside), c.bytes);
        EXPECT_EQ(readFile(p + ".bad-1"), "kept from an earlier start");
        EXPECT_EQ(store.getInteger("jinbi_num"), 0);

        // The game goes on and saves into a fresh store at the usual place.
        skyfront::runFrames(240);
        store.setInteger("jinbi_num", 55);
        EXPECT_TRUE(store.flush());
        skyfront::stopGame();
        RawStore raw = readRaw(p);
        EXPECT_EQ(raw.error, "");
        EXPECT_EQ(raw.integrity, "ok");
        EXPECT_EQ(raw.rows["jinbi_num"], 55);
        EXPECT_EQ(readFile(aside), c.bytes);

        // The next start finds a good store: nothing more is moved.
        eng::clearLogHistory();
        ASSERT_TRUE(skyfront::startGame(optionsFor(p)));
        EXPECT_EQ(store.getInteger("jinbi_num"), 55);
        EXPECT_TRUE(store.movedAsidePath().empty());
        EXPECT_TRUE(warningsWith(p).empty()) << lines(warningsWith(p));
        EXPECT_FALSE(exists(p + ".bad-3"));
        skyfront::stopGame();
    }
}

TEST_F(BadStoreFile, TornLogTailIsNotABadStore) {
    // The last commit of the write-ahead log was cut short (the process died while the
    // log was being written). SQLite ignores the torn tail; everything committed before
    // it still reads, so the file must be opened, not moved aside.
    ScratchDir src, d;
    const std::string from = src.file("live.sqlite");
    writeFile(from, validStoreBytes(src));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(from.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value = 2000 WHERE key = 'jinbi_num'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string walAfterFirst = readFile(from + "-wal");
    ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value = 3000 WHERE key = 'jinbi_num'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Copy while the connection is open, so the log is not checkpointed away.
    const std::string main = readFile(from), wal = readFile(from + "-wal");
    sqlite3_close(db);
    ASSERT_GT(wal.size(), walAfterFirst.size());

    const std::string p = d.file("profile.sqlite");
    writeFile(p, main);
    writeFile(p + "-wal", wal.substr(0, wal.size() - 100));
    eng::clearLogHistory();
    ASSERT_TRUE(skyfront::startGame(optionsFor(p)));
    auto& store = eng::SettingsStore::instance();
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_FALSE(exists(p + ".bad-1"));
    EXPECT_TRUE(warningsWith(p).empty()) << lines(warningsWith(p));
    EXPECT_EQ(store.getInteger("jinbi_num"), 2000);
    EXPECT_EQ(store.getInteger("HL_LV"), 5);
    skyfront::stopGame();
    RawStore raw = readRaw(p);
    EXPECT_EQ(raw.integrity, "ok");
    EXPECT_EQ(raw.rows["jinbi_num"], 2000);
}

TEST_F(BadStoreFile, ReadOnlyFileShowsTheProfileAndStaysUntouched) {
    // A good store the player may read but not write (mode 0444 in a writable folder).
    // Root ignores the mode, so the scenario runs as an unprivileged user.
    ScratchDir tmp, d;
    const std::string bytes = validStoreBytes(tmp);
    const std::string p = d.file("profile.sqlite");
    writeFile(p, bytes);
    ASSERT_EQ(::chmod(d.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    std::string err = runUnprivileged(d.path(), [&]() -> std::string {
        std::string e;
        eng::clearLogHistory();
        if (!skyfront::startGame(optionsFor(p))) return "start-up failed";
        auto& store = eng::SettingsStore::instance();
        std::vector<std::string> said = warningsWith(p);
        if (said.size() != 1) e += "wanted one log line naming the file at start, got:" + lines(said) + "; ";
        if (store.getInteger("jinbi_num") != kCoins) e += "the saved coins do not show; ";
        if (!store.movedAsidePath().empty()) e += "a readable store was moved aside; ";
        skyfront::runFrames(240);
        store.setInteger("jinbi_num", 55);
        if (store.getInteger("jinbi_num") != 55) e += "the change is not kept in memory; ";
        if (store.flush()) e += "flush claimed success; ";
        if (store.flush()) e += "second flush claimed success; ";
        eng::clearLogHistory();
        skyfront::stopGame();
        if (readFile(p) != bytes) e += "the file changed; ";
        if (exists(p + ".bad-1")) e += "the file was moved aside; ";
        return e;
    });
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    if (err == "cannot become an unprivileged user") GTEST_SKIP() << "this system does not let root drop privileges";
    EXPECT_EQ(err, "");
    EXPECT_EQ(readFile(p), bytes);
    RawStore raw = readRaw(p, true);
    EXPECT_EQ(raw.rows["jinbi_num"], kCoins);
}

} // namespace
