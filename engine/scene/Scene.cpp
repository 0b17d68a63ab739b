/*
 * Builds the scene root, window-sized layers and solid-colour layers, and ties a layer's touch
 * registration to its time in the running scene. Each create runs init and returns an autoreleased
 * object, or deletes it and returns null. In Layer, touchEnabled_ holds what the caller asked for,
 * while registered_ tells whether the dispatcher has the layer; the setters, onEnter, onExit and
 * the destructor use the two to avoid adding or removing it twice.
 */
#include "engine/scene/Scene.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

// ---------------- Scene ----------------
Scene* Scene::create() {
    Scene* s = new Scene();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Scene::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().getWinSize());
    return true;
}

// ---------------- Layer ----------------
Layer* Layer::create() {
    Layer* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().getWinSize());
    return true;
}

Layer::~Layer() {
    if (registered_) TouchDispatcher::instance().removeDelegate(this);
}

void Layer::setTouchEnabled(bool on) {
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    // Off stage only the wish is recorded; onEnter does the registering later.
    if (!running_) return;
    if (on && !registered_) {
        TouchDispatcher::instance().addTargetedDelegate(this, touchPriority_, touchSwallows_);
        registered_ = true;
    } else if (!on && registered_) {
        TouchDispatcher::instance().removeDelegate(this);
        registered_ = false;
    }
}

void Layer::setTouchPriority(int p) {
    touchPriority_ = p;
    if (registered_) TouchDispatcher::instance().setPriority(this, p);
}

void Layer::onEnter() {
    if (touchEnabled_ && !registered_) {
        TouchDispatcher::instance().addTargetedDelegate(this, touchPriority_, touchSwallows_);
        registered_ = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    // touchEnabled_ stays as it was, so a layer that enters again gets its touches back.
    if (registered_) {
        TouchDispatcher::instance().removeDelegate(this);
        registered_ = false;
    }
    Node::onExit();
}

// ---------------- LayerColor ----------------
LayerColor* LayerColor::create(const Color4B& c) {
    Size s = Director::instance().getWinSize();
    return create(c, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
    LayerColor* l = new LayerColor();
    if (l->initWithColor(c, w, h)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LayerColor::initWithColor(const Color4B& c, float w, float h) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which sets the window size and would overwrite w and h.
    setContentSize({w, h});
    color_ = {c.r, c.g, c.b};
    // Alpha is kept as the node's opacity, so a later setOpacity replaces it.
    opacity_ = c.a;
    return true;
}

void LayerColor::draw(Renderer& r, const Affine& world) {
    if (opacity_ == 0) return;
    float w = contentSize_.width, h = contentSize_.height;
    Quad q;
    // Corners run around the rectangle from the local origin, the same order Sprite::draw uses.
    q.pos[0] = world.apply({0, 0});
    q.pos[1] = world.apply({w, 0});
    q.pos[2] = world.apply({w, h});
    q.pos[3] = world.apply({0, h});
    r.drawSolid(q, Color4B{color_.r, color_.g, color_.b, opacity_});
}

} // namespace eng
