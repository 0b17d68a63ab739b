#include "shell/MenuItemScale.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"

namespace {

// Gives null for a null cache or an unknown frame name, so the caller has a single check for both.
eng::Sprite* frameSprite(eng::SpriteFrameCache* cache, const std::string& name) {
    eng::SpriteFrame* f = cache ? cache->spriteFrameByName(name) : nullptr;
    return f ? eng::Sprite::createWithSpriteFrame(f) : nullptr;
}

} // namespace

eng::MenuItemSprite* MenuItemScale::create(eng::SpriteFrameCache* cache, const std::string& normalFrame,
                                           const std::string& disabledFrame, eng::Ref* /*target*/,
                                           eng::MenuItem::Handler selector) {
    eng::Sprite* normal = frameSprite(cache, normalFrame);
    eng::Sprite* selected = frameSprite(cache, normalFrame);
    eng::Sprite* disabled = frameSprite(cache, disabledFrame);
    if (!normal || !selected) {
        // The frame cache has reported the frame (or its sheet) once already.
        eng::logf(eng::LogLevel::Debug, "MenuItemScale: missing frame %s", normalFrame.c_str());
        return nullptr;
    }
    if (disabled) disabled->setColor(eng::Color3B{166, 166, 166});
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(normal, selected, disabled, std::move(selector));
    if (!item) return nullptr;
    // The item places its images at its origin; shrink the pressed one and move it by
    // 5 % of its size so the smaller picture stays centred.
    selected->setScale(0.9f);
    const eng::Size cs = selected->getContentSize();
    selected->setPosition(selected->getPosition() + eng::Vec2(cs.width * 0.05f, cs.height * 0.05f));
    return item;
}

eng::MenuItemSprite* MenuItemScale::create(const std::string& normalFrame, const std::string& disabledFrame,
                                           eng::Ref* target, eng::MenuItem::Handler selector) {
    return create(&eng::SpriteFrameCache::instance(), normalFrame, disabledFrame, target, std::move(selector));
}
