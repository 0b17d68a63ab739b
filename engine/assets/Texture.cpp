/*
 * Reference-counted holders for decoded pixels and for the regions cut from them. A texture owns
 * its surface and frees it on destruction, while a frame retains its texture, so the pixels stay
 * alive as long as a frame uses them.
 */
#include "engine/assets/Texture.h"

#include <SDL.h>

namespace eng {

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

Texture2D::~Texture2D() {
    if (rendererHandle && releaseHandle) releaseHandle(rendererHandle);
    rendererHandle = nullptr;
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
    // A source size with a zero or negative side, such as the default argument, falls back to the
    // rectangle's size.
    f->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

} // namespace eng
