#include "engine/assets/TextureCache.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets/FileUtils.h"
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
bool readPicture(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) {
        why = " (unreadable)";
        return false;
    }
    PictureInfo info;
    std::string fault;
    if (!checkPicture(bytes.data(), bytes.size(), info, fault)) {
        why = " (refused: " + fault + ")";
        return false;
    }
    return true;
}

// Decodes one file to RGBA32. Safe on any thread (SDL keeps its error text per thread).
TextureCache::Decoded decodePicture(const std::string& path, bool exists) {
    TextureCache::Decoded d;
    if (path.empty()) return d;
    std::vector<unsigned char> bytes;
    if (exists && !readPicture(path, bytes, d.why)) return d;
    // The sheets take the fast PNG path; what it does not take goes through SDL2_image.
    if (exists && path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        if ((d.surface = decodePngFast(bytes.data(), bytes.size()))) return d;
    }
    SDL_Surface* loaded = nullptr;
    if (exists) loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (loaded) {
        // PNGs with alpha usually decode straight to RGBA32: no second copy then.
        if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(loaded)) {
            d.surface = loaded;
        } else {
            d.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    } else if (exists) {
        d.why = std::string(" (unreadable: ") + IMG_GetError() + ")";
    }
    return d;
}

} // namespace

// Cores this process may run on.
static unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    if (!kHasThreads) return; // each picture decodes when it is first asked for
    static const unsigned cores = usableCores();
    if (cores <= 1) return; // one after the other on the calling thread, as asked for
    // The image libraries are started here, on the calling thread, not by the workers.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    std::vector<std::shared_ptr<Job>> jobs;
    for (const std::string& name : names) {
        if (textures_.count(name) || inflight_.count(name) || reportedMissing().count(name)) continue;
        if (!FileUtils::instance().exists(name)) continue; // addImage reports it when asked
        auto job = std::make_shared<Job>();
        job->path = FileUtils::instance().fullPath(name);
        inflight_[name] = job;
        jobs.push_back(job);
    }
    if (jobs.empty()) return;
    std::erase_if(workers_, [](const std::future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    auto run = [](std::vector<std::shared_ptr<Job>> mine) {
        for (auto& job : mine)
            if (!job->claimed.exchange(true)) job->promise.set_value(decodePicture(job->path, true));
        SDL_TLSCleanup(); // SDL's per-thread error text: this thread ends here
    };
    // On up to four cores workers of their own only get in each other's way (large decodes
    // fault in memory under one lock) and in the way of the thread building the scene: one
    // worker starts from the last picture while the caller decodes from the first.
    if (cores <= 4) {
        std::reverse(jobs.begin(), jobs.end());
        workers_.push_back(std::async(std::launch::async, run, std::move(jobs)));
        return;
    }
    for (auto& job : jobs) workers_.push_back(std::async(std::launch::async, run, std::vector<std::shared_ptr<Job>>{job}));
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (reportedMissing().count(name)) return nullptr;

    Decoded d;
    if (auto f = inflight_.find(name); f != inflight_.end()) {
        std::shared_ptr<Job> job = f->second;
        inflight_.erase(f);
        if (!job->claimed.exchange(true)) d = decodePicture(job->path, true); // no worker has begun it
        else d = job->result.get();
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
    for (auto& kv : inflight_) {
        if (!kv.second->claimed.exchange(true)) continue; // never begun
        Decoded d = kv.second->result.get();
        if (d.surface) SDL_FreeSurface(d.surface);
    }
    inflight_.clear();
    workers_.clear(); // each has claimed or finished its pictures: this only joins them
    std::map<std::string, Texture2D*> old;
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
    reportedMissing().clear();
}

} // namespace eng
