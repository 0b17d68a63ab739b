// The card-flip reward after a won stage.
#include "ProgressionFixture.h"

#include <cstdlib>

#include "battle/GameLayer.h"
#include "engine/input/TouchDispatcher.h"
#include "progression/FanPaiLayer.h"
#include "screens/HelloWorld.h"

namespace {

// A seed whose first draw gives `prize` (100..600) with the layer's draw rule.
long seedFor(int prize) {
    for (long seed = 1;; ++seed) {
        eng::seedRandom(seed);
        if ((::lrand48() % 6 + 1) * 100 == prize) return seed;
    }
}

constexpr int kRevealFrames = 300; // the whole reveal takes about 4.06 s

} // namespace

class FanPaiTest : public ProgressionTest {
protected:
    // Shows a new layer on each call, so every round of a loop starts with card 1 selected and no
    // reveal running.
    FanPaiLayer* open() {
        show(FanPaiLayer::scene());
        FanPaiLayer* l = runningLayer<FanPaiLayer>();
        EXPECT_NE(l, nullptr);
        EXPECT_EQ(jiemianID, screenid::cardFlip);
        EXPECT_EQ(Singleton<Global>::instance()->p_FanPaiLayer, l);
        return l;
    }
    // Recognises the nodes by their z order alone and looks only at direct children of the layer.
    // A change to that z order in the layer has to be made here too.
    static int backButtons(FanPaiLayer* l) {
        int n = 0;
        for (eng::Node* c : l->getChildren())
            if (c->getZOrder() == 99999999) ++n;
        return n;
    }
};

TEST_F(FanPaiTest, BackStraightAwayWinsNothing) {
    put(skey::jinbi_num, 700);
    open();
    clearAudio();
    press(HostKey::Back);
    frames(1);
    EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayMusic, "sound/sea.mp3"), 1);
    EXPECT_EQ(reopenedStore().getInteger(skey::jinbi_num), 700);
}

TEST_F(FanPaiTest, SelectionWrapsAndTheArrowShowsIt) {
    FanPaiLayer* l = open();
    // Card 1 is selected at the start, so one step left wraps to card 6 and one step right from
    // there wraps back to 1.
    press(HostKey::Left2);
    EXPECT_EQ(l->selectCard, 6);
    // The arrow is checked after a frame has run, while selectCard changes with the key press
    // itself.
    frames(1);
    EXPECT_EQ(l->arrow->getPosition(), eng::Vec2(1159, 371));
    EXPECT_TRUE(l->arrow->isVisible());
    EXPECT_GT(l->arrow->getScale(), 0.0f);
    press(HostKey::Right2);
    EXPECT_EQ(l->selectCard, 1);
    frames(1);
    EXPECT_EQ(l->arrow->getPosition(), eng::Vec2(204, 371));
}

TEST_F(FanPaiTest, EnterMovesStageOneOnToStageTwoOnly) {
    struct Case { int before; int after; };
    // Stages 0 and 1 both become 2, while a later stage such as 5 is left as it is.
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{5, 5}}) {
        SCOPED_TRACE(c.before);
        put(skey::selectIndex, c.before);
        open();
        press(HostKey::Enter);
        EXPECT_EQ(get(skey::selectIndex), c.after);
    }
    // A touch on a card turns it without that step.
    put(skey::selectIndex, 1);
    FanPaiLayer* l = open();
    frames(10); // the layer has popped in
    const eng::Vec2 card3 = FanPaiLayer::cardPosition(3);
    // Began and Ended at the same point make a tap on card 3, and the card starts turning before
    // any further frame runs.
    eng::TouchDispatcher::instance().dispatch(eng::TouchPhase::Began, 0, card3);
    eng::TouchDispatcher::instance().dispatch(eng::TouchPhase::Ended, 0, card3);
    EXPECT_EQ(KaiJiang_type, 3);
    EXPECT_TRUE(l->busy);
    frames(kRevealFrames);
    EXPECT_EQ(get(skey::selectIndex), 1);
}

// Goes through all 36 pairs of card and prize. The purse is set back to 1000 each time, so a prize
// missed or paid twice shows in that very round.
TEST_F(FanPaiTest, EveryCardAndPrizeIsCreditedExactlyOnce) {
    for (int card = 1; card <= 6; ++card) {
        for (int prize = 100; prize <= 600; prize += 100) {
            SCOPED_TRACE(testing::Message() << "card " << card << " prize " << prize);
            put(skey::jinbi_num, 1000);
            FanPaiLayer* l = open();
            for (int i = 1; i < card; ++i) press(HostKey::Right2);
            // Seeded right before Enter, because the prize must be the first draw after it. A draw
            // in between would give a different prize.
            eng::seedRandom(seedFor(prize));
            press(HostKey::Enter);
            ASSERT_TRUE(l->busy);
            // Keys are ignored while the cards turn.
            press(HostKey::Back);
            press(HostKey::Enter);
            press(HostKey::Left2);
            // Part of the way through the reveal the prize is already fixed but not yet paid: with
            // a prize of 300 the purse still holds 1000, and 1300 only later.
            frames(60);
            EXPECT_EQ(l->selectCard, card);
            EXPECT_EQ(l->prize, prize);
            EXPECT_EQ(get(skey::jinbi_num), 1000); // credited when the large card goes
            frames(kRevealFrames);
            EXPECT_FALSE(l->busy);
            EXPECT_EQ(get(skey::jinbi_num), 1000 + prize);
            EXPECT_EQ(backButtons(l), 5);
            int expect[6];
            // The slot of the chosen card is not compared with this array; that card must show the
            // prize itself.
            FanPaiLayer::shownAmounts(prize, card, expect);
            for (int n = 1; n <= 6; ++n) {
                auto* label = dynamic_cast<eng::LabelTTF*>(l->numberLabel[n - 1]);
                ASSERT_NE(label, nullptr) << "card " << n;
                EXPECT_EQ(label->getString(), std::to_string(n == card ? prize : expect[n - 1])) << "card " << n;
                EXPECT_EQ(label->getScale(), 1.0f);
            }
            // Enter after the reveal turns nothing and credits nothing more.
            press(HostKey::Enter);
            // Waits out a whole reveal again, so a second payment would have had time to arrive.
            frames(kRevealFrames);
            EXPECT_EQ(get(skey::jinbi_num), 1000 + prize);
            press(HostKey::Back);
            frames(1);
            ASSERT_NE(runningLayer<HelloWorld>(), nullptr);
            EXPECT_EQ(get(skey::jinbi_num), 1000 + prize);
        }
    }
    // The last round is card 6 with prize 600 on a purse of 1000, hence 1600.
    EXPECT_EQ(reopenedStore().getInteger(skey::jinbi_num), 1600);
}

TEST_F(FanPaiTest, ShownAmountsMoveTheChosenColumnToCardOne) {
    int shown[6];
    FanPaiLayer::shownAmounts(300, 1, shown);
    // The chosen card's slot is left out of each comparison. With card 6 chosen below, card 1
    // shows 11550, the amount card 6 has here, and cards 2 to 5 keep theirs.
    EXPECT_EQ((std::vector<int>(shown + 1, shown + 6)), (std::vector<int>{730, 8800, 570, 8050, 11550}));
    FanPaiLayer::shownAmounts(300, 6, shown);
    EXPECT_EQ((std::vector<int>(shown, shown + 5)), (std::vector<int>{11550, 730, 8800, 570, 8050}));
    FanPaiLayer::shownAmounts(100, 4, shown);
    EXPECT_EQ((std::vector<int>{shown[0], shown[1], shown[2], shown[4], shown[5]}),
              (std::vector<int>{600, 800, 9000, 8000, 11500}));
}

TEST_F(FanPaiTest, AWonStageUnlocksTheNextAndPaysOutACard) {
    put(skey::nowIndex, 4);
    put(skey::selectIndex, 4);
    show(GameLayer::scene());
    GameLayer* battle = runningLayer<GameLayer>();
    ASSERT_NE(battle, nullptr);
    battle->levelup();
    // Read after levelup(), so the final check counts only what the card pays.
    const int coins = get(skey::jinbi_num);
    frames(1);
    FanPaiLayer* l = runningLayer<FanPaiLayer>();
    ASSERT_NE(l, nullptr);
    // Winning the newest stage, 4, moves the unlocked stage on to 5 by the time the card layer is
    // up.
    EXPECT_EQ(get(skey::nowIndex), 5);
    eng::seedRandom(seedFor(400));
    press(HostKey::Enter);
    frames(kRevealFrames);
    press(HostKey::Back);
    frames(1);
    HelloWorld* h = runningLayer<HelloWorld>();
    ASSERT_NE(h, nullptr);
    // The stage select opens on the newly unlocked stage. Enter on the card did not cause this,
    // since it moves only stages 0 and 1.
    EXPECT_EQ(h->selectIndex, 5);
    EXPECT_TRUE(h->isUnlocked(5));
    EXPECT_EQ(reopenedStore().getInteger(skey::jinbi_num), coins + 400);
}
