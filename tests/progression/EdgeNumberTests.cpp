// Rewards and prices at the limits of int: a full purse stays full, a streak or level
// read from a damaged profile cannot wrap.
#include <climits>

#include "ProgressionFixture.h"
#include "progression/FanPaiLayer.h"
#include "progression/LevelupLayer.h"
#include "progression/MeiRiJiangLi.h"
#include "screens/HelloWorld.h"

TEST(EdgeNumbers, StageAndPriceLookupsSaturate) {
    // Adding to INT_MAX would overflow a signed int, which is undefined in C++, so the stage
    // lookup has to stop at the limit.
    EXPECT_EQ(profile::nowIndex(INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(LevelupLayer::priceOf(5, INT_MAX), 0); // no price past the table
}

class EdgeRewardTest : public ProgressionTest {};

TEST_F(EdgeRewardTest, DailyRewardIntoAFullPurseKeepsItFullAndTheStreakCapped) {
    struct Case { int streak; const char* key; };
    // Each streak is paired with the counter its reward raises: coins for 0 and 1, lives for 2,
    // bombs for 3. The INT_MAX streak tests the cap instead, since adding one to it would
    // overflow.
    for (const Case c : {Case{0, skey::jinbi_num}, Case{1, skey::jinbi_num}, Case{2, skey::Lifenum},
                         Case{3, skey::DaZhao_num}, Case{INT_MAX, skey::jinbi_num}}) {
        SCOPED_TRACE(c.streak);
        eng::setFixedDate({2026, 4, 10});
        put(skey::year, 2026);
        put(skey::month, 4);
        put(skey::day, 9);
        put(skey::continue_, c.streak);
        put(c.key, INT_MAX);
        show(HelloWorld::scene());
        MeiRiJiangLi* p = MeiRiJiangLi::create();
        running()->addChild(p, 100, 1);
        frames(1);
        press(HostKey::Enter);
        EXPECT_EQ(get(c.key), INT_MAX);
        EXPECT_LE(get(skey::continue_), 10);
        EXPECT_GE(get(skey::continue_), 1);
        // Longer than the claim notice, so the panel has closed before the next case opens its
        // own.
        frames(200);
    }
}

TEST_F(EdgeRewardTest, CardFlipPrizeIntoAFullPurseKeepsItFull) {
    put(skey::jinbi_num, INT_MAX);
    // Enter moves only stages 0 and 1 on, so starting at 3 keeps that step out of this test. The
    // prize is at least 100, which a full purse has no room for.
    put(skey::selectIndex, 3);
    show(FanPaiLayer::scene());
    press(HostKey::Enter);
    frames(300);
    EXPECT_EQ(get(skey::jinbi_num), INT_MAX);
}
