#pragma once
// One profile, one running game: an exclusive lock on "<store>.lock" beside the store
// file, held for as long as the store is open. The lock is an flock() on a file of its
// own, never on the store itself: SQLite's own POSIX locks on the store would be dropped
// by any close() of another descriptor of that file.
#include <string>

namespace eng {

class ProfileLock {
public:
    enum class Result { Held, InUse, Unavailable };
    ProfileLock() = default;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock() { release(); }
    // Takes the lock for the store at `storePath`. InUse: another store (in this or
    // another process) holds it. Unavailable: the lock file cannot be created (a missing
    // or read-only folder); the store cannot be written there either.
    Result take(const std::string& storePath);
    void release();
    bool held() const { return fd_ >= 0; }
    static std::string lockPath(const std::string& storePath) { return storePath + ".lock"; }
private:
    int fd_ = -1;
};

} // namespace eng
