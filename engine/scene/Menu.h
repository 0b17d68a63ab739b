#pragma once
// Touchable buttons. A Menu is a touch target at priority -128 that swallows what it
// claims; it activates the item under the finger when the touch ends on it.
#include <functional>
#include <vector>

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"

namespace eng {

class MenuItem : public Node {
public:
    using Handler = std::function<void(Ref* sender)>;
    MenuItem() { anchor_ = {0.5f, 0.5f}; }
    // Null handler: the item can still be touched (and swallows) but does nothing.
    void setCallback(Handler h) { handler_ = std::move(h); }
    virtual void activate();   // runs the handler if enabled
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // The item's rectangle in its parent's space.
    Rect rect() const;
protected:
    Handler handler_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemSprite : public MenuItem {
public:
    // Any image may be null except `normal`. The images become children of the item.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  Handler handler = nullptr);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Handler handler);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImg_; }
    Node* getDisabledImage() const { return disabled_; }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    // Colour and opacity pass on to the images (so fading a button fades what is seen).
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;
private:
    void updateImagesVisibility();
    Node* normal_ = nullptr;
    Node* selectedImg_ = nullptr;
    Node* disabled_ = nullptr;
};

class Menu : public Node, public TouchDelegate {
public:
    static constexpr int kDefaultPriority = -128;
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    template <class... Items>
    static Menu* create(Items*... items) { return createWithItems({items...}); }
    ~Menu() override;
    bool init() override; // full design size, position (0,0), anchor (0,0)
    void addItem(MenuItem* item, int z = 0, int tag = kNodeTagInvalid) { addChild(item, z, tag); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setHandlerPriority(int p);
    int handlerPriority() const { return priority_; }
    // Colour and opacity pass on to the items.
    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;
    // Items aligned in a row / column centred on the menu's origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    bool onTouchBegan(Touch* t) override;
    void onTouchMoved(Touch* t) override;
    void onTouchEnded(Touch* t) override;
    void onTouchCancelled(Touch* t) override;
    void onEnter() override;
    void onExit() override;

    // The topmost enabled, visible item of non-zero scale under a world point.
    MenuItem* itemForTouch(const Vec2& world) const;
private:
    bool enabled_ = true;
    bool registered_ = false;
    int priority_ = kDefaultPriority;
    MenuItem* selectedItem_ = nullptr; // retained while selected
    bool tracking_ = false;
    int trackedId_ = 0;
};

} // namespace eng
