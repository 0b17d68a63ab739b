#include "engine/store/ProfileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace eng {

ProfileLock::Result ProfileLock::take(const std::string& storePath) {
    release();
    const std::string p = lockPath(storePath);
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // a lock file we may only read
    if (fd < 0) return Result::Unavailable;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool inUse = errno == EWOULDBLOCK;
        ::close(fd);
        return inUse ? Result::InUse : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Held;
}

void ProfileLock::release() {
    if (fd_ < 0) return;
    ::close(fd_); // drops the lock; the file stays (removing it would race a new holder)
    fd_ = -1;
}

} // namespace eng
