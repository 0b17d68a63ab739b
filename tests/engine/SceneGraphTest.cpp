// The node tree: transforms and conversions, bounding boxes, z order, tags, removal
// with and without clean-up, and enter / exit propagation.
#include <memory>

#include "EngaTestUtil.h"
#include "engine/render/Renderer.h"

using namespace eng;
using engtest::EngineTest;

namespace {

using SceneGraph = EngineTest;

void expectNear(Vec2 got, Vec2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST_F(SceneGraph, DefaultAnchors) {
    EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(Layer::create()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(Scene::create()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(Sprite::create()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(Layer::create()->getContentSize(), Size(1280, 720));
    EXPECT_EQ(Director::instance().getWinSize(), Size(1280, 720));
}

TEST_F(SceneGraph, NodeAndWorldConversion) {
    // Rotation is clockwise: a quarter turn sends local +x to world -y.
    struct Case {
        Vec2 parentPos;
        float parentScale, parentRot;
        Vec2 pos, anchor;
        Size size;
        float sx, sy, rot;
        Vec2 local, world;
    };
    // The node's own scale comes first, about its anchor, then its turn, then its position; the
    // parent follows in the same way. Third row: (10, 5) is the anchor itself, so it becomes 0,
    // plus (10, 10), doubled, plus (100, 50) = (120, 70). Fifth row: (1, 1) scaled is (3, 2),
    // moved (13, 2), and the parent's quarter turn gives (2, -13).
    const Case cases[] = {
        {{0, 0}, 1, 0, {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {1, 0}, {0, -1}},
        {{0, 0}, 1, 0, {0, 0}, {0, 0}, {10, 10}, 1, 1, -90, {1, 0}, {0, 1}},
        {{100, 50}, 2, 0, {10, 10}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, {10, 5}, {120, 70}},
        {{100, 50}, 2, 0, {10, 10}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, {0, 0}, {100, 60}},
        {{0, 0}, 1, 90, {10, 0}, {0, 0}, {4, 4}, 3, 2, 0, {1, 1}, {2, -13}},
        {{5, 5}, 1, 0, {0, 0}, {1, 1}, {10, 20}, 1, 1, 180, {10, 20}, {5, 5}},
    };
    for (const auto& c : cases) {
        Node* p = addNode();
        p->setPosition(c.parentPos);
        p->setScale(c.parentScale);
        p->setRotation(c.parentRot);
        Node* n = addNode(p);
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.pos);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        expectNear(n->convertToWorldSpace(c.local), c.world);
        expectNear(n->convertToNodeSpace(c.world), c.local);
        p->removeFromParent();
    }
}

TEST_F(SceneGraph, BoundingBoxIsTheTransformedContentInParentSpace) {
    Sprite* s = Sprite::create();
    s->setContentSize({20, 10});
    s->setPosition(100, 100);
    EXPECT_EQ(s->boundingBox(), Rect(90, 95, 20, 10));
    // The anchor stays at (100, 100) while the 20 x 10 content becomes 10 wide and 20 high, so the
    // box starts at (95, 90).
    s->setRotation(90);
    Rect r = s->boundingBox();
    EXPECT_NEAR(r.origin.x, 95, 1e-3);
    EXPECT_NEAR(r.origin.y, 90, 1e-3);
    EXPECT_NEAR(r.size.width, 10, 1e-3);
    EXPECT_NEAR(r.size.height, 20, 1e-3);
    s->setRotation(0);
    s->setScale(2, 0.5f);
    EXPECT_EQ(s->boundingBox(), Rect(80, 97.5f, 40, 5));
    // The card-turn squash works about the anchor, on top of the scale.
    s->setScale(1);
    s->setTurnScaleX(0.5f);
    EXPECT_EQ(s->boundingBox(), Rect(95, 95, 10, 10));
    // A negative factor mirrors the content, but the box keeps a positive width; only the point
    // conversion below shows the mirroring.
    s->setTurnScaleX(-1);
    EXPECT_EQ(s->boundingBox(), Rect(90, 95, 20, 10));
    expectNear(s->convertToWorldSpace({0, 0}), {110, 95}); // mirrored: the left edge is on the right
}

// Records the order in which nodes are drawn.
class Probe : public Node {
public:
    // The caller owns the log, and it must outlive the node, which keeps only the pointer. The
    // node itself belongs to the autorelease pool until a parent takes it.
    static Probe* make(std::vector<char>* log, char name) {
        auto* p = new Probe();
        p->log_ = log;
        p->name_ = name;
        p->autorelease();
        return p;
    }
    void draw(Renderer&, const Affine&) override { log_->push_back(name_); }
    std::vector<char>* log_ = nullptr;
    char name_ = '?';
};

TEST_F(SceneGraph, ZOrderTiesKeepArrivalOrderInChildrenAndDrawing) {
    std::vector<char> drawn;
    Probe* root = Probe::make(&drawn, 'R');
    scene_->addChild(root);
    const std::pair<char, int> adds[] = {{'a', 1}, {'b', 0}, {'c', 1}, {'d', 0}, {'e', -1}, {'f', -1}};
    // The z values are mixed on purpose: sorting gives e f (-1), b d (0), a c (1), and each pair
    // must stay in the order it was added.
    for (auto [name, z] : adds) root->addChild(Probe::make(&drawn, name), z);
    std::string order;
    for (Node* c : root->getChildren()) order += static_cast<Probe*>(c)->name_;
    EXPECT_EQ(order, "efbdac");

    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(64, 36));
    ASSERT_TRUE(r);
    // Visiting root directly, without the director, keeps the log to this subtree.
    root->visit(*r, Affine{});
    EXPECT_EQ(std::string(drawn.begin(), drawn.end()), "efRbdac"); // z < 0 below the parent

    // Reordering goes behind the others of its new z.
    root->reorderChild(root->getChildren()[2], 1); // 'b' -> z 1
    order.clear();
    for (Node* c : root->getChildren()) order += static_cast<Probe*>(c)->name_;
    EXPECT_EQ(order, "efdacb");
    // Setting the z on the child also re-sorts the parent's list at once: 'e' leaves index 0 and
    // goes behind the z 1 group.
    root->getChildren()[0]->setZOrder(5); // 'e'
    order.clear();
    for (Node* c : root->getChildren()) order += static_cast<Probe*>(c)->name_;
    EXPECT_EQ(order, "fdacbe");

    // Invisible subtrees are not drawn.
    drawn.clear();
    root->getChildren()[0]->setVisible(false);
    root->visit(*r, Affine{});
    // Index 0 was 'f', so it is missing here, and 'e' with z 5 is now drawn after the parent
    // instead of before it.
    EXPECT_EQ(std::string(drawn.begin(), drawn.end()), "Rdacbe");
}

TEST_F(SceneGraph, TagsAndRemoval) {
    Node* p = addNode();
    Node* a = Node::create();
    Node* b = Node::create();
    p->addChild(a, 0, 7);
    p->addChild(b, 0, 8);
    EXPECT_EQ(p->getChildByTag(7), a);
    EXPECT_EQ(p->getChildByTag(8), b);
    EXPECT_EQ(p->getChildByTag(9), nullptr);
    EXPECT_EQ(a->getParent(), p);
    EXPECT_EQ(a->referenceCount(), 2); // the pool's and the parent's
    p->removeChildByTag(7);
    EXPECT_EQ(p->getChildByTag(7), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    p->removeChildByTag(42); // unknown tag: a log line, nothing else
    b->removeFromParent();
    EXPECT_EQ(p->getChildrenCount(), 0u);
    // Taken while both nodes are detached but still held by the pool, so the count includes them
    // and the next frame has to lower it by 2.
    long before = Ref::liveObjects();
    frames(1); // the pool lets go: both are freed
    EXPECT_EQ(Ref::liveObjects(), before - 2);

    // A node already in a tree cannot be added twice.
    Node* c = addNode(p);
    Node* q = addNode();
    q->addChild(c);
    // The second addChild is refused and the first parent stays, so moving a node means removing
    // it first.
    EXPECT_EQ(c->getParent(), p);
}

TEST_F(SceneGraph, CleanupStopsActionsAndSchedulesOfTheSubtree) {
    for (bool cleanup : {true, false}) {
        Node* p = addNode();
        Node* child = addNode(p);
        Node* grand = addNode(child);
        int ticks = 0;
        for (Node* n : {child, grand}) {
            n->runAction(MoveBy::create(1, {60, 0}));
            n->schedule("t", [&](float) { ++ticks; });
        }
        frames(1);
        // One tick each from child and grand.
        EXPECT_EQ(ticks, 2);
        // Keeps child, and through it grand, alive while it has no parent; the frames below empty
        // the pool.
        child->retain();
        p->removeChild(child, cleanup);
        EXPECT_FALSE(child->isRunning());
        EXPECT_FALSE(grand->isRunning());
        frames(3);
        EXPECT_EQ(ticks, 2);
        // 60 units in 1 second is 1 unit per frame of 1/60 s, and the three frames outside the
        // scene add nothing, with or without clean-up.
        EXPECT_EQ(grand->getPositionX(), 1.0f);
        // Without clean-up the action and the schedule are paused, not dropped, so they are still
        // listed while the node is outside the scene.
        EXPECT_EQ(grand->numberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(grand->isScheduled("t"), !cleanup);
        // Back in the scene: only what was not cleaned up carries on.
        p->addChild(child);
        // p holds child again, so the extra reference can go; releasing before addChild could have
        // freed it.
        child->release();
        frames(1);
        // The kept schedules resume with one tick each, 2 + 2 = 4, and the move takes its second
        // step to x = 2.
        EXPECT_EQ(ticks, cleanup ? 2 : 4);
        EXPECT_EQ(grand->getPositionX(), cleanup ? 1.0f : 2.0f);
        // The callbacks refer to this round's ticks, so the subtree has to leave the running scene
        // before that variable ends.
        p->removeFromParent();
    }
}

TEST_F(SceneGraph, EnterAndExitPropagate) {
    struct Tracker : Node {
        int enters = 0, exits = 0;
        // The base version runs first on entering and last on leaving, so the node is running
        // whenever the tracker's own code runs.
        void onEnter() override { Node::onEnter(); ++enters; }
        void onExit() override { ++exits; Node::onExit(); }
    };
    auto* t = new Tracker();
    t->autorelease();
    Node* holder = Node::create();
    holder->addChild(t);
    // Being added to a holder outside the running scene does not count as entering; that happens
    // when the holder itself is added.
    EXPECT_EQ(t->enters, 0);
    scene_->addChild(holder);
    EXPECT_EQ(t->enters, 1);
    EXPECT_TRUE(t->isRunning());
    holder->removeFromParent();
    EXPECT_EQ(t->exits, 1);
    EXPECT_FALSE(t->isRunning());
}

TEST_F(SceneGraph, ScheduleUpdateCallsTheOverride) {
    struct Counter : Node {
        float total = 0;
        void update(float dt) override { total += dt; }
    };
    auto* c = new Counter();
    c->autorelease();
    scene_->addChild(c);
    c->scheduleUpdate();
    frames(60);
    // 60 frames of 1/60 s add up to 1 second; the tolerance covers the float sum.
    EXPECT_NEAR(c->total, 1.0f, 1e-4);
    c->unscheduleUpdate();
    frames(5);
    // The five frames after unscheduleUpdate must add nothing, although the node is still in the
    // scene.
    EXPECT_NEAR(c->total, 1.0f, 1e-4);
}

} // namespace
