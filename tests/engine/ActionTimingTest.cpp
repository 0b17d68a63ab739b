// Action timing counted in frames (dt = 1/60 s): when interval actions finish, when a
// sequence moves on, call-back order, composition and easing end points.
#include <cmath>

#include "EngaTestUtil.h"
#include "engine/assets/Animation.h"

using namespace eng;
using engtest::EngineTest;

namespace {

class ActionTiming : public EngineTest {
protected:
    // Runs frames until `done()` or `limit`; returns the frame in which it became true
    // (counted from the frame after the action was started), or -1.
    template <class F>
    int frameWhen(F done, int limit = 400) {
        int start = frame_;
        for (int i = 0; i < limit; ++i) {
            frames(1);
            if (done()) return frame_ - start;
        }
        return -1;
    }
};

struct DurationCase {
    float seconds;
    int frames; // the frame (after the start frame) in which the action is done
};

TEST_F(ActionTiming, IntervalActionEndsInTheFrameItsTimeIsReached) {
    // 0.3 s = 18 frames exactly; 0.125 s = 7.5 frames, so it needs 8; a zero-length move
    // is done in the first frame after it starts.
    const DurationCase cases[] = {{0.3f, 18}, {0.5f, 30}, {1.0f, 60}, {0.125f, 8}, {1.0f / 60, 1}, {0.0f, 1}, {10.0f, 600}};
    for (const auto& c : cases) {
        Node* n = addNode();
        n->setPosition(0, 0);
        n->runAction(MoveBy::create(c.seconds, {60, 0}));
        int when = frameWhen([&] { return n->numberOfRunningActions() == 0; }, 1000);
        EXPECT_EQ(when, c.frames) << c.seconds << " s";
        EXPECT_EQ(n->getPositionX(), 60.0f) << c.seconds << " s";
        n->removeFromParent();
    }
}

TEST_F(ActionTiming, FirstStepConsumesAFrameAndPositionsAreExact) {
    Node* n = addNode();
    n->runAction(MoveTo::create(0.3f, {180, 0}));
    EXPECT_EQ(n->getPositionX(), 0.0f); // nothing happens before the next frame
    frames(1);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3); // 1/18 of the way, not 0
    frames(16);
    EXPECT_NEAR(n->getPositionX(), 170.0f, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getPositionX(), 180.0f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ActionStartedDuringAFrameFirstStepsInTheNext) {
    Node* n = addNode();
    int startFrame = -1;
    // Started from a scheduled callback (during frame 1) and from an action call-back.
    n->scheduleOnce("go", [&](float) {
        startFrame = frame_ + 1; // frame_ counts frames already finished
        n->runAction(MoveBy::create(0.3f, {18, 0}));
    }, 0);
    frames(1);
    ASSERT_EQ(startFrame, 1);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    frames(17);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(1); // frame 19 = 1 + 18
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPositionX(), 18.0f);

    Node* m = addNode();
    m->runAction(CallFunc::create([&] { m->runAction(MoveBy::create(1.0f / 60, {5, 0})); }));
    frames(1);
    EXPECT_EQ(m->getPositionX(), 0.0f); // runAction from inside a step: next frame
    frames(1);
    EXPECT_EQ(m->getPositionX(), 5.0f);
}

TEST_F(ActionTiming, SequenceCarriesOnInTheRightFrameWithCallbacksInOrder) {
    Node* n = addNode();
    std::vector<std::pair<std::string, int>> log;
    auto mark = [&](const char* what) { return CallFunc::create([&log, what, this] { log.push_back({what, frame_ + 1}); }); };
    n->runAction(Sequence::create(MoveBy::create(0.3f, {30, 0}), mark("a"), MoveBy::create(0.2f, {0, 20}), mark("b"),
                                  mark("c"), DelayTime::create(0), mark("d"), CallFuncN::create([&](Node* t) {
                                      log.push_back({t == n ? "n" : "?", frame_ + 1});
                                  })));
    frames(18);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(std::string("a"), 18));
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
    frames(1);
    EXPECT_NEAR(n->getPositionY(), 20.0f / 12, 1e-3); // the second move starts stepping in frame 19
    frames(11);
    // 0.2 s more = 12 frames: "b", "c", the zero delay, "d" and the node call-back all in frame 30.
    std::vector<std::pair<std::string, int>> want = {{"a", 18}, {"b", 30}, {"c", 30}, {"d", 30}, {"n", 30}};
    EXPECT_EQ(log, want);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, LeftoverTimeCarriesIntoTheNextAction) {
    // 0.125 s is 7.5 frames: the first delay ends in frame 8 with half a frame to spare,
    // so the second ends at 0.25 s = frame 15 (not 16).
    Node* n = addNode();
    std::vector<int> at;
    auto mark = [&] { return CallFunc::create([&] { at.push_back(frame_ + 1); }); };
    n->runAction(Sequence::create(DelayTime::create(0.125f), mark(), DelayTime::create(0.125f), mark()));
    frames(20);
    EXPECT_EQ(at, (std::vector<int>{8, 15}));
}

TEST_F(ActionTiming, SpawnEndsWithItsLongestPart) {
    Node* n = addNode();
    n->runAction(Spawn::create(MoveBy::create(0.3f, {30, 0}), FadeTo::create(0.5f, 0), RotateBy::create(0.1f, 90)));
    frames(6);
    EXPECT_EQ(n->getRotation(), 90.0f);
    frames(12);
    EXPECT_EQ(n->getPositionX(), 30.0f);
    EXPECT_GT(n->getOpacity(), 0);
    frames(11);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, RepeatForeverKeepsAnExactPeriod) {
    // A blink of 0.5 s down and 0.5 s up: lowest in frames 30, 90, 150 ..., highest in 60, 120 ...
    Node* n = addNode();
    n->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 120), FadeTo::create(0.5f, 255))));
    std::vector<int> lows, highs;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        if (n->getOpacity() == 120) lows.push_back(frame_);
        if (n->getOpacity() == 255) highs.push_back(frame_);
    }
    ASSERT_EQ(lows.size(), 10u);
    for (std::size_t k = 0; k < lows.size(); ++k) EXPECT_EQ(lows[k], 30 + 60 * static_cast<int>(k));
    ASSERT_EQ(highs.size(), 10u);
    for (std::size_t k = 0; k < highs.size(); ++k) EXPECT_EQ(highs[k], 60 + 60 * static_cast<int>(k));
    EXPECT_EQ(n->numberOfRunningActions(), 1u);

    // An odd period (0.33 s = 19.8 frames) keeps its average: 10 loops in 198 frames.
    Node* m = addNode();
    int loops = 0;
    m->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.33f), CallFunc::create([&] { ++loops; }))));
    frames(198);
    EXPECT_EQ(loops, 10);
}

TEST_F(ActionTiming, RepeatRunsItsCountThenEnds) {
    Node* n = addNode();
    std::vector<int> at;
    n->runAction(Repeat::create(Sequence::create(MoveBy::create(0.25f, {10, 0}), CallFunc::create([&] { at.push_back(frame_ + 1); })), 3));
    frames(50);
    EXPECT_EQ(at, (std::vector<int>{15, 30, 45}));
    EXPECT_EQ(n->getPositionX(), 30.0f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, EaseOutEndPointsAndShape) {
    Node* n = addNode();
    n->runAction(EaseOut::create(MoveTo::create(1.0f, {100, 0}), 2.0f));
    frames(15); // t = 0.25 -> 0.25^(1/2) = 0.5
    EXPECT_NEAR(n->getPositionX(), 50.0f, 0.01);
    frames(44);
    EXPECT_LT(n->getPositionX(), 100.0f);
    frames(1);
    EXPECT_EQ(n->getPositionX(), 100.0f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // An eased sequence still reaches every end point and runs its call-back once.
    Node* m = addNode();
    int calls = 0;
    m->runAction(EaseOut::create(Sequence::create(MoveBy::create(0.5f, {10, 0}), CallFunc::create([&] { ++calls; }),
                                                  MoveBy::create(0.5f, {0, 10})), 3.0f));
    Node* r = addNode();
    r->runAction(EaseOut::create(Repeat::create(MoveBy::create(0.25f, {10, 0}), 2), 2.0f));
    frames(30);
    EXPECT_EQ(r->getPositionX(), 20.0f);
    frames(30);
    EXPECT_EQ(m->getPosition(), Vec2(10, 10));
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, OneActionRunOnTwoNodesDrivesEachOnce) {
    Node* a = addNode();
    Node* b = addNode();
    Action* move = MoveBy::create(0.5f, {30, 0});
    a->runAction(move);
    Action* second = b->runAction(move); // a copy, with a log line
    EXPECT_NE(second, move);
    frames(30);
    EXPECT_EQ(a->getPositionX(), 30.0f);
    EXPECT_EQ(b->getPositionX(), 30.0f);
}

TEST_F(ActionTiming, PropertyActionsReachTheirTargets) {
    Node* n = addNode();
    n->setRotation(350);
    n->setScale(2);
    n->runAction(Spawn::create(RotateTo::create(0.5f, 10), ScaleTo::create(0.5f, 0.5f, 4.0f),
                               TintTo::create(0.5f, 10, 20, 30), FadeTo::create(0.5f, 7)));
    frames(15);
    EXPECT_NEAR(n->getRotation(), 360.0f, 0.01); // the short way: 350 -> 370
    frames(15);
    EXPECT_NEAR(std::fmod(n->getRotation(), 360.0f), 10.0f, 0.01);
    EXPECT_EQ(n->getScaleX(), 0.5f);
    EXPECT_EQ(n->getScaleY(), 4.0f);
    EXPECT_EQ(n->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(n->getOpacity(), 7);

    Node* b = addNode();
    b->runAction(BezierBy::create(0.5f, BezierConfig{{100, 0}, {0, 50}, {100, 50}}));
    frames(15);
    EXPECT_NEAR(b->getPositionX(), 50.0f, 0.01);
    EXPECT_NEAR(b->getPositionY(), 37.5f, 0.01);
    frames(15);
    EXPECT_EQ(b->getPosition(), Vec2(100, 0));
}

TEST_F(ActionTiming, OrbitCameraTurnsLikeACard) {
    Node* n = addNode();
    n->runAction(OrbitCamera::create(0.5f, 0.5f, 0, 0, -115, 0, 0));
    frames(30);
    EXPECT_NEAR(n->getTurnScaleX(), std::cos(degreesToRadians(-115)), 1e-5); // mirrored past 90
    EXPECT_LT(n->getTurnScaleX(), 0);
    n->runAction(OrbitCamera::create(0.3f, 0.3f, 0, -115, -65, 0, 0));
    frames(18);
    EXPECT_NEAR(n->getTurnScaleX(), -1.0f, 1e-5); // -180 degrees: full width, mirrored
}

TEST_F(ActionTiming, InstantActionsAndRemoveSelf) {
    Node* n = addNode();
    n->setVisible(false);
    n->runAction(Sequence::create(Show::create(), Place::create({7, 8})));
    frames(1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(7, 8));
    n->runAction(Hide::create());
    frames(1);
    EXPECT_FALSE(n->isVisible());

    // RemoveSelf with clean-up: the node leaves and whatever follows never runs.
    bool after = false;
    n->retain();
    n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    frames(6);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    frames(2);
    EXPECT_FALSE(after);
    EXPECT_EQ(n->referenceCount(), 1);
    n->release();
}

TEST_F(ActionTiming, StoppingMidStepIsSafe) {
    // An action that stops every action of its node, one that stops only itself, and
    // one that frees its node: the rest of the frame goes on.
    Node* a = addNode();
    bool afterStop = false;
    a->runAction(MoveBy::create(1, {100, 0}));
    a->runAction(Sequence::create(DelayTime::create(0.05f), CallFuncN::create([](Node* t) { t->stopAllActions(); }),
                                  CallFunc::create([&] { afterStop = true; })));
    Node* b = addNode();
    int runs = 0;
    Action* self = nullptr;
    self = b->runAction(RepeatForever::create(CallFunc::create([&] {
        ++runs;
        b->stopAction(self);
    })));
    Node* c = addNode();
    c->runAction(CallFuncN::create([](Node* t) { t->removeFromParent(); }));
    c->runAction(MoveBy::create(1, {1, 1}));
    long before = Ref::liveObjects();
    frames(5);
    EXPECT_FALSE(afterStop);
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
    EXPECT_LT(a->getPositionX(), 10.0f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(b->numberOfRunningActions(), 0u);
    EXPECT_EQ(scene_->getChildrenCount(), 2u);
    EXPECT_LT(Ref::liveObjects(), before); // c and its actions are gone
}

TEST_F(ActionTiming, AnActionThatClearsTheManagerEndsTheFrameSafely) {
    // The clearing action sits between actions of its own node and before other nodes'
    // actions; a node held only by its actions goes when they are released.
    Node* a = addNode();
    Node* loose = Node::create(); // outside the scene: kept alive by its action alone
    loose->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
    a->runAction(MoveBy::create(1, {60, 0}));
    int cleared = 0;
    a->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
        ++cleared;
        ActionManager::instance().removeAll();
    })));
    a->runAction(MoveBy::create(1, {0, 60}));
    Node* b = addNode();
    b->runAction(MoveBy::create(1, {60, 0}));
    long before = Ref::liveObjects();
    frames(10);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(ActionManager::instance().totalActions(), 0u);
    EXPECT_LT(a->getPositionX(), 10.0f);
    EXPECT_LT(a->getPositionY(), 10.0f) << "the actions after the clearing one stopped in its frame";
    EXPECT_LT(b->getPositionX(), 10.0f);
    EXPECT_LT(Ref::liveObjects(), before - 3) << "the actions and the loose node are released";
    // The manager goes on: a new action runs to its end.
    b->runAction(MoveBy::create(0.1f, {5, 0}));
    const float x = b->getPositionX();
    frames(10);
    EXPECT_FLOAT_EQ(b->getPositionX(), x + 5);
}

TEST_F(ActionTiming, ActionsOfANodeOutsideTheSceneWaitUntilItEnters) {
    Node* n = Node::create();
    n->runAction(MoveBy::create(0.3f, {18, 0}));
    int fired = 0;
    n->schedule("tick", [&](float) { ++fired; });
    frames(10);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    EXPECT_EQ(fired, 0);
    scene_->addChild(n); // between frames 10 and 11
    frames(1);
    EXPECT_EQ(n->getPositionX(), 1.0f);
    EXPECT_EQ(fired, 1);
    // Leaving the scene (no clean-up) pauses; coming back resumes where it was.
    n->retain();
    n->removeFromParentAndCleanup(false);
    frames(5);
    EXPECT_EQ(n->getPositionX(), 1.0f);
    EXPECT_EQ(fired, 1);
    scene_->addChild(n);
    n->release();
    frames(17);
    EXPECT_EQ(n->getPositionX(), 18.0f);
    EXPECT_EQ(fired, 18);
}

TEST_F(ActionTiming, AnimateShowsEachFrameForItsDelayAndRestores) {
    Texture2D* tex = engtest::solidTexture(40, 10, {255, 255, 255, 255});
    std::vector<SpriteFrame*> fr;
    for (int i = 0; i < 4; ++i) fr.push_back(SpriteFrame::create(tex, Rect(10.0f * i, 0, 10, 10)));
    Animation* anim = Animation::createWithSpriteFrames(fr, 0.1f);
    RefPtr<Animation> keep(anim); // the frames outlive the action for the checks below
    anim->setRestoreOriginalFrame(true);
    Sprite* s = Sprite::createWithTexture(tex, Rect(0, 0, 5, 5));
    scene_->addChild(s);
    s->runAction(Animate::create(anim));
    std::vector<int> shown;
    for (int i = 0; i < 24; ++i) {
        frames(1);
        int idx = -1;
        for (int k = 0; k < 4; ++k)
            if (s->isFrameDisplayed(fr[static_cast<std::size_t>(k)])) idx = k;
        shown.push_back(idx);
    }
    // Frame k shows once k * 0.1 s have passed (frame 6, 12, 18); the first step already
    // shows frame 0, and the action's last frame (24) restores the original picture.
    std::vector<int> want(5, 0);
    for (int k = 1; k < 4; ++k) want.insert(want.end(), 6, k);
    want.push_back(-1);
    EXPECT_EQ(shown, want);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 5, 5));
}

// The pooled one-object actions must run exactly like the sequences they stand for: the
// call in the same frame, the same frame shown every frame, original frame restored.
TEST_F(ActionTiming, PooledActionsStepLikeTheSequencesTheyReplace) {
    Texture2D* tex = engtest::solidTexture(40, 10, {255, 255, 255, 255});
    std::vector<SpriteFrame*> fr;
    std::vector<RefPtr<SpriteFrame>> keepFrames; // every case's animation uses them
    for (int i = 0; i < 4; ++i) {
        fr.push_back(SpriteFrame::create(tex, Rect(10.0f * i, 0, 10, 10)));
        keepFrames.emplace_back(fr.back());
    }
    struct Case {
        float seconds;   // delay, or frame delay of the animation
        bool animate;
        bool restore;
    };
    const Case cases[] = {{0, false, false},    {0.002f, false, false}, {1.0f / 60, false, false},
                          {0.3f, false, false}, {2, false, false},      {0.025f, true, false},
                          {0.1f, true, true},   {0.05f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << (c.animate ? " animate" : " delay"));
        auto shown = [&](Sprite* s) {
            for (std::size_t k = 0; k < fr.size(); ++k)
                if (s->isFrameDisplayed(fr[k])) return static_cast<int>(k);
            return -1;
        };
        Animation* anim = Animation::createWithSpriteFrames(fr, c.seconds);
        RefPtr<Animation> keep(anim);
        anim->setRestoreOriginalFrame(c.restore);
        Sprite* a = Sprite::createWithTexture(tex, Rect(0, 0, 5, 5));
        Sprite* b = Sprite::createWithTexture(tex, Rect(0, 0, 5, 5));
        scene_->addChild(a);
        scene_->addChild(b);
        int calledA = -1, calledB = -1;
        auto onA = [&](Node* n) { EXPECT_EQ(n, a); calledA = frame_ + 1; };
        auto onB = [&](Node* n) { EXPECT_EQ(n, b); calledB = frame_ + 1; };
        if (c.animate) {
            a->runAction(Sequence::create(Animate::create(anim), CallFuncN::create(onA)));
            b->runAction(AnimateThenCall::create(anim, onB));
        } else {
            a->runAction(Sequence::create(DelayTime::create(c.seconds), CallFuncN::create(onA)));
            b->runAction(DelayedCall::create(c.seconds, onB));
        }
        for (int i = 0; i < 200 && calledA < 0; ++i) {
            frames(1);
            EXPECT_EQ(shown(a), shown(b)) << "frame " << frame_;
            EXPECT_EQ(calledA, calledB) << "frame " << frame_;
            EXPECT_EQ(a->numberOfRunningActions(), b->numberOfRunningActions());
        }
        EXPECT_GT(calledA, 0);
        EXPECT_EQ(calledA, calledB);
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(ActionTiming, PooledActionsReuseTheirStorage) {
    Node* n = addNode();
    // Started, run to the end and freed: the next one of the same kind takes its place.
    n->runAction(DelayedCall::create(0, [](Node*) {}));
    const void* first = nullptr;
    {
        DelayedCall* probe = DelayedCall::create(1, [](Node*) {});
        first = probe;
        frames(1); // the pool drains the unused probe; the running one ends
    }
    frames(1);
    DelayedCall* next = DelayedCall::create(1, [](Node*) {});
    EXPECT_EQ(static_cast<const void*>(next), first);
}

} // namespace
