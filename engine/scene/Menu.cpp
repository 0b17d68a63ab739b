/*
 * Buttons that show one of up to three images, and a container that turns touches into button
 * presses. The container registers with the touch dispatcher while it is on a running scene. It
 * follows one finger at a time: a touch that begins on an item claims the finger, moves shift the
 * highlight, and the end of the touch runs the item's handler. The highlighted item is held by a
 * reference of the container's own, and each path that drops the highlight must release it.
 */
#include "engine/scene/Menu.h"

#include <cmath>

#include "engine/director/Director.h"

namespace eng {

// ---------------- MenuItem ----------------
void MenuItem::activate() {
    if (!enabled_ || !handler_) return;
    // The handler may remove this item, or replace its own handler: keep both alive.
    RefPtr<MenuItem> keep(this);
    Handler h = handler_;
    h(this);
}

Rect MenuItem::rect() const { return boundingBox(); }

// ---------------- MenuItemSprite ----------------
MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Handler handler) {
    MenuItemSprite* m = new MenuItemSprite();
    if (m->initWithNormalSprite(normal, selected, disabled, std::move(handler))) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Handler handler) {
    if (!normal) return false;
    setAnchorPoint({0.5f, 0.5f});
    handler_ = std::move(handler);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

namespace {
// Puts img into slot as a child of item. The image must leave its old parent first, because
// addChild ignores a node that has one; cleanup is false there so its actions and schedules
// survive the move. Anchor and position are zeroed so the image fills the item from its lower left
// corner. A null img just empties the slot.
void swapImage(Node* item, Node*& slot, Node* img, int z) {
    if (img == slot) return;
    if (img) {
        if (img->getParent()) img->removeFromParentAndCleanup(false);
        img->setAnchorPoint({0, 0});
        img->setPosition(0, 0);
        item->addChild(img, z);
    }
    if (slot) item->removeChild(slot, true);
    slot = img;
}
} // namespace

// Null is ignored here, while the other two setters take it to clear their slot. The item's size
// follows this image alone, and that size is also the area tested for touches.
void MenuItemSprite::setNormalImage(Node* n) {
    if (!n) return;
    swapImage(this, normal_, n, 0);
    setContentSize(n->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* n) {
    swapImage(this, selectedImg_, n, 0);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* n) {
    swapImage(this, disabled_, n, 0);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImagesVisibility();
}

void MenuItemSprite::setColor(const Color3B& c) {
    Node::setColor(c);
    for (Node* n : {normal_, selectedImg_, disabled_})
        if (n) n->setColor(c);
}

void MenuItemSprite::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    for (Node* n : {normal_, selectedImg_, disabled_})
        if (n) n->setOpacity(o);
}

// Exactly one image stays visible. Disabled wins over selected, and a state without its own image
// falls back to the normal one.
void MenuItemSprite::updateImagesVisibility() {
    Node* show = normal_;
    if (!enabled_) {
        if (disabled_) show = disabled_;
    } else if (selected_ && selectedImg_) {
        show = selectedImg_;
    }
    if (normal_) normal_->setVisible(show == normal_);
    if (selectedImg_) selectedImg_->setVisible(show == selectedImg_);
    if (disabled_) disabled_->setVisible(show == disabled_);
}

// ---------------- Menu ----------------
Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* m = new Menu();
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    // Items share z 0, so addChild keeps them in list order and later ones lie on top.
    int z = 0;
    for (MenuItem* it : items)
        if (it) m->addChild(it, z);
    m->autorelease();
    return m;
}

Menu::~Menu() {
    if (registered_) TouchDispatcher::instance().removeDelegate(this);
    if (selectedItem_) selectedItem_->release();
}

bool Menu::init() {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    setContentSize(Director::instance().getWinSize());
    return true;
}

void Menu::setHandlerPriority(int p) {
    priority_ = p;
    if (registered_) TouchDispatcher::instance().setPriority(this, p);
}

void Menu::setColor(const Color3B& c) {
    Node::setColor(c);
    for (Node* n : children_) n->setColor(c);
}

void Menu::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    for (Node* n : children_) n->setOpacity(o);
}

// Stacks items downwards, first child on top, placing centres, which suits the items' default
// middle anchor. Starting from -padding cancels the gap after the last item. Two items 40 high
// with padding 5 give height 85, y starts at 42.5, and the centres land at 22.5 and -22.5.
void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (Node* c : children_) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : children_) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* c : children_) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : children_) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

MenuItem* Menu::itemForTouch(const Vec2& world) const {
    // Children are sorted back to front, so walking from the end finds the topmost item first.
    for (std::size_t i = children_.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(children_[i]);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->getScaleX() == 0 || item->getScaleY() == 0) continue;
        Affine m = item->nodeToWorldTransform();
        if (std::fabs(m.a * m.d - m.b * m.c) < 1e-9f) continue; // squashed to nothing
        // The touch is taken into the item's own space, so the test holds for rotated and scaled
        // items too.
        Vec2 local = m.inverse().apply(world);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

namespace {
// A node's own flag says nothing about its ancestors, yet a hidden ancestor hides the whole
// branch.
bool visibleChain(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}
} // namespace

bool Menu::onTouchBegan(Touch* t) {
    // Returning false leaves the touch unclaimed; a second finger gets this answer while the first
    // is tracked.
    if (tracking_ || !enabled_ || !running_ || !visibleChain(this)) return false;
    MenuItem* item = itemForTouch(t->getLocation());
    if (!item) return false;
    item->retain();
    if (selectedItem_) selectedItem_->release();
    selectedItem_ = item;
    tracking_ = true;
    trackedId_ = t->id;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* t) {
    if (!tracking_ || t->id != trackedId_) return;
    MenuItem* cur = itemForTouch(t->getLocation());
    if (cur == selectedItem_) return;
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_->release();
    }
    // May become null when the finger slides off; tracking goes on, so sliding back highlights an
    // item again.
    selectedItem_ = cur;
    if (cur) {
        cur->retain();
        cur->selected();
    }
}

void Menu::onTouchEnded(Touch* t) {
    if (!tracking_ || t->id != trackedId_) return;
    // State is cleared before any callback runs. The handler may take the menu off the scene, and
    // onExit must then find no selected item to release a second time. The reference moves to the
    // local item and is released last.
    tracking_ = false;
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (!item) return;
    RefPtr<Menu> keep(this);
    item->unselected();
    // Activate only if the finger is still over the same item when it lifts.
    if (itemForTouch(t->getLocation()) == item) item->activate();
    item->release();
}

void Menu::onTouchCancelled(Touch* t) {
    if (!tracking_ || t->id != trackedId_) return;
    tracking_ = false;
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_->release();
        selectedItem_ = nullptr;
    }
}

void Menu::onEnter() {
    Node::onEnter();
    if (!registered_) {
        TouchDispatcher::instance().addTargetedDelegate(this, priority_, true);
        registered_ = true;
    }
}

void Menu::onExit() {
    if (registered_) {
        TouchDispatcher::instance().removeDelegate(this);
        registered_ = false;
    }
    // Leaving the scene in mid-touch drops the highlight, so the item does not come back looking
    // pressed.
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_->release();
        selectedItem_ = nullptr;
    }
    tracking_ = false;
    Node::onExit();
}

} // namespace eng
