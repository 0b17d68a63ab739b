/*
 * Keeps the scene tree: who owns whom, where each node sits, and when it runs. A parent retains
 * its children in a list sorted by z, and visit walks that list to draw, multiplying transforms on
 * the way down. Entering and leaving the running scene pass down the same tree and resume or pause
 * each node's work. Actions and schedules themselves live in the ActionManager and Scheduler
 * singletons, keyed by node, so a node must be taken out of both before it dies.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/StableMath.h"
#include "engine/sched/Scheduler.h"

namespace eng {

namespace {
// Shared by all nodes and raised on each insertion or reorder, so a larger arrival_ means a later
// placement.
unsigned long gArrival = 0;
}

// ---------------- Affine ----------------
Affine Affine::operator*(const Affine& r) const {
    // The right-hand transform acts first. A shift by 10 times a scale of 2 gives a = 2, tx = 10,
    // so x = 3 lands on 16.
    Affine m;
    m.a = a * r.a + c * r.b;
    m.b = b * r.a + d * r.b;
    m.c = a * r.c + c * r.d;
    m.d = b * r.c + d * r.d;
    m.tx = a * r.tx + c * r.ty + tx;
    m.ty = b * r.tx + d * r.ty + ty;
    return m;
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    // A node scaled to zero has no inverse. The all-zero result sends any point to (0, 0) instead
    // of dividing by zero.
    if (std::fabs(det) < 1e-12f) return Affine{0, 0, 0, 0, 0, 0};
    float inv = 1.0f / det;
    Affine m;
    m.a = d * inv;
    m.b = -b * inv;
    m.c = -c * inv;
    m.d = a * inv;
    // The translation is the inverted 2x2 part applied to (tx, ty) and negated.
    m.tx = (c * ty - d * tx) * inv;
    m.ty = (b * tx - a * ty) * inv;
    return m;
}

// ---------------- Node ----------------
Node* Node::create() {
    Node* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    // A node that failed init was never handed to autorelease, so it is deleted directly.
    delete n;
    return nullptr;
}

Node::Node() = default;

Node::~Node() {
    for (Node* c : children_) {
        // A child that someone else retains outlives this node, so its parent pointer is cleared
        // before the release. Children get no onExit or cleanup call here.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    Scheduler::instance().unscheduleAllForTarget(this);
    ActionManager::instance().removeAllActionsFromTarget(this);
}

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setContentSize(const Size& s) { contentSize_ = s; }

Affine Node::nodeToParentTransform() const {
    float sx = scaleX_ * turnScaleX_, sy = scaleY_;
    float cs = 1, sn = 0;
    // Unrotated nodes skip the trigonometry and keep exact factors of 1 and 0.
    if (rotation_ != 0) {
        float r = degreesToRadians(rotation_);
        cs = stable::cos(r);
        sn = stable::sin(r);
    }
    // Clockwise rotation in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
    Affine m;
    m.a = cs * sx;
    m.b = -sn * sx;
    m.c = sn * sy;
    m.d = cs * sy;
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    // Chosen so that the anchor lands on position_. Size 100 x 40, anchor (0.5, 0.5), scale 2 and
    // position (200, 100) give tx = 200 - 100 = 100 and ty = 100 - 40 = 60; local (50, 20) then
    // maps to (200, 100).
    m.tx = position_.x - (m.a * ax + m.c * ay);
    m.ty = position_.y - (m.b * ax + m.d * ay);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    // Each ancestor multiplies from the left, nearest first. Nothing is cached, so the cost grows
    // with depth on each call.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return nodeToWorldTransform().inverse().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }

namespace {
// Axis-aligned box of a w x h rectangle under `m`.
Rect boxUnder(const Affine& m, const Size& size) {
    const Vec2 p[4] = {m.apply({0, 0}), m.apply({size.width, 0}), m.apply({size.width, size.height}),
                       m.apply({0, size.height})};
    // An affine map keeps the extremes at the corners, so four points are enough, mirrored or
    // rotated. A 100 x 40 node turned by 90 degrees gives a box of about 40 x 100.
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}
} // namespace

Rect Node::boundingBox() const { return boxUnder(nodeToParentTransform(), contentSize_); }

Rect Node::worldBox() const { return boxUnder(nodeToWorldTransform(), contentSize_); }

// ---------------- hierarchy ----------------
void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kNodeTagInvalid); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kNodeTagInvalid); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        // What a missing picture leaves behind; the asset's own line has said so.
        ::eng::logf(::eng::LogLevel::Debug, "addChild: null child ignored");
        return;
    }
    // A child is not moved between parents: it has to be removed from the old one first.
    if (child->parent_) {
        ENG_WARN("addChild: node already has a parent; ignored");
        return;
    }
    if (child == this) {
        ENG_WARN("addChild: a node cannot be its own child");
        return;
    }
    // This is the parent's own reference, given back by removeChild or the destructor.
    child->retain();
    child->zOrder_ = z;
    child->tag_ = tag;
    child->arrival_ = ++gArrival;
    // Children stay sorted by z; a newcomer goes after every child of the same z.
    auto it = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const Node* n) { return zz < n->zOrder_; });
    children_.insert(it, child);
    child->parent_ = this;
    // Runs last, so that the child's onEnter already sees its parent and its place in the list.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // Untagged children carry this value, so searching for it would return an arbitrary one of
    // them. For a duplicated tag the first child in z order wins.
    if (tag == kNodeTagInvalid) return nullptr;
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Keep the child alive through its exit and clean-up, then drop the parent's reference.
    if (running_ && child->running_) child->onExit();
    // Without cleanup, the child's actions and schedules stay registered, paused by onExit, and
    // resume if it is added to a running parent again.
    if (cleanup) child->cleanup();
    // onExit / cleanup may have changed the list (a child removing siblings): find it again.
    it = std::find(children_.begin(), children_.end(), child);
    // If a callback already removed the child, that nested call released the parent's reference;
    // going on would release it twice.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* c = getChildByTag(tag);
    if (c) removeChild(c, cleanup);
    else ENG_LOG("removeChildByTag: no child with tag %d", tag);
}

// Takes children from the highest z down and tests the list afresh each time, so changes made by
// their callbacks are allowed for.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) removeChild(children_.back(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so this node may be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Only the position changes: the reference is kept and neither onEnter nor onExit runs. Even
    // with an unchanged z the child moves behind its equals.
    children_.erase(it);
    child->zOrder_ = z;
    child->arrival_ = ++gArrival;
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Node* n) { return zz < n->zOrder_; });
    children_.insert(pos, child);
}

void Node::setZOrder(int z) {
    if (parent_) parent_->reorderChild(this, z);
    else zOrder_ = z;
}

// ---------------- life cycle ----------------
void Node::onEnter() {
    // Set before the children are walked, so a child added from one of their onEnter calls is
    // entered at once by addChild; the check in the loop then skips it.
    running_ = true;
    // Goes by index because a callback may grow the vector, which would invalidate iterators.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i];
        if (!c->running_) c->onEnter();
    }
    resumeSchedulerAndActions();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children leave, so one added meanwhile is not entered.
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i];
        if (c->running_) c->onExit();
    }
}

void Node::cleanup() {
    // Stopping the actions drops the action manager's reference, which may be the last.
    RefPtr<Node> keep(this);
    stopAllActions();
    unscheduleAllSelectors();
    // The children stay attached; only their actions and schedules are dropped.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// ---------------- actions ----------------
Action* Node::runAction(Action* a) {
    if (!a) return nullptr;
    Node* other = a->getTarget();
    if (other && other != this) {
        // One action object cannot drive two nodes: the second gets its own copy.
        if (ActionManager::instance().isRunning(a, other)) {
            ENG_WARN("runAction: action already runs on another node; running a copy");
            a = a->clone();
        }
    }
    // On a node outside the running scene the action starts paused, and onEnter resumes it. Use
    // the returned pointer, which may be the clone and not the argument.
    ActionManager::instance().addAction(a, this, !running_);
    return a;
}

void Node::stopAction(Action* a) { ActionManager::instance().removeAction(a); }
void Node::stopActionByTag(int tag) { ActionManager::instance().removeActionByTag(tag, this); }
void Node::stopAllActions() { ActionManager::instance().removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) const {
    return ActionManager::instance().getActionByTag(tag, const_cast<Node*>(this));
}
unsigned Node::numberOfRunningActions() const {
    return ActionManager::instance().numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// ---------------- schedules ----------------
void Node::schedule(const std::string& key, Callback cb, float interval, unsigned repeat, float delay) {
    Scheduler::instance().schedule(this, key, std::move(cb), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(const std::string& key, Callback cb, float delay) {
    // Repeat 0 means no runs after the first, so the callback fires once after the delay.
    Scheduler::instance().schedule(this, key, std::move(cb), 0, 0, delay, !running_);
}

void Node::unschedule(const std::string& key) { Scheduler::instance().unschedule(this, key); }
void Node::unscheduleAllSelectors() { Scheduler::instance().unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const {
    return Scheduler::instance().isScheduled(const_cast<Node*>(this), key);
}

void Node::scheduleUpdate() {
    // The lambda holds a bare this, which is sound because the destructor unschedules the node.
    // The key is shared with unscheduleUpdate, so other callbacks need another name.
    schedule("update", [this](float dt) { update(dt); }, 0);
}
void Node::unscheduleUpdate() { unschedule("update"); }

void Node::pauseSchedulerAndActions() {
    Scheduler::instance().pauseTarget(this);
    ActionManager::instance().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Scheduler::instance().resumeTarget(this);
    ActionManager::instance().resumeTarget(this);
}

// ---------------- drawing ----------------
void Node::draw(Renderer&, const Affine&) {}

void Node::visit(Renderer& r, const Affine& parentWorld) {
    // Hides the whole subtree, since the children are reached only from here.
    if (!visible_) return;
    Affine world = parentWorld * nodeToParentTransform();
    std::size_t i = 0, n = children_.size();
    // The list is sorted by z, so one index splits it: with z of -2, -1, 0, 3 two children draw,
    // then this node, then the other two on top.
    for (; i < n && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(r, world);
    draw(r, world);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world);
}

} // namespace eng
