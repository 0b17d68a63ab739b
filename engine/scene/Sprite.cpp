#include "engine/scene/Sprite.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Shared create path: on success the caller gets an autoreleased object and must retain it, or add
// it to a parent, to keep it. On failure the delete runs the destructor, which drops any texture
// already taken.
template <class T, class F>
T* make(F&& initFn) {
    T* s = new T();
    if (initFn(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}
} // namespace

Sprite* Sprite::create() {
    return make<Sprite>([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
    return make<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return make<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return make<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}
Sprite* Sprite::createWithFrameOrFile(const std::string& name) {
    Sprite* s = SpriteFrameCache::instance().hasFrame(name) ? createWithSpriteFrameName(name) : create(name);
    return s ? s : create();
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* f) {
    return make<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(f); });
}
Sprite* Sprite::createWithTexture(Texture2D* t) {
    return make<Sprite>([&](Sprite* s) { return s->initWithTexture(t); });
}
Sprite* Sprite::createWithTexture(Texture2D* t, const Rect& rect) {
    return make<Sprite>([&](Sprite* s) { return s->initWithTexture(t, rect); });
}

Sprite::Sprite() { anchor_ = {0.5f, 0.5f}; }

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

// Resets texture, rectangle and size, but leaves the flip and additive flags alone.
bool Sprite::init() {
    setTexture(nullptr);
    texRect_ = Rect();
    rectRotated_ = false;
    frameOffset_ = {};
    setContentSize({0, 0});
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file); // logs when missing
    return t && initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::instance().addImage(file);
    return t && initWithTexture(t, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(name); // logs when missing
    return f && initWithSpriteFrame(f);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* f) {
    if (!f) return false;
    // A frame of a sheet whose picture could not be loaded has no texture: the sprite
    // still takes the frame's size (hit boxes and the battle's rules do not depend on
    // whether a picture loaded) and simply draws nothing.
    if (f->getTexture() && !initWithTexture(f->getTexture(), f->getRect(), f->isRotated())) return false;
    setDisplayFrame(f);
    return true;
}

bool Sprite::initWithTexture(Texture2D* t) {
    if (!t) return false;
    return initWithTexture(t, Rect(0, 0, t->getContentSize().width, t->getContentSize().height));
}

bool Sprite::initWithTexture(Texture2D* t, const Rect& rect, bool rotated) {
    if (!t) return false;
    // The new texture is retained before the old one is released, and the same texture is skipped
    // so its count stays level.
    if (t != texture_) {
        t->retain();
        if (texture_) texture_->release();
        texture_ = t;
    }
    // The three-argument setTextureRect leaves the offset alone, so a previous frame's trim must
    // be cleared here.
    frameOffset_ = {};
    setTextureRect(rect, rotated, rect.size);
    return true;
}

void Sprite::setTextureRect(const Rect& r) {
    frameOffset_ = {};
    setTextureRect(r, false, r.size);
}

void Sprite::setTextureRect(const Rect& r, bool rotated, const Size& untrimmedSize) {
    texRect_ = r;
    rectRotated_ = rotated;
    Size s = untrimmedSize;
    // The fallback applies only when both sides are zero or less; a size with one positive side is
    // used as given.
    if (s.width <= 0 && s.height <= 0) s = r.size;
    setContentSize(s);
}

void Sprite::setTexture(Texture2D* t) {
    if (t == texture_) return;
    bool hadTexture = texture_ != nullptr;
    if (t) t->retain();
    if (texture_) texture_->release();
    texture_ = t;
    // Only a first texture is shown whole. Swapping one texture for another keeps rectangle,
    // rotation, offset and size, so the new one needs the same layout.
    if (!hadTexture && t) {
        frameOffset_ = {};
        setTextureRect(Rect(0, 0, t->getContentSize().width, t->getContentSize().height));
    }
}

void Sprite::setDisplayFrame(SpriteFrame* f) {
    if (!f) return;
    Texture2D* t = f->getTexture();
    // A frame without a texture is accepted and leaves texture_ null, after which draw does
    // nothing.
    if (t != texture_) {
        if (t) t->retain();
        if (texture_) texture_->release();
        texture_ = t;
    }
    frameOffset_ = f->getOffset();
    setTextureRect(f->getRect(), f->isRotated(), f->getOriginalSize());
}

void Sprite::setDisplayFrameWithName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(name);
    if (f) setDisplayFrame(f);
}

SpriteFrame* Sprite::displayFrame() const {
    if (!texture_) return nullptr;
    // The content size goes in as the original size, so a setContentSize made on the sprite
    // carries over into the frame.
    return SpriteFrame::create(texture_, texRect_, rectRotated_, frameOffset_, contentSize_);
}

bool Sprite::isFrameDisplayed(SpriteFrame* f) const {
    // Offset and original size are not compared: two frames that differ only in trim count as the
    // same.
    return f && f->getTexture() == texture_ && f->getRect() == texRect_ && f->isRotated() == rectRotated_;
}

namespace {
std::atomic<bool> gReducedFlashing{false}; // a host may set it from another thread
// Share of the way to the set colour covered per drawn frame (60 a second): a channel
// that falls (a tint coming in) moves fast, one that rises (the tint leaving) slowly, so
// alternating frames settle on a steady tint instead of flashing.
constexpr float kTintIn = 0.15f;
constexpr float kTintOut = 0.08f;
} // namespace

void Sprite::setReducedFlashing(bool on) { gReducedFlashing = on; }
bool Sprite::isReducedFlashing() { return gReducedFlashing; }
Color3B Sprite::drawnColor() const { return drawn_; }

Color3B Sprite::nextDrawnColor() {
    const unsigned char set[3] = {color_.r, color_.g, color_.b};
    if (!gReducedFlashing.load(std::memory_order_relaxed) || !shownValid_) {
        for (int c = 0; c < 3; ++c) shown_[c] = set[c];
        shownValid_ = true;
        return color_;
    }
    unsigned char out[3];
    for (int c = 0; c < 3; ++c) {
        const float target = set[c];
        shown_[c] += (target - shown_[c]) * (target < shown_[c] ? kTintIn : kTintOut);
        if (std::fabs(target - shown_[c]) < 0.5f) shown_[c] = target;
        out[c] = static_cast<unsigned char>(std::lround(shown_[c]));
    }
    return Color3B{out[0], out[1], out[2]};
}

void Sprite::draw(Renderer& r, const Affine& world) {
    if (!texture_ || opacity_ == 0) return;
    drawn_ = nextDrawnColor();
    float w = texRect_.size.width, h = texRect_.size.height;
    if (w <= 0 || h <= 0) return;
    // A trimmed frame sits inside the untrimmed content box, shifted by its offset
    // (offset of the trimmed centre from the untrimmed centre, y up).
    float ox = flipX_ ? -frameOffset_.x : frameOffset_.x;
    float oy = flipY_ ? -frameOffset_.y : frameOffset_.y;
    float x0 = (contentSize_.width - w) * 0.5f + ox;
    float y0 = (contentSize_.height - h) * 0.5f + oy;
    Quad q;
    q.pos[0] = world.apply({x0, y0});
    q.pos[1] = world.apply({x0 + w, y0});
    q.pos[2] = world.apply({x0 + w, y0 + h});
    q.pos[3] = world.apply({x0, y0 + h});

    float rx = texRect_.origin.x, ry = texRect_.origin.y;
    // Texture coordinates of the picture's bottom-left, bottom-right, top-right, top-left.
    Vec2 uv[4];
    if (!rectRotated_) {
        uv[0] = {rx, ry + h};
        uv[1] = {rx + w, ry + h};
        uv[2] = {rx + w, ry};
        uv[3] = {rx, ry};
    } else {
        // Stored turned 90 degrees clockwise in an h x w region: the picture's top-left
        // is the region's top-right, its bottom-left the region's top-left.
        uv[0] = {rx, ry};
        uv[1] = {rx, ry + w};
        uv[2] = {rx + h, ry + w};
        uv[3] = {rx + h, ry};
    }
    if (flipX_) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flipY_) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }
    for (int i = 0; i < 4; ++i) q.uv[i] = uv[i];
    r.drawQuad(texture_, q, Color4B{drawn_.r, drawn_.g, drawn_.b, opacity_}, additive_);
}

// ---------------- SpriteBatchNode ----------------
SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    return createWithTexture(TextureCache::instance().addImage(file), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* t, unsigned capacity) {
    // Without its picture (already reported missing) the node still holds its sprites,
    // which draw nothing: the scene keeps its shape.
    SpriteBatchNode* b = new SpriteBatchNode();
    if (t) t->retain();
    b->texture_ = t;
    b->children_.reserve(capacity);
    b->autorelease();
    return b;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) texture_->release();
}

} // namespace eng
