#pragma once
// Scene: the root of a running scene graph. Layer: a full-window node that can take
// targeted touches and remote-key hooks. LayerColor: a layer filled with one colour.
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override; // content size = design size
};

class Layer : public Node, public TouchDelegate {
public:
    static Layer* create();
    bool init() override; // content size = design size, anchor (0, 0)
    ~Layer() override;

    // Targeted touches: while enabled and running, the layer receives touches at
    // `touchPriority()` (lower first), swallowing those it claims if `touchSwallows()`.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchPriority(int p);
    int touchPriority() const { return touchPriority_; }
    void setTouchSwallows(bool s) { touchSwallows_ = s; }
    bool touchSwallows() const { return touchSwallows_; }

    // Default touch handlers: claim nothing.
    bool onTouchBegan(Touch*) override { return false; }
    void onTouchMoved(Touch*) override {}
    void onTouchEnded(Touch*) override {}
    void onTouchCancelled(Touch*) override {}

    // Hooks for the platform's own back and menu keys (the desktop host does not use them).
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

    void onEnter() override;
    void onExit() override;

private:
    bool touchEnabled_ = false;
    bool registered_ = false;
    int touchPriority_ = 0;
    bool touchSwallows_ = true;
};

class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& c);
    static LayerColor* create(const Color4B& c, float w, float h);
    bool initWithColor(const Color4B& c, float w, float h);
    void draw(Renderer& r, const Affine& world) override;
};

} // namespace eng
