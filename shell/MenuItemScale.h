#pragma once
// Menu buttons that shrink while pressed and grey out when disabled, built from two
// named sprite frames: the normal image; the selected image (the normal frame at 0.9,
// moved up-right by 5 % of its size so it stays centred); the disabled image tinted
// (166, 166, 166). A null selector gives an item that swallows touches and does nothing
// (a full-screen touch blocker).
#include <string>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/scene/Menu.h"

class MenuItemScale {
public:
    // `target` is the object the selector belongs to (it is captured by the selector
    // itself; kept for readability at call sites). Null if a frame is missing.
    static eng::MenuItemSprite* create(eng::SpriteFrameCache* cache, const std::string& normalFrame,
                                       const std::string& disabledFrame, eng::Ref* target,
                                       eng::MenuItem::Handler selector);
    // Same, from the global sprite-frame cache.
    static eng::MenuItemSprite* create(const std::string& normalFrame, const std::string& disabledFrame,
                                       eng::Ref* target, eng::MenuItem::Handler selector);
};
