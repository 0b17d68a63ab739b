#include "engine/store/SettingsStore.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <SDL.h>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace eng {

// Checkpoints the write-ahead log into the database file on its own thread and its own
// connection when the flushes ask for it (a checkpoint waits for the disk, often for
// milliseconds: too long for a frame). Crash safety is SQLite's own either way.
struct SettingsStore::Checkpointer {
    sqlite3* db = nullptr;
    std::thread thread;
    std::mutex mu;
    std::condition_variable cv;
    bool kick = false, stop = false;

    void run() {
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            cv.wait(lock, [this] { return kick || stop; });
            if (stop) return;
            kick = false;
            lock.unlock();
            int logFrames = 0, done = 0;
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
            lock.lock();
        }
    }
    void ask() {
        {
            std::lock_guard<std::mutex> lock(mu);
            kick = true;
        }
        cv.notify_one();
    }
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mu);
            stop = true;
        }
        cv.notify_one();
        if (thread.joinable()) thread.join();
        if (db) sqlite3_close(db);
    }
};

namespace {
constexpr int kCommitsPerCheckpoint = 100; // a few hundred WAL frames of this small table
} // namespace


namespace {

// How long a statement waits for another connection's lock before the write counts as
// failed (it is retried at the next flush, so the frame is never held up for long).
constexpr int kBusyTimeoutMs = 50;

bool pathExists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& p, off_t* size = nullptr) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = st.st_size;
    return true;
}

// Runs SQL without parameters (fixed statements only).
bool exec(sqlite3* db, const char* sql, std::string* why = nullptr) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        if (why) *why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        return false;
    }
    return true;
}

enum class OpenResult { Ok, Invalid, CannotCreate, Busy };

// Checks that an open database is a settings store (or an empty database that can become
// one). Fills `why` otherwise.
OpenResult checkStore(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string result = t ? t : "";
            if (result != "ok") {
                sqlite3_finalize(st);
                why = "integrity check failed: " + result;
                return OpenResult::Invalid;
            }
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        int base = rc & 0xff;
        if (base == SQLITE_BUSY || base == SQLITE_LOCKED) return OpenResult::Busy;
        if (base == SQLITE_CANTOPEN || base == SQLITE_READONLY || base == SQLITE_PERM || base == SQLITE_IOERR ||
            base == SQLITE_FULL)
            return OpenResult::CannotCreate;
        return OpenResult::Invalid;
    }

    // Schema: either nothing yet, or exactly our table.
    int objects = 0;
    bool haveTable = false;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return OpenResult::Invalid;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        ++objects;
        if (n && std::strcmp(n, "settings") == 0) haveTable = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return OpenResult::Invalid;
    }
    if (!haveTable) {
        if (objects > 0) {
            why = "it holds other tables but no settings table";
            return OpenResult::Invalid;
        }
        return OpenResult::Ok;
    }
    // The table's columns: key TEXT primary key, value INTEGER.
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return OpenResult::Invalid;
    }
    bool keyOk = false, valueOk = false;
    int columns = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++columns;
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const unsigned char* typeText = sqlite3_column_text(st, 2);
        std::string type = typeText ? reinterpret_cast<const char*>(typeText) : "";
        int pk = sqlite3_column_int(st, 5);
        if (name == "key" && type == "TEXT" && pk == 1) keyOk = true;
        if (name == "value" && type == "INTEGER") valueOk = true;
    }
    sqlite3_finalize(st);
    if (!keyOk || !valueOk || columns != 2) {
        why = "its settings table has the wrong columns";
        return OpenResult::Invalid;
    }
    return OpenResult::Ok;
}

} // namespace

SettingsStore& SettingsStore::instance() {
    static auto* s = new SettingsStore();
    return *s;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() { close(); }

std::string SettingsStore::defaultPath() {
    char* pref = SDL_GetPrefPath("", "skyfront");
    if (!pref) return "./profile.sqlite";
    std::string p = pref;
    SDL_free(pref);
    if (!p.empty() && p.back() != '/') p += '/';
    return p + "profile.sqlite";
}

namespace {

// Opens `path` as a store and reads every value into `cache`. On failure the connection
// is closed and `why` says what went wrong.
OpenResult openAndLoad(const std::string& path, sqlite3*& dbOut, std::map<std::string, int>& cache,
                       std::string& why) {
    dbOut = nullptr;
    cache.clear();
    off_t size = 0;
    if (isRegularFile(path, &size) && size == 0) {
        off_t walSize = 0;
        // An empty main file with a non-empty write-ahead log is a store whose first
        // commit has not been checkpointed yet: that one is fine.
        if (!(isRegularFile(path + "-wal", &walSize) && walSize > 0)) {
            why = "the file is empty";
            return OpenResult::Invalid;
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        why = "a folder is in its place";
        return OpenResult::CannotCreate;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return pathExists(path) ? OpenResult::Invalid : OpenResult::CannotCreate;
    }
    // SQLite quietly opens a write-protected file read-only; treat it as a place that
    // cannot be written, so the start says so instead of the first flush.
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is read-only";
        sqlite3_close(db);
        return OpenResult::CannotCreate;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    OpenResult r = checkStore(db, why);
    if (r != OpenResult::Ok) {
        sqlite3_close(db);
        return r;
    }
    sqlite3_stmt* q = nullptr;
    std::string jm;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &q, nullptr) == SQLITE_OK) {
        if (sqlite3_step(q) == SQLITE_ROW && sqlite3_column_text(q, 0))
            jm = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    }
    sqlite3_finalize(q);
    if (!exec(db, "PRAGMA synchronous=NORMAL", &why) ||
        !exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
              &why)) {
        sqlite3_close(db);
        return OpenResult::CannotCreate;
    }
    if (jm != "wal") ENG_WARN("settings store %s: write-ahead log unavailable (journal mode %s)", path.c_str(), jm.c_str());
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return OpenResult::Invalid;
    }
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (!k) continue;
        sqlite3_int64 v = sqlite3_column_int64(q, 1);
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        cache[reinterpret_cast<const char*>(k)] = static_cast<int>(v);
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        sqlite3_close(db);
        cache.clear();
        return OpenResult::Invalid;
    }
    dbOut = db;
    return OpenResult::Ok;
}

// Reads the values of a store that cannot be written (a read-only folder), so that the
// player's profile still shows while nothing can be saved.
bool loadReadOnly(const std::string& path, std::map<std::string, int>& cache) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::string why;
    bool ok = checkStore(db, why) == OpenResult::Ok;
    sqlite3_stmt* q = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr) == SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(q, 0);
            if (k) cache[reinterpret_cast<const char*>(k)] = static_cast<int>(sqlite3_column_int64(q, 1));
        }
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return ok;
}

// First "<path>.bad-<n>" not in use (neither it nor its journal files).
std::string asideName(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string c = path + ".bad-" + std::to_string(n);
        if (!pathExists(c) && !pathExists(c + "-wal") && !pathExists(c + "-shm")) return c;
    }
}

// Moves the file (and its journal files, which belong to it) aside. Returns the new
// name, or empty when the file could not be moved.
std::string moveAside(const std::string& path, std::string& why) {
    std::string aside = asideName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        why = std::strerror(errno);
        return {};
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string from = path + suffix;
        if (pathExists(from)) std::rename(from.c_str(), (aside + suffix).c_str());
    }
    return aside;
}

} // namespace

void SettingsStore::startCheckpointer() {
    stopCheckpointer();
    if (!db_) return;
    std::string mode;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW &&
        sqlite3_column_text(q, 0))
        mode = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    if (mode != "wal") return; // the log is not in use: nothing to checkpoint
    if (!kHasThreads) return; // the main connection's automatic checkpoints stay on
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(c); // automatic checkpoints stay on in the main connection
        return;
    }
    sqlite3_busy_timeout(c, 1000);
    auto cp = std::make_unique<Checkpointer>();
    cp->db = c;
    Checkpointer* raw = cp.get();
    cp->thread = std::thread([raw] { raw->run(); });
    checkpointer_ = std::move(cp);
    sqlite3_wal_autocheckpoint(db_, 0);
    commitsSinceCheckpoint_ = 0;
}

void SettingsStore::stopCheckpointer() { checkpointer_.reset(); }

bool SettingsStore::open(const std::string& path) {
    close();
    path_ = path;
    movedAside_.clear();
    memoryOnly_ = false;
    flushFailedLogged_ = false;
    cache_.clear();
    dirty_.clear();

    std::string why;
    OpenResult r = openAndLoad(path, db_, cache_, why);
    if (r == OpenResult::Ok) {
        startCheckpointer();
        return true;
    }
    db_ = nullptr;
    cache_.clear();

    if (isRegularFile(path) && r != OpenResult::Busy) {
        // A good store in a place we cannot write (a read-only folder): show its values
        // and keep changes in memory; the file itself stays untouched.
        if (r == OpenResult::CannotCreate && loadReadOnly(path, cache_)) {
            memoryOnly_ = true;
            ENG_ERROR("settings store %s cannot be written (%s); its %zu values are read but changes are kept "
                      "in memory only",
                      path.c_str(), why.c_str(), cache_.size());
            return false;
        }
        cache_.clear();
        // Not a store, or not readable at all: keep the file aside and start empty.
        std::string moveWhy;
        std::string aside = moveAside(path, moveWhy);
        if (!aside.empty()) {
            movedAside_ = aside;
            ENG_ERROR("settings store %s is not a valid store (%s); moved it aside to %s and starting with an "
                      "empty profile",
                      path.c_str(), why.c_str(), aside.c_str());
            std::string why2;
            if (openAndLoad(path, db_, cache_, why2) == OpenResult::Ok) {
                startCheckpointer();
                return true;
            }
            db_ = nullptr;
            cache_.clear();
            why = why2;
        } else {
            why += "; it could not be moved aside: " + moveWhy;
        }
    }
    memoryOnly_ = true;
    ENG_ERROR("cannot open or create the settings store %s (%s); settings are kept in memory only and will "
              "not be saved",
              path.c_str(), why.c_str());
    return false;
}

void SettingsStore::close() {
    if (db_) {
        if (!flush() && !dirty_.empty())
            ENG_ERROR("settings store %s closed with %zu unsaved values", path_.c_str(), dirty_.size());
        stopCheckpointer(); // the last connection to close checkpoints what is left
        sqlite3_close(db_);
        db_ = nullptr;
    }
    memoryOnly_ = false;
}

int SettingsStore::getInteger(const std::string& key, int defaultValue) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? defaultValue : it->second;
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? defaultValue : it->second != 0;
}

void SettingsStore::setInteger(const std::string& key, int value) {
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second == value) return; // unchanged: nothing to write
    cache_[key] = value;
    dirty_.insert(key);
}

bool SettingsStore::flush() {
    if (dirty_.empty()) return true;
    if (!db_) {
        if (!flushFailedLogged_) {
            flushFailedLogged_ = true;
            ENG_WARN("settings not saved: no store file is open%s", memoryOnly_ ? " (memory only)" : "");
        }
        return false;
    }
    std::string why;
    bool ok = exec(db_, "BEGIN IMMEDIATE", &why);
    sqlite3_stmt* st = nullptr;
    if (ok) {
        int rc = sqlite3_prepare_v2(db_,
                                    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            ok = false;
            why = sqlite3_errmsg(db_);
        }
    }
    if (ok) {
        for (const std::string& key : dirty_) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, cache_[key]);
            if (sqlite3_step(st) != SQLITE_DONE) {
                ok = false;
                why = sqlite3_errmsg(db_);
                break;
            }
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
    sqlite3_finalize(st);
    if (ok) ok = exec(db_, "COMMIT", &why);
    if (!ok) {
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        if (!flushFailedLogged_) {
            flushFailedLogged_ = true;
            ENG_ERROR("settings store %s: saving %zu values failed (%s); they are kept and saving is retried",
                      path_.c_str(), dirty_.size(), why.c_str());
        }
        return false;
    }
    if (flushFailedLogged_) {
        flushFailedLogged_ = false;
        ENG_LOG("settings store %s: saving works again", path_.c_str());
    }
    dirty_.clear();
    ++commits_;
    if (checkpointer_ && ++commitsSinceCheckpoint_ >= kCommitsPerCheckpoint) {
        commitsSinceCheckpoint_ = 0;
        checkpointer_->ask();
    }
    return true;
}

} // namespace eng
