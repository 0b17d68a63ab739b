#pragma once
// Settings store on SQLite: one table settings(key TEXT PRIMARY KEY NOT NULL,
// value INTEGER NOT NULL), WAL journal, synchronous=NORMAL. Every value is cached at
// open; reads are map look-ups (a missing key reads 0); writes update the cache and mark
// the key; flush writes the marked keys in one transaction. A file that cannot be
// opened or is not a valid store is renamed aside (never deleted) and the game starts
// with an empty profile; a failed flush keeps the values, logs once and retries at the
// next flush. WAL checkpoints (which wait for the disk) run on a thread of their own with
// a second connection, never inside a flush on the frame thread.
#include <map>
#include <memory>
#include <set>
#include <string>

struct sqlite3;

namespace eng {

class SettingsStore {
public:
    static SettingsStore& instance();
    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore(); // closes (and so flushes)
    // Default location: profile.sqlite in SDL_GetPrefPath("", "skyfront").
    static std::string defaultPath();
    // Opens (or creates) the store at `path`, closing any open one first (with a flush).
    // Returns false when it had to start empty in memory only (the file could not be
    // created); the game goes on either way.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr || memoryOnly_; }
    const std::string& path() const { return path_; }
    // Where a bad file was moved, if it was (empty otherwise).
    const std::string& movedAsidePath() const { return movedAside_; }

    int getInteger(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setInteger(const std::string& key, int value);
    void setBool(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }
    bool hasKey(const std::string& key) const { return cache_.count(key) != 0; }
    // Writes the marked keys in one transaction. Returns false when it failed (the
    // values stay cached and marked, and the next flush retries).
    bool flush();
    std::size_t dirtyCount() const { return dirty_.size(); }
    // Flushes that wrote something, since the process started: a host that copies the
    // file elsewhere (the web page's browser storage) does so when this changes.
    unsigned long commits() const { return commits_; }
    const std::map<std::string, int>& values() const { return cache_; }
private:
    struct Checkpointer;
    void startCheckpointer();
    void stopCheckpointer();
    std::unique_ptr<Checkpointer> checkpointer_;
    int commitsSinceCheckpoint_ = 0;
    unsigned long commits_ = 0;
    sqlite3* db_ = nullptr;
    bool memoryOnly_ = false;
    bool flushFailedLogged_ = false;
    std::string path_, movedAside_;
    std::map<std::string, int> cache_;
    std::set<std::string> dirty_;
};

} // namespace eng
