// The VIP membership panel over the plane select.
#include "ProgressionFixture.h"

#include "battle/GameLayer.h"
#include "engine/input/TouchDispatcher.h"
#include "progression/LevelupLayer.h"
#include "progression/VIPLayer.h"
#include "screens/SelectScene.h"

namespace {
constexpr int kNoticeFrames = 90;
}

class VipTest : public ProgressionTest {
protected:
    // The plane select, then Enter, Enter: the button row's VIP button opens the panel.
    VIPLayer* open() {
        show(SelectScene::scene());
        press(HostKey::Enter);
        press(HostKey::Enter);
        auto* p = dynamic_cast<VIPLayer*>(running()->getChildByTag(666));
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(jiemianID, screenid::vip);
        EXPECT_EQ(CanvasIndex, 66);
        EXPECT_EQ(_vip_index, 1);
        EXPECT_EQ(Singleton<Global>::instance()->p_VIPLayer, p);
        frames(1);
        return p;
    }
    static int childrenAbove(eng::Node* n, int z) {
        int c = 0;
        for (eng::Node* ch : n->getChildren())
            if (ch->getZOrder() >= z) ++c;
        return c;
    }
};

TEST_F(VipTest, ThirtyThousandIsNotEnoughAndThirtyThousandAndOneBuys) {
    put(skey::jinbi_num, 30000);
    VIPLayer* p = open();
    press(HostKey::Enter);
    EXPECT_EQ(childrenAbove(p, 276447231), 1); // the not-enough-coins toast
    EXPECT_EQ(get(skey::jinbi_num), 30000);
    EXPECT_EQ(get(skey::boolVIP), 0);
    EXPECT_FALSE(B_VIPtanchu);
    EXPECT_EQ(jiemianID, screenid::vip);
    frames(200);
    EXPECT_EQ(childrenAbove(p, 276447231), 0);
    EXPECT_EQ(running()->getChildByTag(666), p); // the panel stays open

    put(skey::jinbi_num, 30001);
    press(HostKey::Enter);
    EXPECT_EQ(get(skey::jinbi_num), 1);
    EXPECT_EQ(get(skey::boolVIP), 1);
    frames(1);
    // A fresh plane select shows the success notice and takes the flag.
    EXPECT_NE(runningLayer<SelectScene>(), nullptr);
    EXPECT_EQ(running()->getChildByTag(666), nullptr);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
    EXPECT_FALSE(B_VIPtanchu);
    eng::SettingsStore& s = reopenedStore();
    EXPECT_EQ(s.getInteger(skey::jinbi_num), 1);
    EXPECT_EQ(s.getInteger(skey::boolVIP), 1);
}

TEST_F(VipTest, AMemberSeesTheNoticeAndThePanelClosesByItself) {
    put(skey::boolVIP, 1);
    put(skey::jinbi_num, 50000);
    VIPLayer* p = open();
    press(HostKey::Enter);
    EXPECT_TRUE(p->noticeBusy);
    EXPECT_EQ(childrenAbove(p, 99999), 1);
    // A second Enter and a Back during the notice do nothing.
    press(HostKey::Enter);
    press(HostKey::Back);
    EXPECT_EQ(childrenAbove(p, 99999), 1);
    EXPECT_EQ(jiemianID, screenid::vip);
    EXPECT_EQ(running()->getChildByTag(666), p);
    frames(kNoticeFrames);
    EXPECT_EQ(running()->getChildByTag(666), nullptr);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
    EXPECT_EQ(CanvasIndex, 3);
    EXPECT_EQ(get(skey::jinbi_num), 50000);
}

TEST_F(VipTest, BackClosesAndThePlaneSelectAnswersAgain) {
    put(skey::jinbi_num, 10);
    open();
    // Touches do not reach the plane select under the panel.
    for (auto phase : {eng::TouchPhase::Began, eng::TouchPhase::Ended})
        eng::TouchDispatcher::instance().dispatch(phase, 0, {640, 313});
    EXPECT_EQ(FlyType, 1);
    EXPECT_EQ(jiemianID, screenid::vip);
    press(HostKey::Back);
    EXPECT_EQ(running()->getChildByTag(666), nullptr);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
    EXPECT_EQ(CanvasIndex, 3);
    frames(1);
    // Up brings the focus back to the planes; Right then selects the middle plane.
    press(HostKey::Up2);
    press(HostKey::Right2);
    EXPECT_EQ(FlyType, 3);
    EXPECT_EQ(get(skey::jinbi_num), 10);
    // Launching still leads through the upgrade screen into the battle.
    press(HostKey::Enter);  // focus to the button row (the VIP button)
    press(HostKey::Right2); // the launch button
    press(HostKey::Enter);
    frames(40);
    ASSERT_NE(runningLayer<LevelupLayer>(), nullptr);
    press(HostKey::Up2); // the next button
    press(HostKey::Enter);
    frames(1);
    EXPECT_NE(runningLayer<GameLayer>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::battle);
}

TEST_F(VipTest, TheCloseButtonClosesByTouch) {
    open();
    frames(1);
    for (auto phase : {eng::TouchPhase::Began, eng::TouchPhase::Ended})
        eng::TouchDispatcher::instance().dispatch(phase, 0, {896, 612});
    EXPECT_EQ(running()->getChildByTag(666), nullptr);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
    frames(1);
}
