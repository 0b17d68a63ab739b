#include "engine/store/SettingsStore.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

    bool running = false; // a checkpoint is under way on the thread

    void run() {
        // A connection learns that the file is in WAL mode only when it first reads it;
        // until then a checkpoint through it finds no log and copies nothing.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            cv.wait(lock, [this] { return kick || stop; });
            if (stop) return;
            kick = false;
            running = true;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            running = false;
            cv.notify_all();
        }
    }
    void ask() {
        {
            std::lock_guard<std::mutex> lock(mu);
            kick = true;
        }
        cv.notify_one();
    }
    // The thread fell behind a writer faster than real time: waits for its checkpoint to
    // end, then copies the rest through `mainDb` so that the next flush restarts the log.
    void copyHere(sqlite3* mainDb) {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [this] { return !running; });
        sqlite3_wal_checkpoint_v2(mainDb, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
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
// Log frames (one page each, about 4 KB; a flush of this small table writes one or two)
// after which the checkpoint thread is asked to copy the log into the file, and after
// which a flush copies it itself because that thread fell behind (a battle run faster
// than real time). The second bound keeps the log under about 800 KB.
constexpr int kLogFramesToAsk = 32;
constexpr int kLogFramesToCopyHere = 192;
// A log restarted after a checkpoint is cut back to this size.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=524288";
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

bool folderWritable(const std::string& file) {
    std::string dir = std::filesystem::path(file).parent_path().string();
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

int clampToInt(sqlite3_int64 v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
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

// Reads every value of an open store into `cache`.
bool readValues(sqlite3* db, std::map<std::string, int>& cache) {
    std::string why;
    if (checkStore(db, why) != OpenResult::Ok) return false;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr) != SQLITE_OK) {
        // A database with no table yet is an empty profile.
        return std::string(sqlite3_errmsg(db)).find("no such table") != std::string::npos;
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (k) cache[reinterpret_cast<const char*>(k)] = clampToInt(sqlite3_column_int64(q, 1));
    }
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

// Opens `path` as a store and reads every value into `cache`. On failure the connection
// is closed and `why` says what went wrong.
OpenResult openAndLoadOnce(const std::string& path, sqlite3*& dbOut, std::map<std::string, int>& cache,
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
    if (jm != "wal" && !folderWritable(path)) {
        // The log cannot be created beside the file: nothing could be saved here.
        why = "its folder is read-only";
        sqlite3_close(db);
        return OpenResult::CannotCreate;
    }
    if (!exec(db, "PRAGMA synchronous=NORMAL", &why) || !exec(db, kJournalSizeLimit, &why) ||
        !exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
              &why)) {
        sqlite3_close(db);
        return OpenResult::CannotCreate;
    }
    // A SQLite built without the log (the web page's) journals each commit in the file itself.
    if (jm != "wal" && !sqlite3_compileoption_used("OMIT_WAL"))
        ENG_WARN("settings store %s: write-ahead log unavailable (journal mode '%s'); saving uses a rollback journal",
                 path.c_str(), jm.c_str());
    if (!readValues(db, cache)) {
        why = sqlite3_errmsg(db);
        sqlite3_close(db);
        cache.clear();
        return OpenResult::Invalid;
    }
    dbOut = db;
    return OpenResult::Ok;
}

// openAndLoadOnce, without leaving behind an empty file of its own making when the
// place could not take a store (a full disk): a later attempt then starts afresh.
OpenResult openAndLoad(const std::string& path, sqlite3*& dbOut, std::map<std::string, int>& cache,
                       std::string& why) {
    const bool existed = pathExists(path), logExisted = pathExists(path + "-wal");
    OpenResult r = openAndLoadOnce(path, dbOut, cache, why);
    off_t size = 0;
    if (r != OpenResult::Ok && !existed && isRegularFile(path, &size) && size == 0) {
        ::unlink(path.c_str());
        if (!logExisted) ::unlink((path + "-wal").c_str());
        ::unlink((path + "-shm").c_str());
    }
    return r;
}

bool readWith(const std::string& name, int flags, std::map<std::string, int>& cache) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        ok = readValues(db, cache);
    }
    sqlite3_close(db);
    if (!ok) cache.clear();
    return ok;
}

std::string uriFor(const std::string& path, const char* query) {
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
    return uri + query;
}

// Reads a copy of the store and its log in a private folder: opening the copy merges the
// log there, and the original files stay exactly as they are.
bool readPrivateCopy(const std::string& path, std::map<std::string, int>& cache) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string tmpl = (fs::temp_directory_path(ec) / "skyfront-store-XXXXXX").string();
    if (ec || !::mkdtemp(tmpl.data())) return false;
    const std::string copy = tmpl + "/profile.sqlite";
    bool ok = fs::copy_file(path, copy, ec) && !ec && fs::copy_file(path + "-wal", copy + "-wal", ec) && !ec &&
              readWith(copy, SQLITE_OPEN_READWRITE, cache);
    fs::remove_all(tmpl, ec);
    return ok;
}

// Reads the values of a store that this game cannot write (a read-only place, or a
// profile another game holds), so that the player's profile still shows. A log not yet
// merged into the file is read in place, or from a private copy when the place does not
// allow that; `note` says so when even that fails.
bool loadForReading(const std::string& path, std::map<std::string, int>& cache, std::string& note) {
    cache.clear();
    if (readWith(path, SQLITE_OPEN_READONLY, cache)) return true;
    off_t walSize = 0;
    const bool unmergedLog = isRegularFile(path + "-wal", &walSize) && walSize > 0;
    if (unmergedLog && readPrivateCopy(path, cache)) return true;
    if (!readWith(uriFor(path, "?immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, cache)) return false;
    if (unmergedLog) note = "; its log of recent saves cannot be read, so older values show";
    return true;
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

int SettingsStore::onCommit(void* self, sqlite3* db, const char*, int logFrames) {
    auto* store = static_cast<SettingsStore*>(self);
    if (!store->checkpointer_ && logFrames >= kLogFramesToAsk) {
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    } else if (logFrames >= kLogFramesToCopyHere) {
        store->checkpointer_->copyHere(db);
    } else if (logFrames >= kLogFramesToAsk) {
        store->checkpointer_->ask();
    }
    return SQLITE_OK;
}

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
    // Replaces SQLite's automatic checkpoint (which would run inside a flush).
    sqlite3_wal_hook(db_, &SettingsStore::onCommit, this);
    if (!kHasThreads) return; // the commit hook checkpoints by itself
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(c); // the commit hook checkpoints by itself
        return;
    }
    sqlite3_busy_timeout(c, 1000);
    auto cp = std::make_unique<Checkpointer>();
    cp->db = c;
    Checkpointer* raw = cp.get();
    cp->thread = std::thread([raw] { raw->run(); });
    checkpointer_ = std::move(cp);
}

void SettingsStore::stopCheckpointer() { checkpointer_.reset(); }

void SettingsStore::closeConnection() {
    stopCheckpointer(); // the last connection to close checkpoints what is left
    finalizeWrites();   // a connection with statements left would not close
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

SettingsStore::Batch::~Batch() {
    if (s_.batchDepth_ > 0 && --s_.batchDepth_ == 0 && s_.batchFlushWanted_) {
        s_.batchFlushWanted_ = false;
        s_.flush();
    }
}

bool SettingsStore::open(const std::string& path) {
    close();
    path_ = path;
    movedAside_.clear();
    memoryOnly_ = lockedOut_ = retryOpen_ = false;
    flushFailedLogged_ = false;
    cache_.clear();
    dirty_.clear();

    if (lock_.take(path) == ProfileLock::Result::InUse) {
        lockedOut_ = memoryOnly_ = true;
        std::string note;
        loadForReading(path, cache_, note);
        ENG_ERROR("settings store %s is in use by another running game; this game plays on a memory-only copy of "
                  "its %zu values and saves nothing%s",
                  path.c_str(), cache_.size(), note.c_str());
        return false;
    }
    // Every way of starting memory-only below tries the file again at later flushes.
    memoryOnly_ = retryOpen_ = true;
    nextRetry_ = std::chrono::steady_clock::now() + retryInterval_;

    std::string why;
    OpenResult r = openAndLoad(path, db_, cache_, why);
    if (r == OpenResult::Ok) {
        memoryOnly_ = retryOpen_ = false;
        startCheckpointer();
        return true;
    }
    db_ = nullptr;
    cache_.clear();

    if (isRegularFile(path) && r != OpenResult::Busy) {
        // A good store in a place we cannot write (a read-only folder or file): show its
        // values and keep changes in memory; the file itself stays untouched.
        std::string note;
        if (r == OpenResult::CannotCreate && loadForReading(path, cache_, note)) {
            ENG_ERROR("settings store %s cannot be written (%s); its %zu values are read but changes are kept "
                      "in memory only%s",
                      path.c_str(), why.c_str(), cache_.size(), note.c_str());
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
                memoryOnly_ = retryOpen_ = false;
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
    ENG_ERROR("cannot open or create the settings store %s (%s); settings are kept in memory only until "
              "it can be written",
              path.c_str(), why.c_str());
    return false;
}

bool SettingsStore::reopen() {
    if (!retryOpen_ || lockedOut_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextRetry_) return false;
    nextRetry_ = now + retryInterval_;
    if (!lock_.held() && lock_.take(path_) == ProfileLock::Result::InUse) {
        lockedOut_ = true;
        retryOpen_ = false;
        ENG_ERROR("settings store %s: another running game took this profile meanwhile; %zu changes stay in "
                  "memory and are not saved",
                  path_.c_str(), dirty_.size());
        return false;
    }
    std::map<std::string, int> onFile;
    std::string why;
    sqlite3* db = nullptr;
    if (openAndLoad(path_, db, onFile, why) != OpenResult::Ok) return false;
    db_ = db;
    memoryOnly_ = retryOpen_ = false;
    // What the game holds wins; keys only the file knows join the cache.
    for (const auto& [key, value] : cache_) {
        auto it = onFile.find(key);
        if (it == onFile.end() || it->second != value) dirty_.insert(key);
    }
    for (const auto& [key, value] : onFile) cache_.emplace(key, value);
    startCheckpointer();
    // After a failed save, the flush says "saving works again" once it has.
    if (!flushFailedLogged_)
        ENG_LOG("settings store %s can be written again; saving the %zu values the game changed", path_.c_str(),
                dirty_.size());
    return true;
}

void SettingsStore::close() {
    batchDepth_ = 0;
    batchFlushWanted_ = false;
    if (retryOpen_ && !dirty_.empty()) {
        nextRetry_ = {}; // one last try at quitting
        flush();
    }
    if (db_) {
        if (!flush() && !dirty_.empty())
            ENG_ERROR("settings store %s closed with %zu unsaved values", path_.c_str(), dirty_.size());
        closeConnection();
    }
    lock_.release();
    memoryOnly_ = lockedOut_ = retryOpen_ = false;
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

bool SettingsStore::prepareWrites(std::string& why) {
    if (begin_ && upsert_ && commit_) return true;
    finalizeWrites();
    const char* sql[3] = {"BEGIN IMMEDIATE",
                          ("INSERT INTO settings(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                          "COMMIT"};
    sqlite3_stmt** out[3] = {&begin_, &upsert_, &commit_};
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_prepare_v3(db_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, out[i], nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(db_);
            finalizeWrites();
            return false;
        }
    }
    return true;
}

void SettingsStore::finalizeWrites() {
    for (sqlite3_stmt** st : {&begin_, &upsert_, &commit_}) {
        sqlite3_finalize(*st); // a no-op on null
        *st = nullptr;
    }
}

bool SettingsStore::writeDirty(std::string& why, int& code) {
    code = SQLITE_OK;
    // Runs a prepared statement that returns no rows; false (with the reason) on failure.
    auto run = [&](sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            why = sqlite3_errmsg(db_);
            code = sqlite3_extended_errcode(db_);
        }
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    };
    bool ok = prepareWrites(why) && run(begin_);
    if (ok) {
        for (const std::string& key : dirty_) {
            sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(upsert_, 2, cache_[key]);
            if (!run(upsert_)) {
                ok = false;
                break;
            }
        }
        sqlite3_clear_bindings(upsert_);
    }
    if (ok) ok = run(commit_);
    if (!ok) {
        if (code == SQLITE_OK) code = sqlite3_extended_errcode(db_); // preparing failed
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    }
    return ok;
}

bool SettingsStore::flush() {
    if (batchDepth_ > 0) {
        batchFlushWanted_ = true;
        return true;
    }
    if (dirty_.empty()) return true;
    if (!db_ && !reopen()) return false; // memory only: the start said so in its line
    std::string why;
    int code = SQLITE_OK;
    if (writeDirty(why, code)) {
        if (flushFailedLogged_) {
            flushFailedLogged_ = false;
            ENG_LOG("settings store %s: saving works again", path_.c_str());
        }
        dirty_.clear();
        ++commits_;
        return true;
    }
    if (!flushFailedLogged_) {
        flushFailedLogged_ = true;
        ENG_ERROR("settings store %s: saving %zu values failed (%s); they are kept and saving is retried",
                  path_.c_str(), dirty_.size(), why.c_str());
    }
    // Another connection's lock passes by itself. Anything else (no space, an I/O error,
    // a place gone read-only) gets a fresh connection at a later flush.
    const int base = code & 0xff;
    if (base != SQLITE_BUSY && base != SQLITE_LOCKED) {
        closeConnection();
        memoryOnly_ = retryOpen_ = true;
        nextRetry_ = std::chrono::steady_clock::now() + retryInterval_;
    }
    return false;
}

} // namespace eng
