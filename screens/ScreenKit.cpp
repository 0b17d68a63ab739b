/*
 * Builds sprites, one-picture buttons and invisible touch covers, and takes a tagged child off the
 * running scene. The builders stack: button draws on picture, and touchCover on button.
 */
#include "screens/ScreenKit.h"

#include "engine/core/Log.h"
#include "engine/director/Director.h"

namespace screens {

eng::Sprite* picture(const std::string& name) { return eng::Sprite::createWithFrameOrFile(name); }

eng::MenuItemSprite* button(const std::string& name, eng::MenuItem::Handler h) {
    return eng::MenuItemSprite::create(picture(name), picture(name), picture(name), std::move(h));
}

eng::Menu* touchCover(const std::string& name, float scale, eng::MenuItem::Handler h, int priority,
                      eng::MenuItemSprite** itemOut) {
    eng::MenuItemSprite* item = button(name, std::move(h));
    item->setPosition(640, 360);
    item->setScale(scale);
    item->setOpacity(0);
    // The three state images are cleared as well as the item, so hiding does not rely on opacity
    // passing from parent to child.
    for (eng::Node* img : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
        if (img) img->setOpacity(0);
    eng::Menu* menu = eng::Menu::create(item);
    menu->setPosition(0, 0);
    menu->setHandlerPriority(priority);
    if (itemOut) *itemOut = item;
    return menu;
}

void keepUntilFrameEnd(eng::Ref* r) {
    if (!r) return;
    // This extra reference is given back by the autorelease below, so the count ends up unchanged.
    r->retain();
    r->autorelease();
}

void removeFromRunningScene(int tag) {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return;
    if (eng::Node* child = scene->getChildByTag(tag)) {
        // Must come before removeChild, which may drop the last reference while the child's own
        // callback is still running.
        keepUntilFrameEnd(child);
        scene->removeChild(child, true);
    }
}

} // namespace screens
