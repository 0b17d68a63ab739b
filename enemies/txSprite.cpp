/*
 * Creates autoreleased effect sprites, returning nullptr for a null frame or failed setup, and
 * builds their animations by picking the file extension for a numbered frame range.
 */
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
    return eng::Animation::createWithFrameRange(prefix, first, end, delay, jpg ? ".jpg" : ".png");
}
