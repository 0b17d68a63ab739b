// The pause panel over a real battle: continue, give up, and a held arrow.
#include "battle/GameLayer.h"
#include "screens/HelloWorld.h"
#include "screens/StopLayer.h"
#include "tests/screens/ScreenFixture.h"

namespace {

// Opens the pause panel over a running battle and checks both ways out of it, by key and by touch.
// battle() seeds the profile, builds the scene and waits out the entry animation; pause() then
// sends Back and returns the panel, so it needs a battle that has the keys. Pausing stops the
// shared director, yet keys and touches still reach the panel. Continuing must give back the same
// battle, and giving up must lead to the stage select with the director running again.
class PauseTest : public ScreenFixture {
protected:
    GameLayer* battle() {
        // The profile values and FlyType are set before the scene is created, so that they are in
        // place when the battle is built.
        seed("nowIndex", 2);
        seed("selectIndex", 1);
        FlyType = 1;
        show(GameLayer::scene());
        GameLayer* g = front<GameLayer>();
        EXPECT_NE(g, nullptr);
        EXPECT_EQ(jiemianID, screenid::battle);
        frames(150); // the entry animation
        return g;
    }
    StopLayer* pause() {
        // Empties the record first, so that the single click counted below belongs to opening the
        // panel, even when a test pauses twice.
        clearSound();
        back();
        EXPECT_EQ(jiemianID, screenid::pause);
        EXPECT_TRUE(eng::Director::instance().isPaused());
        StopLayer* p = dynamic_cast<StopLayer*>(running()->getChildByTag(StopLayer::kTag));
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(reg().p_StopLayer, p);
        EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
        frames(1);
        return p;
    }
    // The highlight is read from the opacity of an entry's normal image: 255 for the selected one
    // and 50 for the other.
    static uint8_t look(eng::MenuItemSprite* item) { return item->getNormalImage()->getOpacity(); }
};

TEST_F(PauseTest, BackEnterContinuesTheBattle) {
    GameLayer* g = battle();
    pause();
    clearSound();
    enter(); // the selection starts on continue
    EXPECT_EQ(jiemianID, screenid::battle);
    EXPECT_FALSE(eng::Director::instance().isPaused());
    EXPECT_FALSE(STOP);
    EXPECT_EQ(running()->getChildByTag(StopLayer::kTag), nullptr);
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    EXPECT_TRUE(g->btnBomb->isEnabled());
    EXPECT_TRUE(g->btnXuLi->isEnabled());
    EXPECT_TRUE(g->btnArmour->isEnabled());
    frames(2);
    // The pointer is compared, not just the type: continuing must resume the same battle object,
    // not build a new one.
    EXPECT_EQ(front<GameLayer>(), g);
    // Back pauses again.
    pause();
    back(); // Back on the panel continues at once
    EXPECT_EQ(jiemianID, screenid::battle);
    EXPECT_FALSE(eng::Director::instance().isPaused());
}

TEST_F(PauseTest, BackDownEnterGivesUpToTheStageSelectWithTheMenuMusic) {
    battle();
    StopLayer* p = pause();
    down();
    EXPECT_EQ(p->selectIndex, StopLayer::kGiveUp);
    clearSound();
    enter();
    // The director is shared by every scene, so a pause left on here would carry over into the
    // stage select.
    EXPECT_FALSE(eng::Director::instance().isPaused());
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    const auto mus = music();
    ASSERT_EQ(mus.size(), 2u);
    EXPECT_EQ(mus[0], "stop");
    EXPECT_TRUE(ends(mus[1], "sound/sea.mp3:loop"));
    frames(1);
    EXPECT_NE(front<HelloWorld>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::stageSelect);
    EXPECT_EQ(onDisk("selectIndex"), 1); // give up writes nothing
}

TEST_F(PauseTest, UpAndDownSwitchTheHighlightWhichStartsOnContinue) {
    battle();
    StopLayer* p = pause();
    EXPECT_EQ(look(p->continueItem), 255);
    EXPECT_EQ(look(p->giveUpItem), 50);
    down();
    EXPECT_EQ(look(p->continueItem), 50);
    EXPECT_EQ(p->continueItem->getScale(), 0.98f);
    EXPECT_EQ(look(p->giveUpItem), 255);
    EXPECT_EQ(p->giveUpItem->getScale(), 1.0f);
    // The two choices form a ring: down from give up returns to continue, and up from continue
    // goes to give up.
    down();
    EXPECT_EQ(p->selectIndex, StopLayer::kContinue);
    EXPECT_EQ(look(p->continueItem), 255);
    up();
    EXPECT_EQ(p->selectIndex, StopLayer::kGiveUp);
}

TEST_F(PauseTest, AnArrowReleasedDuringThePauseLeavesThePlaneStill) {
    GameLayer* g = battle();
    ASSERT_NE(g->plane, nullptr);
    // Only the press is sent, so the arrow counts as held when the panel opens.
    key(HostKey::Left1);
    frames(3);
    const float moving = g->plane->getPositionX();
    pause();
    key(HostKey::Left2); // not routed while the panel is up
    frames(5);
    EXPECT_EQ(g->plane->getPositionX(), moving); // the engine is paused
    back();              // continue
    frames(30);
    // The battle never received the release, so the plane would drift on if the held arrow
    // survived the pause. Thirty frames without movement show that it was dropped.
    EXPECT_EQ(g->plane->getPositionX(), moving);
    // A new press moves it again.
    key(HostKey::Left1);
    frames(2);
    // Left lowers x, so a smaller value proves that a fresh press is accepted after the pause.
    EXPECT_LT(g->plane->getPositionX(), moving);
    key(HostKey::Left2);
}

TEST_F(PauseTest, TouchingTheChoices) {
    battle();
    pause();
    tap(640, 412); // continue
    EXPECT_EQ(jiemianID, screenid::battle);
    // Lets a frame pass after the panel closes, before Back is sent to open a new one.
    frames(1);
    pause();
    tap(100, 100); // the blocker: nothing
    EXPECT_EQ(jiemianID, screenid::pause);
    tap(640, 282); // give up
    frames(1);
    EXPECT_NE(front<HelloWorld>(), nullptr);
}

} // namespace
