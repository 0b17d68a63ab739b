/*
 * Small building blocks for the progression panels, holding no state of their own. The picture and
 * menu helpers build on one another: picture() supplies the images for button(), and menuWith()
 * places an item and sets its touch priority. The action helpers return ready sequences that the
 * caller runs or adds to a node. The date helpers work on plain year, month and day values and
 * never read the clock.
 */
#include "progression/RewardKit.h"

#include "engine/core/Log.h"
#include "engine/director/Director.h"

namespace progression {

eng::Sprite* picture(const std::string& name) { return eng::Sprite::createWithFrameOrFile(name); }

eng::MenuItemSprite* button(const std::string& name, eng::MenuItem::Handler h, float pressedScale) {
    // Three separate sprites, because a node can have only one parent.
    eng::MenuItemSprite* item =
        eng::MenuItemSprite::create(picture(name), picture(name), picture(name), std::move(h));
    if (pressedScale != 1.0f) {
        // Shrink the pressed image about the item's centre (images sit at the item's
        // origin with their bottom-left corner).
        eng::Node* pressed = item->getSelectedImage();
        const eng::Size sz = pressed->getContentSize();
        pressed->setScale(pressedScale);
        // Scaling works from the bottom-left corner here, so half the lost size is added on each
        // axis: 100 wide at 0.98 moves right by 1.
        pressed->setPosition(sz.width * (1 - pressedScale) / 2, sz.height * (1 - pressedScale) / 2);
    }
    return item;
}

eng::Menu* menuWith(eng::MenuItem* item, const eng::Vec2& pos, int priority) {
    eng::Menu* menu = eng::Menu::create(item);
    menu->setPosition(0, 0);
    // With the menu at the origin, this position is also the item's place in the menu's parent.
    item->setPosition(pos);
    menu->setHandlerPriority(priority);
    return menu;
}

void setItemOpacity(eng::MenuItemSprite* item, uint8_t o) {
    item->setOpacity(o);
    for (eng::Node* img : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
        if (img) img->setOpacity(o);
}

eng::Menu* touchCover(const std::string& name) {
    eng::MenuItemSprite* item = button(name, nullptr);
    item->setScale(100);
    setItemOpacity(item, 0);
    return menuWith(item, {640, 360}, kCoverPriority);
}

// Ends each round at 255, so the next fade starts from full opacity.
eng::Action* blinkForever(uint8_t low, float half) {
    return eng::RepeatForever::create(eng::Sequence::create(eng::FadeTo::create(half, low), eng::FadeTo::create(half, 255)));
}

eng::Sprite* shortageToast() {
    eng::Sprite* toast = picture("jinbibuzhu.png");
    toast->setPosition(640, 360);
    toast->setScale(0);
    // Lasts 3.14 s in all and then takes itself out of its parent, so the caller only has to add
    // it.
    toast->runAction(eng::Sequence::create(eng::DelayTime::create(0.16f), eng::ScaleTo::create(0.66f, 2.0f),
                                           eng::DelayTime::create(1.66f), eng::ScaleTo::create(0.66f, 0.0f),
                                           eng::RemoveSelf::create()));
    return toast;
}

// The moves go to fixed points around (640, 360), so the sprite should start there, at scale 0 if
// it is to grow into view. The whole run takes 1.08 s, and `done` receives the node that ran it.
eng::Action* noticeBounce(std::function<void(eng::Node*)> done) {
    return eng::Sequence::create(eng::ScaleTo::create(0.38f, 1.0f), eng::MoveTo::create(0.1f, {640, 340}),
                                 eng::MoveTo::create(0.1f, {640, 380}), eng::MoveTo::create(0.1f, {640, 360}),
                                 eng::ScaleTo::create(0.3f, 1.5f), eng::ScaleTo::create(0.1f, 0.0f),
                                 eng::CallFuncN::create(std::move(done)));
}

// The extra reference is given to the autorelease pool at once, so the count balances out without
// a release by the caller.
void keepUntilFrameEnd(eng::Ref* r) {
    if (!r) return;
    r->retain();
    r->autorelease();
}

bool isInRunningScene(const void* layer) {
    if (!layer) return false;
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return false;
    for (eng::Node* child : scene->getChildren())
        if (static_cast<const void*>(child) == layer) return true;
    return false;
}

// 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; a month outside 1 to 12 counts as 31 days.
    if (month < 1 || month > 12) return 31;
    if (month == 2 && isLeapYear(year)) return 29;
    return kDays[month - 1];
}

eng::LocalDate previousDay(const eng::LocalDate& d) {
    eng::LocalDate p = d;
    if (p.day > 1) {
        --p.day;
        return p;
    }
    if (p.month > 1) {
        --p.month;
    } else {
        p.month = 12;
        --p.year;
    }
    // Month and year must be settled first, since the length depends on both: 1 March 2024 gives
    // 29 February, and 1 January 2024 gives 31 December 2023.
    p.day = daysInMonth(p.year, p.month);
    return p;
}

// The first differing field decides, from year down to day, so 31 December 2023 comes before 1
// January 2024.
int compareDates(const eng::LocalDate& a, const eng::LocalDate& b) {
    if (a.year != b.year) return a.year < b.year ? -1 : 1;
    if (a.month != b.month) return a.month < b.month ? -1 : 1;
    if (a.day != b.day) return a.day < b.day ? -1 : 1;
    return 0;
}

} // namespace progression
