// A seeded storm of tree changes, actions and schedules made from inside callbacks, as a
// battle does: nodes freed mid-step, actions stopping themselves, schedules removing
// others. Run under the sanitizers it catches use-after-free and leaks in the engine.
#include <cstdlib>

#include "EngaTestUtil.h"
#include "engine/core/Platform.h"

using namespace eng;
using engtest::EngineTest;

namespace {

class Churn : public EngineTest {
protected:
    std::vector<Node*> live() {
        std::vector<Node*> out;
        collect(scene_, out);
        return out;
    }
    static void collect(Node* n, std::vector<Node*>& out) {
        for (Node* c : n->getChildren()) {
            out.push_back(c);
            collect(c, out);
        }
    }
    Node* pick() {
        std::vector<Node*> all = live();
        return all.empty() ? scene_ : all[static_cast<std::size_t>(lrand48()) % all.size()];
    }
    // One random change; may be called from any callback.
    void mutate() {
        Node* n = pick();
        switch (lrand48() % 10) {
        case 0:
        case 1: {
            Node* c = Node::create();
            n->addChild(c, static_cast<int>(lrand48() % 5) - 2);
            break;
        }
        case 2:
            if (n != scene_) n->removeFromParentAndCleanup(lrand48() % 2);
            break;
        case 3:
            n->runAction(Sequence::create(MoveBy::create(0.05f * static_cast<float>(lrand48() % 10), {1, 1}),
                                          CallFunc::create([this] { mutate(); }),
                                          lrand48() % 2 ? static_cast<FiniteTimeAction*>(RemoveSelf::create())
                                                        : static_cast<FiniteTimeAction*>(DelayTime::create(0.1f))));
            break;
        case 4:
            n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([this](Node* t) {
                if (lrand48() % 4 == 0) t->stopAllActions();
                else mutate();
            }))));
            break;
        case 5:
            n->schedule("s" + std::to_string(lrand48() % 3), [this, n](float) {
                if (lrand48() % 3 == 0) n->unscheduleAllSelectors();
                else mutate();
            }, 0.05f * static_cast<float>(lrand48() % 3));
            break;
        case 6:
            n->stopAllActions();
            break;
        case 7:
            if (n != scene_ && n->getParent()) n->getParent()->reorderChild(n, static_cast<int>(lrand48() % 5));
            break;
        case 8:
            n->cleanup();
            break;
        default:
            if (n != scene_) n->removeAllChildren(lrand48() % 2);
            break;
        }
    }
};

TEST_F(Churn, SeededStormLeavesNothingBehind) {
    for (long seed : {1L, 2L, 3L, 4L, 5L, 6L}) {
        seedRandom(seed);
        for (int i = 0; i < 40; ++i) mutate();
        for (int f = 0; f < 600; ++f) {
            mutate();
            frames(1);
            if (live().size() > 400) scene_->removeAllChildren(true);
        }
        // Nodes taken out without clean-up keep their (paused) actions and schedules, as
        // they should; everything else goes with the clean-up, and reset() (TearDown)
        // frees the rest, checked by the live-object count.
        std::size_t orphanActions = ActionManager::instance().totalActions();
        scene_->removeAllChildren(true);
        scene_->cleanup();
        frames(1);
        EXPECT_LE(ActionManager::instance().totalActions(), orphanActions) << seed;
        EXPECT_TRUE(scene_->getChildren().empty());
        EXPECT_EQ(scene_->numberOfRunningActions(), 0u);
    }
}

} // namespace
