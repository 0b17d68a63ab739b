/*
 * Builds frame animations and keeps finished ones by name. The factories return autoreleased
 * objects, and every way of adding a frame ends in addSpriteFrame, which takes the reference the
 * destructor later drops. The animation cache holds its own reference to each entry, so a stored
 * animation lives on after its creator's reference is gone, until it is removed or replaced.
 */
#include "engine/assets/Animation.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Log.h"

namespace eng {

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithFrameRange(const std::string& prefix, int first, int end, float delay,
                                           const char* extension) {
    Animation* a = create();
    if (!a) return nullptr;
    std::string name;
    // The range is half open and numbers are not zero-padded: prefix "a", first 1 and end 4 ask
    // for a1.png, a2.png and a3.png. When end <= first the animation has no frames.
    for (int n = first; n < end; ++n) {
        name.assign(prefix).append(std::to_string(n)).append(extension);
        a->addSpriteFrameWithName(name);
    }
    a->setDelayPerUnit(delay);
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delay_ = delay;
    a->loops_ = loops;
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* f) {
    if (!f) return;
    f->retain();
    frames_.push_back(f);
}

void Animation::addSpriteFrameWithName(const std::string& name) {
    addSpriteFrame(SpriteFrameCache::instance().spriteFrameByName(name));
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) return;
    Rect r(0, 0, static_cast<float>(t->pixelsWide()), static_cast<float>(t->pixelsHigh()));
    SpriteFrame* f = SpriteFrame::create(t, r);
    f->setName(file);
    addSpriteFrame(f);
}

AnimationCache& AnimationCache::instance() {
    static auto* c = new AnimationCache();
    return *c;
}

void AnimationCache::addAnimation(Animation* a, const std::string& name) {
    if (!a) return;
    // Retaining before the old entry is released keeps the object alive when the same animation is
    // stored again under the same name.
    a->retain();
    auto it = anims_.find(name);
    if (it != anims_.end()) {
        it->second->release();
        it->second = a;
    } else {
        anims_[name] = a;
    }
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = anims_.find(name);
    return it == anims_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = anims_.find(name);
    if (it == anims_.end()) return;
    Animation* a = it->second;
    anims_.erase(it);
    a->release();
}

void AnimationCache::removeAll() {
    std::map<std::string, Animation*> old;
    // The map is emptied before anything is released, so code run by a destructor would see an
    // empty cache, not one being walked.
    old.swap(anims_);
    for (auto& kv : old) kv.second->release();
}

} // namespace eng
