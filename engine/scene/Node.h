#pragma once
// The scene-graph node: transform, children, actions and schedules.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace eng {

class Action;
class Renderer;

// Per-node affine transform (design points): world = M * local.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& r) const; // this after r
    Affine inverse() const;
};

inline constexpr int kNodeTagInvalid = -1;
inline constexpr unsigned kRepeatForever = 0xfffffffeu;

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // ---- transform ----
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Anchor in normalised content coordinates (0..1); default (0.5, 0.5) for sprites,
    // (0, 0) for plain nodes, layers and scenes.
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; } // meaningful when X and Y agree
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise positive.
    void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }
    // Horizontal squash used by the card-turn action (1 = none); negative mirrors.
    void setTurnScaleX(float s) { turnScaleX_ = s; }
    float getTurnScaleX() const { return turnScaleX_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Colour and opacity apply to this node's own drawing (not cascaded).
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }

    // Local transform (parent space <- node space), and to/from world space.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Bounding box of the content rectangle in the parent's space.
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }
    // Bounding box of the content rectangle in world space (what collisions compare).
    Rect worldBox() const;

    // ---- hierarchy ----
    // Children are ordered by z, ties in arrival order.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    Node* getChildByTag(int tag) const;
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int z);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z);
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    void* getUserData() const { return userData_; }
    void setUserData(void* p) { userData_ = p; }

    // ---- life cycle ----
    // Called when the node (or an ancestor) joins / leaves the running scene.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops every action and schedule of this node and its children.
    virtual void cleanup();

    // ---- actions ----
    Action* runAction(Action* a);
    void stopAction(Action* a);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // ---- schedules (run in the order scheduled; keys name a callback per node) ----
    using Callback = std::function<void(float dt)>;
    // interval 0 = every frame. repeat = extra runs after the first (kRepeatForever = no end).
    void schedule(const std::string& key, Callback cb, float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0);
    void scheduleOnce(const std::string& key, Callback cb, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllSelectors();
    bool isScheduled(const std::string& key) const;
    // Shorthand for the per-frame `update(dt)` override.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float) {}

    // Pause / resume this node's actions and schedules (used when a scene leaves).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- drawing ----
    // Draws this node's own content with the given world transform; overridden by sprites etc.
    virtual void draw(Renderer& r, const Affine& world);
    // Walks the subtree: children with z < 0, self, then the rest.
    void visit(Renderer& r, const Affine& parentWorld);

    // Internal: called by the parent.
    void setParent(Node* p) { parent_ = p; }

protected:
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, turnScaleX_ = 1;
    bool visible_ = true;
    Color3B color_ = kWhite;
    uint8_t opacity_ = 255;
    int zOrder_ = 0;
    int tag_ = kNodeTagInvalid;
    unsigned long arrival_ = 0;
    void* userData_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<Node*> children_; // retained
    bool running_ = false;
};

} // namespace eng
