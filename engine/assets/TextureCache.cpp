#include "engine/assets/TextureCache.h"

#include <set>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/core/Log.h"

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

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (reportedMissing().count(name)) return nullptr;

    SDL_Surface* converted = nullptr;
    std::string path = FileUtils::instance().fullPath(name);
    std::string why;
    if (!path.empty()) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            // PNGs with alpha usually decode straight to RGBA32: no second copy then.
            if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(loaded)) {
                converted = loaded;
            } else {
                converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(loaded);
            }
        } else if (FileUtils::instance().exists(name)) {
            why = std::string(" (unreadable: ") + IMG_GetError() + ")";
        }
    }
    if (!converted || converted->w <= 0 || converted->h <= 0) {
        if (converted) SDL_FreeSurface(converted);
        reportedMissing().insert(name);
        // A picture asked for by the name of a sheet frame that is already reported
        // missing (the usual frame-then-file fallback) is the same fault: no second line.
        if (why.empty() && SpriteFrameCache::instance().wasReportedMissing(name)) return nullptr;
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
    std::map<std::string, Texture2D*> old;
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
    reportedMissing().clear();
}

} // namespace eng
