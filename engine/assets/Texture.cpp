/*
 * Keeps decoded pictures and the sprite frames cut from them, and tells registered observers when
 * a picture is destroyed. A texture either starts with its surface or holds a source that
 * surface() drains through takePixels() on first use. Both kinds come back autoreleased, so a
 * caller that keeps one must retain it.
 */
#include "engine/assets/Texture.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <SDL.h>

#include "engine/core/Log.h"

namespace eng {

namespace {
std::mutex g_observersMutex;
std::vector<TextureObserver*>& observers() {
    // Allocated once and never deleted, so textures destroyed during static teardown can still
    // walk the list.
    static auto* v = new std::vector<TextureObserver*>();
    return *v;
}
} // namespace

void Texture2D::addObserver(TextureObserver* o) {
    std::lock_guard<std::mutex> lock(g_observersMutex);
    observers().push_back(o);
}

void Texture2D::removeObserver(TextureObserver* o) {
    std::lock_guard<std::mutex> lock(g_observersMutex);
    auto& v = observers();
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* s, const std::string& name) {
    if (!s) return nullptr;
    auto* t = new Texture2D();
    t->surface_ = s;
    t->width_ = s->w;
    t->height_ = s->h;
    t->name_ = name;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createDeferred(int w, int h, std::unique_ptr<PixelSource> source, const std::string& name) {
    if (!source || w <= 0 || h <= 0) return nullptr;
    auto* t = new Texture2D();
    t->source_ = std::move(source);
    t->width_ = w;
    t->height_ = h;
    t->name_ = name;
    t->autorelease();
    return t;
}

void Texture2D::takePixels() const {
    // Moving the source out leaves source_ null, so surface() never asks twice, even after a
    // failure.
    std::unique_ptr<PixelSource> source = std::move(source_);
    SDL_Surface* s = source->take();
    // Sprites were laid out with the header's size; other pixels would be read out of bounds.
    if (s && (s->w != width_ || s->h != height_ || s->format->format != SDL_PIXELFORMAT_RGBA32)) {
        ENG_WARN("missing picture: %s (decoded %dx%d, its header says %dx%d)", name_.c_str(), s->w, s->h, width_,
                 height_);
        SDL_FreeSurface(s);
        s = nullptr;
    }
    surface_ = s;
    failed_ = !s;
}

Texture2D::~Texture2D() {
    {
        // The mutex is not recursive: textureGone must not add or remove observers, or destroy
        // another texture.
        std::lock_guard<std::mutex> lock(g_observersMutex);
        for (TextureObserver* o : observers()) o->textureGone(this);
    }
    if (surface_) SDL_FreeSurface(surface_);
}

SpriteFrame* SpriteFrame::create(Texture2D* tex, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->texture_ = tex;
    if (tex) tex->retain();
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // An original size with either side at zero falls back to the rectangle: 50x0 with a 40x20
    // rect gives 40x20.
    f->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

} // namespace eng
