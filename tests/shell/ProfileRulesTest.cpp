// The reader rules of the profile keys.
#include "ShellFixture.h"

namespace {

using ProfileRules = ShellTest;

TEST_F(ProfileRules, BombCountNeverReadsNegative) {
    EXPECT_EQ(profile::readDaZhaoNum(), 0); // missing key
    store().setInteger("DaZhao_num", -2);
    EXPECT_EQ(profile::readDaZhaoNum(), 0);
    EXPECT_EQ(store().getInteger("DaZhao_num"), -2); // reading alone writes nothing
    store().setInteger("DaZhao_num", 4);
    EXPECT_EQ(profile::readDaZhaoNum(), 4);
}

TEST_F(ProfileRules, LivesZeroBecomesOneAndIsWrittenBack) {
    EXPECT_EQ(Lifenum, 3); // load value
    // The key is missing and reads as 0, which becomes 1. The 3 in memory does not serve as a
    // fallback.
    EXPECT_EQ(profile::readLifenum(), 1);
    EXPECT_EQ(Lifenum, 1);
    EXPECT_EQ(store().getInteger("Lifenum"), 1);
    EXPECT_EQ(store().dirtyCount(), 0u); // flushed

    store().setInteger("Lifenum", 5);
    EXPECT_EQ(profile::readLifenum(), 5);
    EXPECT_EQ(store().getInteger("Lifenum"), 5);
}

TEST_F(ProfileRules, UpgradeLevelsKeptWhenStoredZero) {
    // Memory and store disagree on purpose: HL_LV is 4 against a stored 0, HJ_LV is 2 against 3.
    // LJ_LV has no key, so its 0 from loading stays.
    HL_LV = 4;
    HJ_LV = 2;
    store().setInteger("HL_LV", 0);
    store().setInteger("HJ_LV", 3);
    store().setInteger("XL_LV", 5);
    profile::readUpgradeLevels();
    EXPECT_EQ(HL_LV, 4); // stored 0: the in-memory level stays
    EXPECT_EQ(HJ_LV, 3);
    EXPECT_EQ(LJ_LV, 0);
    EXPECT_EQ(XL_LV, 5);

    // The upgrade screen zeroes first.
    profile::readUpgradeLevels(true);
    // With the levels zeroed first, the stored 0 no longer leaves the old 4 standing. Levels
    // stored above 0 come out the same in both modes.
    EXPECT_EQ(HL_LV, 0);
    EXPECT_EQ(HJ_LV, 3);
    EXPECT_EQ(XL_LV, 5);
}

TEST_F(ProfileRules, FirstBattleArmourIsEightThenCarried) {
    HJ_LV = 5;
    store().setInteger("pl_hp", 3);
    EXPECT_EQ(profile::readPlHp(), 8); // first battle, whatever the stored value or level
    EXPECT_EQ(store().getInteger("pl_hp"), 8);
    // This flag marks the first battle as done. Later reads take the stored armour instead of the
    // fixed 8, which is why the next calls return 1 and 6.
    EXPECT_EQ(store().getInteger("fiyici_game"), 1);

    store().setInteger("pl_hp", 0);
    EXPECT_EQ(profile::readPlHp(), 1); // a stored 0 later becomes 1 and is written back
    EXPECT_EQ(store().getInteger("pl_hp"), 1);
    store().setInteger("pl_hp", 6);
    EXPECT_EQ(profile::readPlHp(), 6);
    EXPECT_EQ(store().dirtyCount(), 0u);
}

TEST_F(ProfileRules, StageSelectUnlocksStageOneOnAFreshProfile) {
    profile::ensureNowIndex();
    EXPECT_EQ(store().getInteger("nowIndex"), 1);
    EXPECT_EQ(store().getInteger("selectIndex"), 1);

    // 4 and 3 differ from each other and from 1, so an existing profile that was overwritten or
    // had one key copied to the other would show up.
    store().setInteger("nowIndex", 4);
    store().setInteger("selectIndex", 3);
    profile::ensureNowIndex();
    EXPECT_EQ(store().getInteger("nowIndex"), 4);
    EXPECT_EQ(store().getInteger("selectIndex"), 3);
}

TEST_F(ProfileRules, BattleStageFromSelectIndex) {
    EXPECT_EQ(LEVEL, 2); // load value
    struct Case { int stored, level; };
    // Values below 1 give stage 1, so 0 and -3 both end there; 1 to 9 pass through unchanged.
    for (Case c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{7, 7}, Case{9, 9}}) {
        store().setInteger("selectIndex", c.stored);
        EXPECT_EQ(profile::readLEVEL(), c.level) << c.stored;
    }
}

TEST_F(ProfileRules, WinningUnlocksOnlyTheNewestStage) {
    struct Case { int nowIndex, level, after; };
    // The index moves up by one only when the stage won equals it: {5, 5} gives 6, while {5, 3}
    // stays at 5. Winning stage 9 gives 10, one past the last stage, and a stored 12 is not
    // lowered.
    for (Case c : {Case{5, 3, 5}, Case{5, 5, 6}, Case{9, 9, 10}, Case{1, 1, 2}, Case{12, 9, 12}})
        EXPECT_EQ(profile::nowIndex(c.nowIndex, c.level), c.after) << c.nowIndex << " " << c.level;

    store().setInteger("nowIndex", 5);
    LEVEL = 5;
    // The coins exist only in memory at this point; stageWon has to save them along with the
    // unlock and flush both.
    jinbi_num = 4321;
    profile::stageWon();
    EXPECT_EQ(store().getInteger("nowIndex"), 6);
    EXPECT_EQ(store().getInteger("jinbi_num"), 4321);
    EXPECT_EQ(store().dirtyCount(), 0u);

    // Replaying stage 3 with the index at 6 must leave it there.
    LEVEL = 3;
    profile::stageWon();
    EXPECT_EQ(store().getInteger("nowIndex"), 6);
}

TEST_F(ProfileRules, LoadValuesAndTables) {
    // Sets globals to values unlike their load values, so that the reset can be seen to act on
    // each of them.
    jiemianID = screenid::planeSelect;
    DaZhao_num = 0;
    sound_on_off = false;
    pao_sj[14] = 9;
    resetSharedGlobals();
    EXPECT_EQ(jiemianID, screenid::none);
    EXPECT_EQ(CanvasIndex, 0);
    EXPECT_EQ(DaZhao_num, 3);
    EXPECT_EQ(Lifenum, 3);
    EXPECT_EQ(LEVEL, 2);
    EXPECT_TRUE(sound_on_off);
    EXPECT_TRUE(music_on_off);
    EXPECT_FALSE(STOP);
    EXPECT_EQ(pao_sj[14], 0);

    EXPECT_EQ(p_gjl[0], 1);
    EXPECT_EQ(p_gjl[39], 40);
    // The last ten entries don't continue the run from 1 to 40: index 41 holds 42, but index 42
    // holds 2. The table is pinned as it is, so tidying it would fail here.
    const int tail[] = {1, 42, 2, 2, 4, 3, 6, 48, 49, 50};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p_gjl[40 + i], tail[i]) << i;
    EXPECT_FLOAT_EQ(JianDiLv[5], 50);
    EXPECT_FLOAT_EQ(JianDiLv[3], 533);
    // The armour items are indexed by LEVEL - 1, so stage 8 is entry 7; the bomb items use LEVEL +
    // 8, so stage 6 is entry 14.
    EXPECT_EQ(dj_count[7], 2);      // armour items, stage 8
    EXPECT_EQ(dj_count[6 + 8], 3);  // bomb items, stage 6 (LEVEL + 8)
    EXPECT_EQ(LvUp_Money[9], 10800);
    EXPECT_EQ(LvUp_Money[15], 13500);
    EXPECT_EQ(LvUp_Money[16], 0);
    EXPECT_FLOAT_EQ(GodNumPOS[5].x, 1148);
    EXPECT_FLOAT_EQ(GodNumPOS[0].y, 231);
}

} // namespace
