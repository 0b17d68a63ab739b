// The daily-reward panel over the stage select.
#include "ProgressionFixture.h"

#include "progression/MeiRiJiangLi.h"
#include "progression/RewardKit.h"
#include "screens/HelloWorld.h"

namespace {

// Tests run this many frames after a claim before checking that the panel is gone. If the notice
// is made longer, raise this too, or those checks run too early.
constexpr int kNoticeFrames = 90; // the claim notice runs about 1.08 s

eng::LocalDate date(int y, int m, int d) { return {y, m, d}; }

} // namespace

// The stored date and streak, together with the fixed date, decide what the panel offers, so tests
// set all of them before open().
class DailyRewardTest : public ProgressionTest {
protected:
    // The stage select with a fresh panel over it (tag 1), as the main menu's start does.
    MeiRiJiangLi* open() {
        // The stage select has to be running first, because the panel is attached to whatever
        // running() returns. Tag 1 is how a test later finds out whether the panel is still in the
        // scene.
        show(HelloWorld::scene());
        MeiRiJiangLi* p = MeiRiJiangLi::create();
        running()->addChild(p, 100, 1);
        frames(1);
        return p;
    }
    // Writes the last claim date and its streak, the state the panel judges today against. It
    // leaves the purse, lives and bombs alone, so tests that check amounts set those themselves.
    void lastClaim(const eng::LocalDate& d, int streak) {
        put(skey::year, d.year);
        put(skey::month, d.month);
        put(skey::day, d.day);
        put(skey::continue_, streak);
    }
    // Covers lie on the days after today's tile, so the count is 6 minus that tile: streak 0 gives
    // 5, streak 4 gives 1, and streak 5 or more gives 0. Null entries are skipped.
    static int visibleCovers(MeiRiJiangLi* p) {
        int n = 0;
        for (eng::Sprite* c : p->dayCover)
            if (c && c->isVisible()) ++n;
        return n;
    }
};

TEST(DailyCalendar, PreviousDayCrossesMonthsYearsAndLeapDays) {
    using progression::previousDay;
    EXPECT_EQ(previousDay(date(2026, 2, 1)), date(2026, 1, 31));
    EXPECT_EQ(previousDay(date(2026, 1, 1)), date(2025, 12, 31));
    EXPECT_EQ(previousDay(date(2024, 3, 1)), date(2024, 2, 29));
    EXPECT_EQ(previousDay(date(2023, 3, 1)), date(2023, 2, 28));
    // 2100 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and has
    // one. A plain divide-by-four rule would fail on 2100.
    EXPECT_EQ(previousDay(date(2100, 3, 1)), date(2100, 2, 28));
    EXPECT_EQ(previousDay(date(2000, 3, 1)), date(2000, 2, 29));
    EXPECT_EQ(previousDay(date(2026, 5, 1)), date(2026, 4, 30));
    EXPECT_EQ(previousDay(date(2026, 5, 17)), date(2026, 5, 16));
}

TEST_F(DailyRewardTest, FirstStartOffersDayOneAndPays500) {
    eng::setFixedDate(date(2026, 12, 23));
    // A purse that is not empty tells adding from overwriting: 40 + 500 must give 540.
    put(skey::jinbi_num, 40);
    MeiRiJiangLi* p = open();
    ASSERT_TRUE(p->shown);
    EXPECT_EQ(jiemianID, screenid::dailyReward);
    EXPECT_EQ(Singleton<Global>::instance()->p_MeiRiJiangLi, p);
    EXPECT_EQ(visibleCovers(p), 5);
    EXPECT_FALSE(p->dayCover[0]->isVisible());
    EXPECT_EQ(p->marker->getPosition(), eng::Vec2(472.5f, 385));
    // The stage select does not answer while the panel is up.
    const int stage = runningLayer<HelloWorld>()->selectIndex;
    press(HostKey::Up2);
    EXPECT_EQ(runningLayer<HelloWorld>()->selectIndex, stage);

    // Forgets the sounds requested while opening, so the counts below belong to the claim alone.
    clearAudio();
    press(HostKey::Enter);
    // The claim is stored before the notice plays.
    EXPECT_EQ(get(skey::jinbi_num), 540);
    EXPECT_EQ(get(skey::continue_), 1);
    EXPECT_EQ(get(skey::year), 2026);
    EXPECT_EQ(get(skey::month), 12);
    EXPECT_EQ(get(skey::day), 23);
    // The number on screen has to follow the stored purse at once, not after the notice.
    EXPECT_EQ(jinbiFont2->number(), 540);
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/get_sm.mp3"), 1);
    EXPECT_FALSE(p->claimButton->isEnabled());
    // A second press does nothing.
    press(HostKey::Back);
    EXPECT_EQ(get(skey::jinbi_num), 540);
    // Once the notice ends the panel leaves the scene, so from here the test looks it up by tag
    // and no longer reads p.
    frames(kNoticeFrames);
    EXPECT_EQ(running()->getChildByTag(1), nullptr);
    EXPECT_EQ(jiemianID, screenid::stageSelect);
    EXPECT_EQ(requestsOf(eng::AudioRequest::PlayEffect, "sound/get_back.mp3"), 1);
    EXPECT_EQ(reopenedStore().getInteger(skey::jinbi_num), 540);
}

// The cases run one after another on the same store. lastClaim() rewrites all three date fields
// and the streak each time, so nothing claimed in one case decides the next.
TEST_F(DailyRewardTest, StreakAcrossCalendarEnds) {
    struct Case {
        eng::LocalDate last;
        int streak;
        eng::LocalDate today;
        bool shown;
        int streakShown; // the streak the panel offers (after any reset)
    };
    // A claim dated yesterday keeps the streak and an older one resets it to 0, both with the
    // panel shown. A claim dated today hides the panel and keeps the streak; a date in the future
    // hides it and resets the streak.
    const Case cases[] = {
        {date(2026, 1, 31), 1, date(2026, 2, 1), true, 1},   // yesterday across a month end
        {date(2026, 1, 30), 1, date(2026, 2, 1), true, 0},   // a day missed
        {date(2025, 12, 31), 3, date(2026, 1, 1), true, 3},  // across a year end
        {date(2024, 2, 28), 2, date(2024, 3, 1), true, 0},   // 29 Feb was missed
        {date(2024, 2, 29), 2, date(2024, 3, 1), true, 2},
        {date(2023, 2, 28), 2, date(2023, 3, 1), true, 2},
        {date(2025, 6, 1), 4, date(2026, 6, 2), true, 0},    // a year and a day later
        {date(2026, 6, 2), 4, date(2026, 6, 2), false, 4},   // already claimed today
        {date(2026, 6, 3), 4, date(2026, 6, 2), false, 0},   // the clock was set back
        {date(2027, 1, 1), 4, date(2026, 12, 31), false, 0}, // set back across a year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last.year << "-" << c.last.month << "-" << c.last.day << " -> "
                                        << c.today.year << "-" << c.today.month << "-" << c.today.day);
        lastClaim(c.last, c.streak);
        eng::setFixedDate(c.today);
        MeiRiJiangLi* p = open();
        EXPECT_EQ(p->shown, c.shown);
        // The reset is already stored when the panel opens, before any key is pressed.
        EXPECT_EQ(get(skey::continue_), c.streakShown);
        if (c.shown) {
            EXPECT_EQ(jiemianID, screenid::dailyReward);
            // todayTile() counts from 1, hence the minus one. A streak of 3 gives tile 4, index 3,
            // which is the first place in the lower row at (472.5, 300).
            EXPECT_EQ(p->marker->getPosition(),
                      (std::vector<eng::Vec2>{{472.5f, 385}, {553.5f, 385}, {635.5f, 385}, {472.5f, 300},
                                              {553.5f, 300}, {635.5f, 300}})[MeiRiJiangLi::todayTile(c.streakShown) - 1]);
            press(HostKey::Back); // Back claims too
            // Adding one is right only because the streaks offered here stay below the cap of ten;
            // the largest, 3, becomes 4.
            EXPECT_EQ(get(skey::continue_), c.streakShown + 1);
            EXPECT_EQ(get(skey::day), c.today.day);
            frames(kNoticeFrames);
        } else {
            // An empty layer; the stage select has the keys at once.
            EXPECT_EQ(p->getChildrenCount(), 0u);
            EXPECT_EQ(jiemianID, screenid::stageSelect);
            // With no panel nothing is claimed, so the stored day stays that of the last claim:
            // after the clock goes back from 3 June to 2 June it is still 3.
            EXPECT_EQ(get(skey::day), c.last.day);
        }
    }
}

TEST_F(DailyRewardTest, TwiceOnOneDayShowsThePanelOnce) {
    eng::setFixedDate(date(2026, 3, 15));
    open();
    press(HostKey::Enter);
    frames(kNoticeFrames);
    const int coins = get(skey::jinbi_num);
    // The first claim stored 15 March as its date, so a new panel on the same date finds today
    // already claimed and stays empty.
    MeiRiJiangLi* second = open();
    EXPECT_FALSE(second->shown);
    EXPECT_EQ(jiemianID, screenid::stageSelect);
    // This Enter goes to the stage select, and it must not pay a second reward.
    press(HostKey::Enter);
    EXPECT_EQ(get(skey::jinbi_num), coins);
}

TEST_F(DailyRewardTest, RewardsByStreakAndTheCapAtTen) {
    struct Case { int streak; int coins, lives, bombs; int streakAfter; int covers; };
    // Each row gives the streak before the claim, what is paid, the streak after it and the covers
    // left. Streak 4 pays three lives and becomes 5; streak 6 pays nothing but still becomes 7;
    // streak 10 stays at 10.
    const Case cases[] = {
        {0, 500, 0, 0, 1, 5}, {1, 800, 0, 0, 2, 4}, {2, 0, 1, 0, 3, 3}, {3, 0, 0, 1, 4, 2},
        {4, 0, 3, 0, 5, 1},   {5, 0, 0, 3, 6, 0},   {6, 0, 0, 0, 7, 0}, {10, 0, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        // The claim is dated the day before the fixed date, so the streak is kept rather than
        // reset.
        lastClaim(date(2026, 4, 9), c.streak);
        eng::setFixedDate(date(2026, 4, 10));
        put(skey::jinbi_num, 100);
        put(skey::Lifenum, 2);
        put(skey::DaZhao_num, 1);
        MeiRiJiangLi* p = open();
        ASSERT_TRUE(p->shown);
        EXPECT_EQ(visibleCovers(p), c.covers);
        EXPECT_EQ(MeiRiJiangLi::todayTile(c.streak), std::min(c.streak + 1, 6));
        press(HostKey::Enter);
        EXPECT_EQ(get(skey::jinbi_num), 100 + c.coins);
        EXPECT_EQ(get(skey::Lifenum), 2 + c.lives);
        EXPECT_EQ(get(skey::DaZhao_num), 1 + c.bombs);
        EXPECT_EQ(get(skey::continue_), c.streakAfter);
        // The globals must match the stored counts right after the claim, so both are checked: 2 +
        // 3 gives 5 lives for streak 4.
        EXPECT_EQ(Lifenum, 2 + c.lives);
        EXPECT_EQ(DaZhao_num, 1 + c.bombs);
        frames(kNoticeFrames);
    }
}

TEST_F(DailyRewardTest, QuittingDuringTheNoticeKeepsTheClaim) {
    eng::setFixedDate(date(2026, 8, 8));
    lastClaim(date(2026, 8, 7), 1);
    put(skey::jinbi_num, 0);
    open();
    press(HostKey::Enter);
    // Ten frames end well inside the notice, so these values must have been stored by the key
    // press itself. Streak 1 pays 800 into an empty purse and becomes 2.
    frames(10);
    eng::SettingsStore& s = reopenedStore();
    EXPECT_EQ(s.getInteger(skey::jinbi_num), 800);
    EXPECT_EQ(s.getInteger(skey::continue_), 2);
    EXPECT_EQ(s.getInteger(skey::day), 8);
}
