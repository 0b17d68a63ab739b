// The frame step: scene swap at the next frame with clean-up, pause, rendering.
#include <memory>

#include "EngaTestUtil.h"
#include "engine/render/Renderer.h"

using namespace eng;
using engtest::EngineTest;

namespace {

using DirectorTest = EngineTest;

// replaceScene only notes the next scene. The swap happens at the start of the following frame,
// before schedules and actions run, so a callback can ask for it without its own scene vanishing
// under it.
TEST_F(DirectorTest, ReplaceSceneSwapsAtTheNextFrameAndCleansTheOldTree) {
    Director& d = Director::instance();
    Node* old = addNode();
    Node* oldChild = addNode(old);
    int oldTicks = 0;
    oldChild->schedule("t", [&](float) { ++oldTicks; });
    // An endless action: it can only disappear through the clean-up that is checked below.
    oldChild->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    frames(1);
    ASSERT_EQ(oldTicks, 1);
    oldChild->retain(); // to look at it after its scene is gone

    Scene* next = Scene::create();
    Node* fresh = Node::create();
    next->addChild(fresh);
    std::vector<int> freshTicks;
    // During a step frame_ still holds the number of finished frames, so one is added to name the
    // frame being run.
    fresh->schedule("t", [&](float) { freshTicks.push_back(frame_ + 1); });
    fresh->runAction(MoveBy::create(0.5f, {30, 0}));
    d.replaceScene(next);
    EXPECT_EQ(d.getRunningScene(), scene_);
    EXPECT_EQ(d.pendingScene(), next);
    EXPECT_TRUE(scene_->isRunning());
    EXPECT_FALSE(next->isRunning());
    frames(1); // frame 2: swap, then the new scene's schedules and actions run
    EXPECT_EQ(d.getRunningScene(), next);
    EXPECT_EQ(d.pendingScene(), nullptr);
    EXPECT_EQ(oldTicks, 1);
    EXPECT_EQ(freshTicks, (std::vector<int>{2}));
    // 30 points in 0.5 s, or 30 frames, is one point per frame; the swap frame already counts as
    // the first, and 29 more reach 30.
    EXPECT_EQ(fresh->getPositionX(), 1.0f);
    EXPECT_FALSE(oldChild->isRunning());
    EXPECT_EQ(oldChild->numberOfRunningActions(), 0u);
    EXPECT_FALSE(oldChild->isScheduled("t"));
    EXPECT_EQ(oldChild->getParent(), nullptr); // the old scene was freed, letting its children go
    EXPECT_EQ(oldChild->referenceCount(), 1);
    oldChild->release();
    // The old scene has been freed, so the fixture's pointer must move to the one now running.
    scene_ = next;
    frames(29);
    EXPECT_EQ(fresh->getPositionX(), 30.0f);
}

TEST_F(DirectorTest, OnlyTheLastReplacementRuns) {
    Director& d = Director::instance();
    // Held by the test because the second call displaces this scene, and it is still looked at
    // afterwards.
    RefPtr<Scene> a(Scene::create());
    Scene* b = Scene::create();
    d.replaceScene(a.get());
    d.replaceScene(b);
    frames(1);
    EXPECT_EQ(d.getRunningScene(), b);
    EXPECT_FALSE(a->isRunning());
    // Replacing the running scene by itself changes nothing.
    Node* n = Node::create();
    b->addChild(n);
    n->runAction(MoveBy::create(1, {60, 0}));
    d.replaceScene(b);
    frames(1);
    EXPECT_EQ(d.getRunningScene(), b);
    EXPECT_TRUE(b->isRunning());
    // The action survives, so the running tree was not cleaned up.
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

TEST_F(DirectorTest, PauseStopsActionsAndSchedulesButNotTouchesOrRendering) {
    Director& d = Director::instance();
    Node* n = addNode();
    int ticks = 0;
    n->schedule("t", [&](float) { ++ticks; });
    n->runAction(MoveBy::create(1, {60, 0}));
    LayerColor* bg = LayerColor::create({0, 200, 0, 255});
    scene_->addChild(bg);
    struct Catcher : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override { ++began; return true; }
    };
    // Built by hand in the engine's usual way: new, init, then autorelease, after which the
    // scene's reference keeps it alive.
    auto* catcher = new Catcher();
    catcher->init();
    catcher->autorelease();
    catcher->setTouchEnabled(true);
    scene_->addChild(catcher);
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(128, 72));
    ASSERT_TRUE(r);
    d.setRenderer(r.get());
    frames(3);
    d.pause();
    EXPECT_TRUE(d.isPaused());
    // Changed after the pause, so a blue pixel later can only come from a frame drawn while
    // paused.
    bg->setColor({0, 0, 200});
    frames(10);
    // The ten paused frames add no ticks and no movement: both stay at the three frames run
    // before.
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(n->getPositionX(), 3.0f, 1e-4);
    TouchDispatcher::instance().dispatch(TouchPhase::Began, 1, {10, 10});
    TouchDispatcher::instance().dispatch(TouchPhase::Ended, 1, {10, 10});
    EXPECT_EQ(catcher->began, 1);
    Color4B px = r->pixel(64, 36);
    EXPECT_EQ(px.b, 200); // drawn while paused
    EXPECT_EQ(px.g, 0);
    d.resume();
    frames(1);
    EXPECT_EQ(ticks, 4);
    EXPECT_NEAR(n->getPositionX(), 4.0f, 1e-4);
    // Paused frames are counted too: 3 + 10 + 1.
    EXPECT_EQ(d.frameCount(), 14u);
    EXPECT_GT(d.lastFrameMicros(), 0.0);
    // The renderer belongs to this test, so the director must let go of it before it is destroyed.
    d.setRenderer(nullptr);
}

TEST_F(DirectorTest, EndAndAnimationFlags) {
    Director& d = Director::instance();
    EXPECT_FALSE(d.endRequested());
    d.end();
    EXPECT_TRUE(d.endRequested());
    d.stopAnimation();
    EXPECT_FALSE(d.isAnimating());
    d.startAnimation();
    EXPECT_TRUE(d.isAnimating());
    // Besides the end flag, reset drops the scene and empties the scheduler, the actions and the
    // touch handlers.
    d.reset();
    EXPECT_FALSE(d.endRequested());
    EXPECT_EQ(d.getRunningScene(), nullptr);
    EXPECT_EQ(Scheduler::instance().count(), 0u);
    EXPECT_EQ(ActionManager::instance().totalActions(), 0u);
    EXPECT_EQ(TouchDispatcher::instance().count(), 0u);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheFrameEnds) {
    long before = Ref::liveObjects();
    Node* n = Node::create();
    EXPECT_EQ(Ref::liveObjects(), before + 1);
    // This one reference is the pool's, which goes when the frame ends; the vector's then keeps
    // the node alive.
    EXPECT_EQ(n->referenceCount(), 1);
    RefVector<Node> keep;
    keep.pushBack(n);
    frames(1);
    EXPECT_EQ(Ref::liveObjects(), before + 1);
    // Dropping the last reference frees the node at once, without waiting for another frame.
    keep.clear();
    EXPECT_EQ(Ref::liveObjects(), before);
}

} // namespace
