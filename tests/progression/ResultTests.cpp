// The result panel of a lost stage, opened by the battle over itself.
#include "ProgressionFixture.h"

#include "battle/GameLayer.h"
#include "progression/WinOrLoseLayer.h"
#include "screens/HelloWorld.h"

class ResultTest : public ProgressionTest {
protected:
    // A battle on screen with the given kill rate, then the game over that opens the panel.
    WinOrLoseLayer* loseWith(float rate) {
        show(GameLayer::scene());
        GameLayer* battle = runningLayer<GameLayer>();
        EXPECT_NE(battle, nullptr);
        if (!battle) return nullptr;
        battle->killRatio = rate;
        battle->PL_SW();
        EXPECT_EQ(jiemianID, screenid::result);
        EXPECT_TRUE(PopupLayer_boll);
        auto* panel = dynamic_cast<WinOrLoseLayer*>(running()->getChildByTag(1));
        EXPECT_NE(panel, nullptr);
        EXPECT_EQ(Singleton<Global>::instance()->p_WinOrLoseLayer, panel);
        EXPECT_EQ(CanvasIndex, 10);
        return panel;
    }
};

TEST_F(ResultTest, RateCountsUpOnePerFrameToTheTruncatedRate) {
    WinOrLoseLayer* p = loseWith(37.9f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rateTarget, 37);
    for (int f = 1; f <= 37; ++f) {
        frames(1);
        ASSERT_EQ(p->rateLabel->getString(), std::to_string(f));
        ASSERT_EQ(p->coinLabel->getString(), "0");
        ASSERT_EQ(p->bonusLabel->getString(), "0");
        // The percent glyph sits at the label's right end.
        ASSERT_EQ(p->unitGlyph->getPositionX(), p->rateLabel->getContentSize().width);
    }
    EXPECT_TRUE(p->isScheduled("addLabelAtlas"));
    frames(1); // frame 38 ends the count-up
    EXPECT_FALSE(p->isScheduled("addLabelAtlas"));
    frames(30);
    EXPECT_EQ(p->rateLabel->getString(), "37");
    EXPECT_EQ(p->coinLabel->getString(), "0");
}

TEST_F(ResultTest, ZeroRateShowsZeroWithTheUnitFromTheFirstFrame) {
    WinOrLoseLayer* p = loseWith(0.0f);
    ASSERT_NE(p, nullptr);
    frames(1);
    EXPECT_FALSE(p->isScheduled("addLabelAtlas"));
    EXPECT_EQ(p->rateLabel->getString(), "0");
    EXPECT_EQ(p->coinLabel->getString(), "0");
    EXPECT_EQ(p->bonusLabel->getString(), "0");
    EXPECT_EQ(p->unitGlyph->getPositionX(), 21.0f);
}

TEST_F(ResultTest, BackDuringTheCountUpLeavesAtOnceWithTheFrontEndMusic) {
    ASSERT_NE(loseWith(62.5f), nullptr);
    frames(10);
    clearAudio();
    press(HostKey::Back);
    EXPECT_FALSE(PopupLayer_boll);
    frames(1);
    EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::stageSelect);
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/sure2.mp3"), 1);
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayMusic, "sound/sea.mp3"), 1);
    EXPECT_TRUE(eng::AudioService::instance().isBackgroundMusicPlaying());
}

TEST_F(ResultTest, EveryWayOutLetsTheNextLossOpenTheResultAgain) {
    for (HostKey way : {HostKey::Enter, HostKey::Back}) {
        SCOPED_TRACE(hostKeyName(way));
        ASSERT_NE(loseWith(12.0f), nullptr);
        press(way);
        frames(1);
        ASSERT_NE(runningLayer<HelloWorld>(), nullptr);
        // The next battle is lost too: a fresh panel opens.
        WinOrLoseLayer* again = loseWith(3.0f);
        ASSERT_NE(again, nullptr);
        frames(5);
        EXPECT_EQ(again->rateLabel->getString(), "3");
        press(HostKey::Back);
        frames(1);
    }
    // The left and right arrows do nothing on the panel.
    ASSERT_NE(loseWith(5.0f), nullptr);
    press(HostKey::Left2);
    press(HostKey::Right2);
    frames(1);
    EXPECT_EQ(jiemianID, screenid::result);
    EXPECT_TRUE(PopupLayer_boll);
}

TEST_F(ResultTest, WritesNothingToTheStore) {
    put(skey::jinbi_num, 1234);
    put(skey::nowIndex, 2);
    ASSERT_NE(loseWith(40.0f), nullptr);
    frames(60);
    press(HostKey::Enter);
    frames(1);
    eng::SettingsStore& s = reopenedStore();
    EXPECT_EQ(s.getInteger(skey::jinbi_num), 1234);
    EXPECT_EQ(s.getInteger(skey::nowIndex), 2);
}

// The battle opens the panel from one of its own timers, in the middle of a frame, so
// the panel is drawn once before its count-up has run. Whatever is drawn must never be
// the build-time "28" with the unit glyph over its first digit (it read "%8").
TEST_F(ResultTest, PanelOpenedMidFrameNeverDrawsTheBuildTimeFigure) {
    show(GameLayer::scene());
    GameLayer* battle = runningLayer<GameLayer>();
    ASSERT_NE(battle, nullptr);
    battle->killRatio = 9.0f;
    battle->scheduleOnce("openResult", [battle](float) { battle->PL_SW(); }, 0.0f);
    WinOrLoseLayer* p = nullptr;
    for (int f = 0; f < 5 && !p; ++f) {
        frames(1);
        p = dynamic_cast<WinOrLoseLayer*>(running()->getChildByTag(1));
    }
    ASSERT_NE(p, nullptr);
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        if (p->rateLabel->isVisible()) {
            EXPECT_NE(p->rateLabel->getString(), "28");
            EXPECT_EQ(p->unitGlyph->getPositionX(), p->rateLabel->getContentSize().width);
        }
        frames(1);
    }
    EXPECT_TRUE(p->rateLabel->isVisible());
    EXPECT_EQ(p->rateLabel->getString(), "9");
}
