#pragma once
// Settings store on SQLite: one table settings(key TEXT PRIMARY KEY NOT NULL,
// value INTEGER NOT NULL), WAL journal, synchronous=NORMAL. Every value is cached at
// open; reads are map look-ups (a missing key reads 0); writes update the cache and mark
// the key; flush writes the marked keys in one transaction.
//
// - A file that cannot be opened or is not a valid store is renamed aside (never
//   deleted) and the game starts with an empty profile.
// - A place that cannot be written (no space, read-only, a missing folder) keeps the
//   values in memory; later flushes try again and, once the file can be written, write
//   what the game holds.
// - One profile, one running game: a second store on the same file (in this process or
//   another) shows its values but keeps every change in memory and never writes.
// - A Batch scope holds the flushes of a flow back until it closes, so values that belong
//   together (coins and what they bought) reach the file in one transaction.
// - WAL checkpoints (which wait for the disk) run on a thread of their own with a second
//   connection; only when that thread falls far behind does a flush checkpoint itself,
//   so the log stays small.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/store/ProfileLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SettingsStore {
public:
    static SettingsStore& instance();
    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore(); // closes (and so flushes)

    // Flushes inside the scope only mark the store; the one flush happens when the
    // outermost scope closes. Scopes nest.
    class Batch {
    public:
        explicit Batch(SettingsStore& s = SettingsStore::instance()) : s_(s) { ++s_.batchDepth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    private:
        SettingsStore& s_;
    };

    // Default location: profile.sqlite in SDL_GetPrefPath("", "skyfront").
    static std::string defaultPath();
    // Opens (or creates) the store at `path`, closing any open one first (with a flush).
    // Returns false when it started memory-only (the file could not be written, or
    // another game holds the profile); the game goes on either way.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr || memoryOnly_; }
    const std::string& path() const { return path_; }
    // Where a bad file was moved, if it was (empty otherwise).
    const std::string& movedAsidePath() const { return movedAside_; }
    // True when another running game holds this profile: nothing is ever written.
    bool lockedOut() const { return lockedOut_; }
    // Least time between two attempts to reopen a place that could not be written
    // (default one second; tests use 0).
    void setRetryInterval(std::chrono::milliseconds ms) { retryInterval_ = ms; }

    int getInteger(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setInteger(const std::string& key, int value);
    void setBool(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }
    bool hasKey(const std::string& key) const { return cache_.count(key) != 0; }
    // Writes the marked keys in one transaction. Returns false when it failed (the
    // values stay cached and marked, and the next flush retries). Inside a Batch it only
    // marks the store and returns true.
    bool flush();
    std::size_t dirtyCount() const { return dirty_.size(); }
    // Flushes that wrote something, since this store was made: a host that copies the
    // file elsewhere (the web page's browser storage) does so when this changes.
    unsigned long commits() const { return commits_; }
    const std::map<std::string, int>& values() const { return cache_; }

private:
    struct Checkpointer;
    void startCheckpointer();
    void stopCheckpointer();
    void closeConnection();
    bool writeDirty(std::string& why, int& code);
    bool prepareWrites(std::string& why);
    void finalizeWrites();
    bool reopen();
    static int onCommit(void* self, sqlite3* db, const char* name, int logFrames);

    std::unique_ptr<Checkpointer> checkpointer_;
    unsigned long commits_ = 0;
    sqlite3* db_ = nullptr;
    // The statements of a flush, prepared once per connection (a flush follows every
    // change, so parsing them each time would cost more than the write).
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    ProfileLock lock_;
    bool memoryOnly_ = false;
    bool lockedOut_ = false;
    bool retryOpen_ = false; // memory only for now: try the file again at later flushes
    bool flushFailedLogged_ = false;
    int batchDepth_ = 0;
    bool batchFlushWanted_ = false;
    std::chrono::milliseconds retryInterval_{1000};
    std::chrono::steady_clock::time_point nextRetry_{};
    std::string path_, movedAside_;
    std::map<std::string, int> cache_;
    std::set<std::string> dirty_;
};

} // namespace eng
