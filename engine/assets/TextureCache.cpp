#include "engine/assets/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets/FileUtils.h"
#include "engine/assets/JpegDecode.h"
#include "engine/assets/PictureCheck.h"
#include "engine/assets/PngDecode.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace eng {

namespace {
// Names already reported missing, so each is logged once.
std::set<std::string>& reportedMissing() {
    static auto* s = new std::set<std::string>();
    return *s;
}
} // namespace

TextureCache& TextureCache::instance() {
    static auto* c = new TextureCache();
    return *c;
}

namespace {

// Reads a picture file whole and checks it before decoding (PictureCheck). Fills `why`
// (" (reason)") when it cannot be read or must not be decoded.
bool readPicture(const std::string& path, std::vector<unsigned char>& bytes, std::string& why, PictureInfo& info) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = f && std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    if (f) std::fclose(f);
    if (!ok) {
        why = " (unreadable)";
        return false;
    }
    std::string fault;
    if (!checkPicture(bytes.data(), bytes.size(), info, fault)) {
        why = " (refused: " + fault + ")";
        return false;
    }
    return true;
}

// Decodes a checked file's bytes to RGBA32. Safe on any thread (SDL keeps its error text
// per thread).
TextureCache::Decoded decodeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    TextureCache::Decoded d;
    // The sheets and the backgrounds take the fast paths; what they do not take goes
    // through SDL2_image.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        if ((d.surface = decodePngFast(bytes.data(), bytes.size()))) return d;
    } else if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0) {
        if ((d.surface = decodeJpegFast(bytes.data(), bytes.size()))) return d;
    }
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (loaded) {
        // PNGs with alpha usually decode straight to RGBA32: no second copy then.
        if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(loaded)) {
            d.surface = loaded;
        } else if (!SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && !SDL_HasColorKey(loaded) &&
                   !SDL_MUSTLOCK(loaded)) {
            // The JPEG backgrounds: converted into pixels that are not cleared first.
            d.surface = createRgbaSurfaceUnset(loaded->w, loaded->h);
            if (d.surface && SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels,
                                               loaded->pitch, SDL_PIXELFORMAT_RGBA32, d.surface->pixels,
                                               d.surface->pitch) != 0) {
                SDL_FreeSurface(d.surface);
                d.surface = nullptr;
            }
            if (!d.surface) d.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        } else {
            d.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    } else {
        d.why = std::string(" (unreadable: ") + IMG_GetError() + ")";
    }
    return d;
}

// Reads, checks and decodes one file (`exists` false: nothing to read, no reason given).
TextureCache::Decoded decodePicture(const std::string& path, bool exists) {
    TextureCache::Decoded d;
    if (path.empty() || !exists) return d;
    std::vector<unsigned char> bytes;
    PictureInfo info;
    if (!readPicture(path, bytes, d.why, info)) return d;
    return decodeBytes(path, bytes);
}

} // namespace

struct TextureCache::Job {
    std::string name, path;
    std::atomic<bool> claimed{false};
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Decoded result; // until handed over

    ~Job() {
        if (result.surface) SDL_FreeSurface(result.surface);
    }
    // The result of whoever claimed it, once they are done; handed over once.
    Decoded wait() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return done; });
        Decoded d = std::move(result);
        result = {};
        return d;
    }
    // Decodes it here, its result kept for whoever needs it, unless another has begun it.
    bool decodeIfUnclaimed() {
        if (claimed.exchange(true)) return false;
        Decoded d = decodePicture(path, true);
        {
            std::lock_guard<std::mutex> lock(m);
            result = std::move(d);
            done = true;
        }
        cv.notify_all();
        return true;
    }
    bool finished() {
        std::lock_guard<std::mutex> lock(m);
        return done;
    }
};

// The pixels of a prefetched picture, taken from its job when the texture is first drawn.
class TextureCache::DeferredPixels : public PixelSource {
public:
    DeferredPixels(std::shared_ptr<Job> job, std::vector<unsigned char> bytes)
        : job_(std::move(job)), bytes_(std::move(bytes)) {}
    // Never drawn: a job nobody has begun is not begun any more; a begun one's pixels go
    // with the job when its worker lets it go.
    ~DeferredPixels() override {
        if (job_) job_->claimed.exchange(true);
    }
    SDL_Surface* take() override {
        // Unless a worker has begun it, it is decoded here from the bytes already checked.
        Decoded d = job_->claimed.exchange(true) ? job_->wait() : decodeBytes(job_->path, bytes_);
        bytes_ = {};
        const std::string name = job_->name;
        job_.reset();
        // The file passed its check when the texture was made; this is a fault inside it.
        if (!d.surface) ENG_WARN("missing picture: %s%s", name.c_str(), d.why.empty() ? " (unreadable)" : d.why.c_str());
        return d.surface;
    }
private:
    std::shared_ptr<Job> job_;
    std::vector<unsigned char> bytes_; // the file, checked when the texture was made
};

// Cores this process may run on.
static unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    static const unsigned usable = usableCores();
    const unsigned cores = !kHasThreads ? 1 : coresOverride_ ? coresOverride_ : usable;
    std::vector<std::shared_ptr<Job>> jobs;
    for (const std::string& name : names) {
        if (textures_.count(name) || inflight_.count(name) || reportedMissing().count(name)) continue;
        if (!FileUtils::instance().exists(name)) continue; // addImage reports it when asked
        auto job = std::make_shared<Job>();
        job->name = name;
        job->path = FileUtils::instance().fullPath(name);
        inflight_[name] = job;
        jobs.push_back(job);
    }
    if (jobs.empty()) return;
    std::erase_if(ahead_, [](const std::shared_ptr<Job>& j) { return j->claimed.load(); });
    ahead_.insert(ahead_.end(), jobs.begin(), jobs.end());
    // On one core a worker would only take its time from the frames: decodeAhead decodes
    // the pictures between frames instead, one a frame, and the first frame decodes what
    // it draws itself.
    workersDecode_ = cores > 1;
    if (!workersDecode_) return;
    // The image libraries are started here, on the calling thread, not by the workers.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    std::erase_if(workers_, [](const std::future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    auto run = [](std::vector<std::shared_ptr<Job>> mine) {
        for (auto& job : mine) job->decodeIfUnclaimed();
        SDL_TLSCleanup(); // SDL's per-thread error text: this thread ends here
    };
    // On up to four cores workers of their own only get in each other's way (large decodes
    // fault in memory under one lock) and in the way of the thread building the scene: one
    // worker takes the pictures in the order of need, while what the first frame draws and
    // the worker has not begun is decoded on the frame thread.
    if (cores <= 4) {
        workers_.push_back(std::async(std::launch::async, run, std::move(jobs)));
        return;
    }
    for (auto& job : jobs) workers_.push_back(std::async(std::launch::async, run, std::vector<std::shared_ptr<Job>>{job}));
}

bool TextureCache::decodeAhead() {
    if (workersDecode_) return false;
    while (!ahead_.empty()) {
        std::shared_ptr<Job> job = ahead_.front();
        ahead_.erase(ahead_.begin());
        if (job->decodeIfUnclaimed()) return true;
    }
    return false;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (reportedMissing().count(name)) return nullptr;

    Decoded d;
    if (auto f = inflight_.find(name); f != inflight_.end()) {
        std::shared_ptr<Job> job = f->second;
        inflight_.erase(f);
        if (job->claimed.load() && job->finished()) {
            d = job->wait(); // decoded ahead already
        } else {
            // The file is read and checked now, so that a broken one is reported when it
            // is asked for, and the texture is sized from its header; the pixels follow
            // when they are first drawn.
            std::vector<unsigned char> bytes;
            PictureInfo info;
            if (readPicture(job->path, bytes, d.why, info)) {
                Texture2D* t = Texture2D::createDeferred(
                    info.width, info.height, std::make_unique<DeferredPixels>(job, std::move(bytes)), name);
                t->retain(); // the cache's reference; the autoreleased one goes with the frame
                textures_[name] = t;
                return t;
            }
            job->claimed.exchange(true); // not decoded any more; a begun one's pixels go with it
        }
    } else {
        const std::string path = FileUtils::instance().fullPath(name);
        d = decodePicture(path, !path.empty() && FileUtils::instance().exists(name));
    }
    SDL_Surface* converted = d.surface;
    const std::string why = d.why;
    if (!converted || converted->w <= 0 || converted->h <= 0) {
        if (converted) SDL_FreeSurface(converted);
        reportedMissing().insert(name);
        // A picture asked for by the name of a sheet frame that is already reported
        // missing (the usual frame-then-file fallback) is the same fault: no second line.
        // While a sheet is broken, a name that is no file is most likely one of its frames.
        const SpriteFrameCache& frames = SpriteFrameCache::instance();
        if (why.empty() && (frames.wasReportedMissing(name) || frames.anySheetFailed())) {
            logf(LogLevel::Debug, "missing picture: %s (a frame of a sheet that failed?)", name.c_str());
            return nullptr;
        }
        ENG_WARN("missing picture: %s%s", name.c_str(), why.c_str());
        return nullptr;
    }
    Texture2D* t = Texture2D::createWithSurface(converted, name);
    t->retain(); // the cache's reference; the autoreleased one goes with the frame
    textures_[name] = t;
    return t;
}

Texture2D* TextureCache::textureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end()) return;
    Texture2D* t = it->second;
    textures_.erase(it);
    t->release();
}

void TextureCache::removeAll() {
    // Pictures nobody has begun are not begun any more; a begun one's pixels go with its job.
    for (auto& kv : inflight_) kv.second->claimed.exchange(true);
    inflight_.clear();
    ahead_.clear();
    workers_.clear(); // each has claimed or finished its pictures: this only joins them
    workersDecode_ = false;
    std::map<std::string, Texture2D*> old;
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
    reportedMissing().clear();
}

} // namespace eng
