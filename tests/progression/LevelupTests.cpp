// The upgrade screen and the stage select's copy of its recommendation display.
#include "ProgressionFixture.h"

#include "battle/GameLayer.h"
#include "engine/input/TouchDispatcher.h"
#include "progression/LevelupLayer.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"

namespace {

// Null slots are skipped as well as hidden sprites, so a bar with fewer pictures than n can still
// be passed.
int visibleCount(eng::Sprite* const* segs, int n) {
    int c = 0;
    for (int k = 0; k < n; ++k)
        if (segs[k] && segs[k]->isVisible()) ++c;
    return c;
}

// Toasts are the children above everything else on the screen.
int toasts(LevelupLayer* l) {
    int n = 0;
    for (eng::Node* c : l->getChildren())
        if (c->getZOrder() > 10000) ++n;
    return n;
}

} // namespace

class LevelupTest : public ProgressionTest {
protected:
    // Swaps in a new upgrade screen and runs one frame. Coins, levels and LEVEL must be set before
    // the call, because the screen picks them up as it is built. The checks are EXPECT because
    // gtest's ASSERT macros return without a value, which does not compile in a function returning
    // a pointer.
    LevelupLayer* open() {
        show(LevelupLayer::scene());
        LevelupLayer* l = runningLayer<LevelupLayer>();
        EXPECT_NE(l, nullptr);
        EXPECT_EQ(jiemianID, screenid::upgrade);
        EXPECT_EQ(Singleton<Global>::instance()->p_LevelupLayer, l);
        return l;
    }
    // Moves relative to the current row: it presses Down row - 1 times, so the target is right
    // only while row 1 is selected, as on a newly opened screen. selectRow(5) presses four times.
    void selectRow(int row) {
        for (int i = 1; i < row; ++i) press(HostKey::Down2);
    }
};

TEST_F(LevelupTest, FirstFirepowerLevelNeedsExactly1800Coins) {
    struct Case { int coins; int levelAfter; int coinsAfter; const char* label; int toasts; };
    // One coin short: 1799 buys nothing, the label stays at 1800 and a toast appears. With 1800
    // the level becomes 1, no coins remain and the label moves on to 2800. As the level starts at
    // 0 and one step is tried, levelAfter is also the expected number of lit segments and of
    // pick-up sounds.
    for (const Case c : {Case{1799, 0, 1799, "1800", 1}, Case{1800, 1, 0, "2800", 0}}) {
        SCOPED_TRACE(c.coins);
        put(skey::jinbi_num, c.coins);
        put(skey::HL_LV, 0);
        LevelupLayer* l = open();
        // Cleared after opening, so the counts below cover the key press alone.
        clearAudio();
        press(HostKey::Enter);
        frames(1);
        EXPECT_EQ(HL_LV, c.levelAfter);
        EXPECT_EQ(jinbi_num, c.coinsAfter);
        EXPECT_EQ(l->priceLabel[0]->getString(), c.label);
        EXPECT_EQ(toasts(l), c.toasts);
        EXPECT_EQ(visibleCount(l->litBar[0], 9), c.levelAfter);
        EXPECT_EQ(jinbiFont1->number(), c.coinsAfter);
        EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/pick_up.mp3"), c.levelAfter);
        // The click sounds whether the purchase succeeds or is refused.
        EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/sure2.mp3"), 1);
        // The toast removes itself after its 3.14 s.
        frames(200);
        EXPECT_EQ(toasts(l), 0);
        // This stops the game, so l must not be used from here on; the checks on the screen all
        // come earlier.
        eng::SettingsStore& s = reopenedStore();
        EXPECT_EQ(s.getInteger(skey::jinbi_num), c.coinsAfter);
        EXPECT_EQ(s.getInteger(skey::HL_LV), c.levelAfter);
        start();
        store().setInteger(skey::HL_LV, 0); // next case starts again from level 0
        store().flush();
    }
}

TEST_F(LevelupTest, TopLevelsDisableTheirButtonsAndKeepShowingTheNextPrice) {
    // The sum is 26800: firepower takes 9800 and leaves 17000, then the charged shot takes 3500
    // and 5500 and leaves 8000.
    put(skey::jinbi_num, 9800 + 5500 + 11500);
    put(skey::HL_LV, 8);
    put(skey::XL_LV, 0);
    LevelupLayer* l = open();
    EXPECT_TRUE(l->upButton[0]->isEnabled());
    press(HostKey::Enter); // firepower 8 -> 9
    EXPECT_EQ(HL_LV, 9);
    EXPECT_FALSE(l->upButton[0]->isEnabled());
    // The row is at its top level, yet the label still moves on to the following price.
    EXPECT_EQ(l->priceLabel[0]->getString(), "10800");
    EXPECT_EQ(visibleCount(l->litBar[0], 9), 9);

    selectRow(5);
    press(HostKey::Enter); // charged shot 0 -> 1 for 3500
    EXPECT_EQ(XL_LV, 1);
    EXPECT_EQ(l->priceLabel[4]->getString(), "5500");
    press(HostKey::Enter); // 1 -> 2 for 5500
    EXPECT_EQ(XL_LV, 2);
    EXPECT_EQ(jinbi_num, 11500 - 3500);
    // A further Enter on the top firepower row only clicks.
    for (int i = 0; i < 4; ++i) press(HostKey::Up2);
    // Four Ups from row 5 lead back to row 1. Level and coins must stay as they were, in memory
    // and in the store.
    press(HostKey::Enter);
    EXPECT_EQ(HL_LV, 9);
    EXPECT_EQ(jinbi_num, 8000);
    EXPECT_EQ(get(skey::jinbi_num), 8000);
    EXPECT_EQ(get(skey::XL_LV), 2);

    // The charged shot's last step reads entry 15 afterwards.
    skyfront::stopGame();
    // The new game runs on the same store file, but the old screen is gone, so l has to be fetched
    // again by open().
    start();
    put(skey::jinbi_num, 11500);
    put(skey::XL_LV, 4);
    l = open();
    EXPECT_EQ(l->priceLabel[4]->getString(), "11500");
    selectRow(5);
    press(HostKey::Enter);
    EXPECT_EQ(XL_LV, 5);
    EXPECT_EQ(l->priceLabel[4]->getString(), "13500");
    EXPECT_FALSE(l->upButton[4]->isEnabled());
    EXPECT_EQ(get(skey::jinbi_num), 0);
}

TEST_F(LevelupTest, RowsWrapAndTheArrowFollows) {
    LevelupLayer* l = open();
    // Five upgrade rows plus the next button make six, so Up from row 1 wraps to 6 and Down from 6
    // wraps to 1.
    EXPECT_EQ(l->selectRow, 1);
    press(HostKey::Up2);
    EXPECT_EQ(l->selectRow, 6);
    // The row number changes with the key itself; the arrow's position is read after a frame has
    // run.
    frames(1);
    EXPECT_EQ(l->arrow->getPosition(), eng::Vec2(685, 50));
    press(HostKey::Down2);
    EXPECT_EQ(l->selectRow, 1);
    frames(1);
    EXPECT_EQ(l->arrow->getPosition(), eng::Vec2(896, 512));
    // The focus mark is shown (a TV player has nothing else to go by).
    EXPECT_GT(l->arrow->getScale(), 0.0f);
    EXPECT_TRUE(l->arrow->isVisible());
    // Left and right only click.
    clearAudio();
    press(HostKey::Left2);
    press(HostKey::Right2);
    EXPECT_EQ(l->selectRow, 1);
    // Each press sends a key down and a key up, so two clicks for two presses means one sound per
    // press, not one per event.
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/sure2.mp3"), 2);
}

TEST_F(LevelupTest, RecommendationFollowsTheStageOfTheLastBattle) {
    struct Case { int stage; int rec[5]; };
    // Figures are in row order, firepower first out of nine segments, the others out of five.
    // Stages 1 and 9 recommend nothing, while stage 8 fills each bar.
    for (const Case c : {Case{9, {0, 0, 0, 0, 0}}, Case{8, {9, 5, 5, 5, 5}}, Case{1, {0, 0, 0, 0, 0}},
                         Case{4, {5, 2, 2, 1, 1}}}) {
        SCOPED_TRACE(c.stage);
        LEVEL = c.stage;
        LevelupLayer* l = open();
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(visibleCount(l->tuijianBar[r], r == 0 ? 9 : 5), c.rec[r]) << "row " << r + 1;
    }
}

TEST_F(LevelupTest, NextStartsTheBattleAndBackReturnsToThePlaneSelect) {
    put(skey::HL_LV, 3);
    open();
    press(HostKey::Up2); // row 6, the next button
    press(HostKey::Enter);
    frames(1);
    EXPECT_NE(runningLayer<GameLayer>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::battle);
    // Going into the battle must leave the stored firepower level in effect.
    EXPECT_EQ(HL_LV, 3);

    open();
    press(HostKey::Back);
    frames(1);
    EXPECT_NE(runningLayer<SelectScene>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
}

TEST_F(LevelupTest, AfterABattleOnStage3TheUpgradeScreenForStage5ShowsStage3) {
    // The two keys differ on purpose: the battle takes its stage from selectIndex, while the stage
    // select opens on nowIndex.
    put(skey::nowIndex, 5);
    put(skey::selectIndex, 3);
    show(GameLayer::scene()); // a battle on stage 3 sets LEVEL
    EXPECT_EQ(LEVEL, 3);
    show(HelloWorld::scene()); // opens on stage 5, the highest unlocked
    press(HostKey::Enter);     // stage 5 -> plane select
    frames(1);
    ASSERT_NE(runningLayer<SelectScene>(), nullptr);
    // The stored selection is now 5 but LEVEL is still 3 from the battle, which is why the bars
    // below are compared with stage 3's figures.
    EXPECT_EQ(get(skey::selectIndex), 5);
    press(HostKey::Enter); // focus to the button row
    press(HostKey::Right2); // the launch button
    press(HostKey::Enter);  // the plane flies off, then the upgrade screen
    frames(40);
    LevelupLayer* l = runningLayer<LevelupLayer>();
    ASSERT_NE(l, nullptr);
    const int stage3[5] = {4, 1, 1, 0, 0};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(visibleCount(l->tuijianBar[r], r == 0 ? 9 : 5), stage3[r]);
}

TEST_F(LevelupTest, StageSelectCopyLightsAtMostTheRecommendation) {
    struct Case { int firepower; int stage; int lit; int recommended; };
    // The lit count is the smaller of level and recommendation: level 7 against 6 lights 6, level
    // 2 against 6 lights 2. HL_LV itself must not be cut down to the lit count.
    for (const Case c : {Case{7, 5, 6, 6}, Case{2, 5, 2, 6}, Case{9, 9, 0, 0}, Case{9, 1, 0, 0}, Case{9, 8, 9, 9}}) {
        SCOPED_TRACE(testing::Message() << "firepower " << c.firepower << " stage " << c.stage);
        put(skey::HL_LV, c.firepower);
        put(skey::nowIndex, c.stage);
        show(HelloWorld::scene());
        HelloWorld* h = runningLayer<HelloWorld>();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(h->selectIndex, c.stage);
        EXPECT_EQ(visibleCount(h->litSeg[0], 9), c.lit);
        EXPECT_EQ(visibleCount(h->tuijianSeg[0], 9), c.recommended);
        EXPECT_EQ(HL_LV, c.firepower);
    }
    // A stored 0 overwrites the level in memory here, and the display follows each change.
    put(skey::HL_LV, 0);
    // put() writes the store alone, so memory holds 5 against a stored 0 until the screen opens.
    HL_LV = 5;
    put(skey::nowIndex, 5);
    show(HelloWorld::scene());
    EXPECT_EQ(HL_LV, 0);
    HelloWorld* h = runningLayer<HelloWorld>();
    // Stored after the screen was built, so the bar can follow only if moving the selection reads
    // the levels again. Level 4 against a recommendation of 3 lights 3.
    put(skey::HJ_LV, 4);
    press(HostKey::Down2); // stage 6 (locked, still shown): armour recommended 3
    EXPECT_EQ(visibleCount(h->litSeg[1], 5), 3);
    EXPECT_EQ(visibleCount(h->tuijianSeg[1], 5), 3);
}

TEST_F(LevelupTest, TouchingAButtonUpgradesItsOwnRowSilently) {
    put(skey::jinbi_num, 1800 + 9800);
    put(skey::HL_LV, 8);
    LevelupLayer* l = open();
    frames(1);
    auto tap = [](eng::Vec2 p) {
        eng::TouchDispatcher::instance().dispatch(eng::TouchPhase::Began, 0, p);
        eng::TouchDispatcher::instance().dispatch(eng::TouchPhase::Ended, 0, p);
    };
    clearAudio();
    // The tap buys for the row it hits: armour rises, while firepower and the selected row stay
    // put.
    tap({1015, 471.5f}); // armour, while row 1 is selected
    EXPECT_EQ(HJ_LV, 1);
    EXPECT_EQ(HL_LV, 8);
    EXPECT_EQ(l->selectRow, 1);
    // Unlike Enter, a tap makes no click; the purchase sound is still played.
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/sure2.mp3"), 0);
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/pick_up.mp3"), 1);
    tap({1015, 557.5f}); // firepower 8 -> 9: the button turns to its top-level picture
    EXPECT_EQ(HL_LV, 9);
    EXPECT_FALSE(l->upButton[0]->isEnabled());
    // Coins are raised in both store and memory, since the screen is already open. With plenty to
    // spend, an unchanged level comes from the disabled button and not from a lack of coins.
    put(skey::jinbi_num, 50000);
    jinbi_num = 50000;
    tap({1015, 557.5f}); // a disabled button ignores touches
    EXPECT_EQ(HL_LV, 9);
    EXPECT_EQ(jinbi_num, 50000);
    EXPECT_EQ(get(skey::HJ_LV), 1);
    EXPECT_EQ(get(skey::HL_LV), 9);
}
