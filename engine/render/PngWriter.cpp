/*
 * Encodes a surface to PNG bytes through an SDL stream backed by a vector, then puts them on disk
 * by one of two routes. A new or regular target goes through a temporary file and a rename; other
 * existing targets except folders are opened and written directly. Encoding finishes before the
 * disk is touched, so an encoding failure leaves the target as it was.
 */
#include "engine/render/PngWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

namespace {

// An SDL stream that appends to a byte vector (SDL has no growable memory stream).
struct Sink {
    std::vector<Uint8> bytes;
    Sint64 pos = 0;
};

Sink* sinkOf(SDL_RWops* rw) { return static_cast<Sink*>(rw->hidden.unknown.data1); }

Sint64 sinkSize(SDL_RWops* rw) { return static_cast<Sint64>(sinkOf(rw)->bytes.size()); }
// A position past the end is allowed; the next write fills the gap with zeros when it resizes the
// vector.
Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    Sink* s = sinkOf(rw);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->pos : static_cast<Sint64>(s->bytes.size());
    if (base + offset < 0) return -1;
    s->pos = base + offset;
    return s->pos;
}
size_t sinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t sinkWrite(SDL_RWops* rw, const void* p, size_t size, size_t n) {
    Sink* s = sinkOf(rw);
    const size_t len = size * n;
    // Writing 4 bytes at position 8 of an 8-byte vector grows it to 12; writing at an earlier
    // position overwrites and grows only if needed.
    const auto end = static_cast<size_t>(s->pos) + len;
    if (s->bytes.size() < end) s->bytes.resize(end);
    std::memcpy(s->bytes.data() + s->pos, p, len);
    s->pos = static_cast<Sint64>(end);
    return n;
}
int sinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool encode(SDL_Surface* surface, std::vector<Uint8>& out, std::string& why) {
    Sink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    rw->hidden.unknown.data1 = &sink;
    // The final 1 has SDL_image close the stream, which frees rw through sinkClose. The bytes stay
    // in the local sink.
    if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
        why = IMG_GetError();
        return false;
    }
    out.swap(sink.bytes);
    return true;
}

bool writeAll(int fd, const std::vector<Uint8>& bytes, std::string& why) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted call is simply repeated, and a short write continues from done. A zero
        // result counts as failure, since retrying it could loop forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool closeChecked(int fd, std::string& why) {
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& why) {
    std::vector<Uint8> bytes;
    if (!surface || !encode(surface, bytes, why)) {
        if (!surface) why = "nothing drawn";
        return false;
    }
    struct stat st {};
    // A missing target makes stat fail and takes the temporary-file route. stat follows links, so
    // a link to a device counts as the device.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            why = "a folder is in its place";
            return false;
        }
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        bool ok = writeAll(fd, bytes, why);
        std::string closeWhy;
        // The descriptor is closed whatever happened, but an earlier write error keeps its message
        // in why.
        if (!closeChecked(fd, closeWhy) && ok) {
            why = closeWhy;
            ok = false;
        }
        return ok;
    }
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::string hidden(1, '.');
    hidden += target.filename().string();
    // For shot.png the pattern is .shot.png.XXXXXX in the same folder, because rename cannot cross
    // file systems; mkstemp fills in the X's.
    hidden += ".XXXXXX";
    std::string tmp = (target.parent_path() / hidden).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, bytes, why);
    // Synced before the rename, so the final name does not come to stand for data that has not
    // reached the disk.
    if (ok && ::fsync(fd) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    std::string closeWhy;
    if (!closeChecked(fd, closeWhy) && ok) {
        why = closeWhy;
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

} // namespace eng
