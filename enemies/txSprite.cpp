#include "enemies/txSprite.h"

txSprite* txSprite::creattx(eng::SpriteFrame* frame) {
    auto* t = new txSprite();
    if (!frame || !t->initWithSpriteFrame(frame)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

eng::Animation* txSprite::animationWithSingleFrames(const std::string& prefix, int first, int end, float delay,
                                                    bool jpg) {
    auto* anim = eng::Animation::create();
    for (int n = first; n < end; ++n)
        anim->addSpriteFrameWithName(prefix + std::to_string(n) + (jpg ? ".jpg" : ".png"));
    anim->setDelayPerUnit(delay);
    return anim;
}
