// The frame scheduler: order, intervals, delays, repeats and changes made while it runs.
#include "EngaTestUtil.h"

using namespace eng;
using engtest::EngineTest;

namespace {

using SchedulerTest = EngineTest;

// Callbacks of both nodes share one order, that of the schedule calls: b1, a1, b2, a2, b3. Frame 0
// logs 1234, as a1 takes b2 out before its turn. Frame 1 logs 124, as a2 has removed itself, and
// frame 2 logs 14, as b3 removed a1 after it had run in frame 1.
TEST_F(SchedulerTest, RunsInTheOrderScheduledAndCallbacksMayUnschedule) {
    Node* a = addNode();
    Node* b = addNode();
    std::string log;
    b->schedule("b1", [&](float) { log += "1"; });
    a->schedule("a1", [&](float) {
        log += "2";
        if (frame_ == 0) b->unschedule("b2"); // not yet run in this frame: it never runs
    });
    b->schedule("b2", [&](float) { log += "X"; });
    a->schedule("a2", [&](float) {
        log += "3";
        a->unschedule("a2"); // itself, after one run
    });
    b->schedule("b3", [&](float) {
        log += "4";
        if (frame_ == 1) a->unschedule("a1"); // already run in this frame
    });
    frames(1);
    log += "|";
    frames(1);
    log += "|";
    frames(1);
    EXPECT_EQ(log, "1234|124|14");
    EXPECT_FALSE(b->isScheduled("b2"));
    EXPECT_FALSE(a->isScheduled("a2"));
    EXPECT_TRUE(b->isScheduled("b3"));
}

TEST_F(SchedulerTest, SchedulingWhileRunningStartsNextFrame) {
    Node* n = addNode();
    std::vector<int> newRuns;
    n->schedule("spawner", [&](float) {
        // During callbacks frame_ still holds the zero-based number of the current frame, so
        // adding 1 gives the 1-based number compared below.
        if (frame_ == 0) n->schedule("late", [&](float) { newRuns.push_back(frame_ + 1); });
    });
    frames(3);
    EXPECT_EQ(newRuns, (std::vector<int>{2, 3}));

    // Unscheduling and scheduling the same key again from inside its own callback.
    int first = 0, second = 0;
    n->schedule("swap", [&](float) {
        ++first;
        n->unschedule("swap");
        n->schedule("swap", [&](float) { ++second; });
    });
    frames(3);
    EXPECT_EQ(first, 1);
    // Of the three frames, the first goes to the old callback and the other two to its
    // replacement.
    EXPECT_EQ(second, 2);
}

TEST_F(SchedulerTest, IntervalsDelaysAndRepeats) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> frames; // frames (1-based) in which it runs, within 130
        float dt;                // what the callback receives
    };
    // A repeat count of 2 means three runs, the first plus two more. At 60 frames a second, 0.125
    // s is 7.5 frames, so runs fall due at 7.5, 15, 22.5 and 30 and happen in frames 8, 15, 23 and
    // 30. Dropping the remainder after each run would give 8, 16, 24 and 32 instead. A dt of -1
    // skips the check of the callback's argument.
    const Case cases[] = {
        {"per frame x3", 0, 2, 0, {1, 2, 3}, 1.0f / 60},
        {"every 0.5 s", 0.5f, kRepeatForever, 0, {30, 60, 90, 120}, 0.5f},
        {"every 0.125 s keeps its period", 0.125f, 3, 0, {8, 15, 23, 30}, 0.125f},
        {"once after 1 s", 0, 0, 1.0f, {60}, 1.0f},
        {"after 0.5 s then every 0.25 s twice more", 0.25f, 2, 0.5f, {30, 45, 60}, -1},
        {"interval below a frame: every frame", 0.001f, 2, 0, {1, 2, 3}, 1.0f / 60},
    };
    for (const auto& c : cases) {
        Node* n = addNode();
        std::vector<int> at;
        std::vector<float> dts;
        // frame_ keeps counting across the cases, so each case measures from its own start.
        int start = frame_;
        n->schedule("k", [&](float dt) {
            at.push_back(frame_ + 1 - start);
            dts.push_back(dt);
        }, c.interval, c.repeat, c.delay);
        frames(130);
        EXPECT_EQ(at, c.frames) << c.name;
        if (c.dt > 0) {
            for (float d : dts) EXPECT_NEAR(d, c.dt, 1e-5) << c.name;
        }
        EXPECT_EQ(n->isScheduled("k"), c.repeat == kRepeatForever) << c.name;
        // The endless case is still scheduled here and its callback refers to this pass's vectors,
        // so the node must go before they do.
        n->removeFromParent();
    }

    // scheduleOnce
    Node* n = addNode();
    std::vector<int> once;
    n->scheduleOnce("o", [&](float) { once.push_back(frame_ + 1); }, 0.25f);
    // No frame has run since scheduling, so 0.25 s at 60 frames a second ends in frame s + 15.
    int s = frame_;
    frames(40);
    EXPECT_EQ(once, (std::vector<int>{s + 15}));
}

TEST_F(SchedulerTest, ReschedulingAKeyOnlyChangesItsInterval) {
    Node* n = addNode();
    int first = 0, second = 0;
    n->schedule("k", [&](float) { ++first; }, 0.5f);
    frames(10);
    n->schedule("k", [&](float) { ++second; }, 0); // same key: the old callback stays, now per frame
    frames(10);
    EXPECT_EQ(second, 0);
    // The first ten frames last about 0.17 s, too short for a 0.5 s run, so the runs come from the
    // second ten. One frame of slack is allowed for the change of interval.
    EXPECT_GE(first, 9);
    n->unscheduleAllSelectors();
    EXPECT_FALSE(n->isScheduled("k"));
}

TEST_F(SchedulerTest, CallbackMayFreeItsNode) {
    Node* n = addNode();
    Node* other = addNode();
    int otherRuns = 0;
    n->schedule("die", [n](float) { n->removeFromParent(); });
    n->schedule("never", [&](float) { ADD_FAILURE() << "ran after its node was cleaned up"; });
    other->schedule("k", [&](float) { ++otherRuns; });
    frames(3);
    EXPECT_EQ(otherRuns, 3);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
}

} // namespace
