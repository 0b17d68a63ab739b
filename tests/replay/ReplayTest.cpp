// Recorded sessions: the key-script lines a recording writes read back to the same
// events and header; the state hash sees what a replay must reproduce; the test assists
// fly a battle without disturbing the panels over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/GameLayer.h"
#include "enemies/enemySprite.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "screens/StopLayer.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/KeyScript.h"
#include "shell/StateHash.h"
#include "shell/TestAssist.h"
#include "tests/support/TestTempDir.h"

using skyfront::ScriptEvent;
using skyfront::ScriptHeader;

namespace {

// Writes one script line per event, parses the whole text back and compares event by event. Frame
// numbers never go down: the keys take one frame each, the six touches share the next one, and the
// last two events follow on frames of their own. Sharing a frame also checks that events of the
// same frame keep their order.
TEST(ReplayFormat, EveryEventKindSurvivesWritingAndReading) {
    std::vector<ScriptEvent> written;
    long frame = 0;
    // Walks the enum by number from 0 to ShouB, so a key added after ShouB would not be covered
    // until this bound is moved.
    for (int k = 0; k <= static_cast<int>(HostKey::ShouB); ++k) {
        ScriptEvent e;
        e.frame = frame++;
        e.kind = ScriptEvent::Key;
        e.key = static_cast<HostKey>(k);
        written.push_back(e);
    }
    // Touch positions from the window's letterbox are arbitrary floats: they must come
    // back bit for bit, or a replayed drag lands elsewhere.
    const float xs[] = {0.1f, -12.345678f, 1279.9999f, 3.0e-5f, 640.0f, 1.0f / 3.0f};
    for (int i = 0; i < 6; ++i) {
        ScriptEvent e;
        e.frame = frame;
        e.kind = ScriptEvent::Touch;
        // Gives 0, 1, 2, 3, 0, 1, so all four phases occur.
        e.touchPhase = i % 4;
        e.x = xs[i];
        // Pairs the list with itself reversed and scaled, so x and y differ in every event and a
        // swap of the two would show: the first touch has x 0.1 and y 7/3.
        e.y = xs[5 - i] * 7.0f;
        written.push_back(e);
    }
    for (auto kind : {ScriptEvent::Background, ScriptEvent::Foreground}) {
        ScriptEvent e;
        e.frame = ++frame;
        e.kind = kind;
        written.push_back(e);
    }
    std::string text;
    for (const ScriptEvent& e : written) text += skyfront::formatScriptEvent(e) + "\n";

    std::vector<ScriptEvent> read;
    std::string err;
    ASSERT_TRUE(skyfront::parseKeyScript(text, read, err)) << err;
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(skyfront::formatScriptEvent(written[i]));
        EXPECT_EQ(read[i].frame, written[i].frame);
        EXPECT_EQ(read[i].kind, written[i].kind);
        if (written[i].kind == ScriptEvent::Key) {
            EXPECT_EQ(read[i].key, written[i].key);
        }
        if (written[i].kind == ScriptEvent::Touch) {
            EXPECT_EQ(read[i].touchPhase, written[i].touchPhase);
            EXPECT_EQ(read[i].x, written[i].x); // exact, not near
            EXPECT_EQ(read[i].y, written[i].y);
        }
    }
}

TEST(ReplayFormat, HeaderLinesAreReadAndPlainScriptsHaveNone) {
    const std::string text =
        "# a recording\n@build skyfront-rules-1\n@seed 2147483647\n@date 2028-02-29\n"
        "@assist invincible autopilot\n@profile jinbi_num=-5\n@profile HL_LV=9\n"
        "10 KeyEnter\n12 touch cancelled 1 2\n@end 40 00ff00ff00ff00ff\n";
    std::vector<ScriptEvent> ev;
    ScriptHeader h;
    std::string err;
    ASSERT_TRUE(skyfront::parseKeyScript(text, ev, err, &h)) << err;
    EXPECT_EQ(h.build, "skyfront-rules-1");
    // The largest seed accepted; 2147483648 is among the rejected lines of the next test.
    EXPECT_EQ(h.seed, 2147483647L);
    // Packs the date into one number, 2028 * 10000 + 2 * 100 + 29, so a single comparison covers
    // all three fields. It is a leap day, which the parser must let through.
    EXPECT_EQ(h.year * 10000 + h.month * 100 + h.day, 20280229);
    EXPECT_TRUE(h.autopilot && h.invincible && h.assistGiven);
    ASSERT_EQ(h.profile.size(), 2u);
    EXPECT_EQ(h.profile.at("jinbi_num"), -5);
    EXPECT_EQ(h.profile.at("HL_LV"), 9);
    EXPECT_EQ(h.endFrame, 40);
    EXPECT_EQ(h.endHash, 0x00ff00ff00ff00ffull);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].touchPhase, 3);

    // A script without header lines leaves the fields at their "not given" values: -1 for the seed
    // and the end frame, an empty build and cleared flags.
    ScriptHeader plain;
    ASSERT_TRUE(skyfront::parseKeyScript("5 KeyBack\n", ev, err, &plain));
    EXPECT_TRUE(plain.build.empty());
    EXPECT_EQ(plain.seed, -1);
    EXPECT_EQ(plain.endFrame, -1);
    EXPECT_FALSE(plain.profileGiven || plain.assistGiven);
}

TEST(ReplayFormat, BadHeaderLinesRejectTheScriptNamingTheLine) {
    // Many of these are near misses of valid lines: 29 February in a year that is not a leap year,
    // a seed or profile value one above the 32-bit maximum, an end line without its hash.
    const char* bad[] = {
        "@seed -1",           "@seed 2147483648",       "@seed",
        "@date 2027-02-29",   "@date 2026-13-01",       "@date 26-12-23",
        "@date 2026-12-23x",  "@profile =3",            "@profile a-b=3",
        "@profile k=",        "@profile k=2147483648",  "@end 10",
        "@end 10 abc",        "@end x 0123456789abcdef", "@assist fast",
        "@build",             "@build a b",             "@speed 3",
        "@",
    };
    for (const char* line : bad) {
        std::vector<ScriptEvent> ev;
        std::string err;
        const std::string text = std::string("5 KeyEnter\n# fine so far\n") + line + "\n20 KeyBack\n";
        EXPECT_FALSE(skyfront::parseKeyScript(text, ev, err)) << line;
        EXPECT_TRUE(ev.empty()) << line;
        // rfind with position 0 can match only at the start of the string, so this tests the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(err.rfind("line 3: ", 0), 0u) << line << " -> " << err;
    }
    std::vector<ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(skyfront::parseKeyScript("@profile k=1\n@profile k=2\n", ev, err));
    EXPECT_EQ(err, "line 2: profile key 'k' given twice");
    // Frame 11 lies past the declared end at 10, and the error names the line of the event, not
    // that of the end marker.
    EXPECT_FALSE(skyfront::parseKeyScript("@end 10 0123456789abcdef\n11 KeyEnter\n", ev, err));
    EXPECT_EQ(err.rfind("line 2: event after the '@end' frame 10", 0), 0u) << err;
}

// A whole game on a temporary store, as the hosts run it.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        dir_ = testsupport::freshTestDir("replay");
        start(1);
    }
    // The game is stopped before its directory goes, since the store file lies in there. The error
    // code keeps a failed removal from throwing.
    void TearDown() override {
        skyfront::stopGame();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void start(long seed) {
        skyfront::RuntimeOptions o;
        o.assetDir = std::string(SKYFRONT_SOURCE_DIR) + "/assets";
        // Each seed has a store file of its own, so start(5) does not pick up what the game of
        // SetUp saved under seed 1.
        o.storePath = (dir_ / ("profile-" + std::to_string(seed) + ".sqlite")).string();
        o.seed = seed;
        o.profile = {{"HL_LV", 9}, {"selectIndex", 1}, {"nowIndex", 1}};
        ASSERT_TRUE(skyfront::startGame(o));
    }
    GameLayer* battle() {
        FlyType = 1;
        eng::Director::instance().replaceScene(GameLayer::scene());
        // The new scene gets one frame before the layer is read from the registry. Callers still
        // check the pointer where they use it.
        skyfront::runFrames(1);
        return Singleton<Global>::instance()->p_GameLayer;
    }
    std::filesystem::path dir_;
};

TEST_F(GameTest, TheStartProfileIsWhatTheStoreHeldBeforeTheRecordedValues) {
    // The profile passed to start() is already in the store here, yet the start profile is empty:
    // it is taken before those values are written.
    EXPECT_TRUE(skyfront::startProfile().empty()); // a new file
    auto& st = eng::SettingsStore::instance();
    EXPECT_EQ(st.getInteger("HL_LV"), 9);
    st.setInteger("jinbi_num", 70);
    st.flush();
    skyfront::stopGame();
    skyfront::RuntimeOptions o;
    o.assetDir = std::string(SKYFRONT_SOURCE_DIR) + "/assets";
    // The same file that start(1) used, this time without profile values, so both the 70 saved
    // above and the 9 from the first start must now be found as the starting state.
    o.storePath = (dir_ / "profile-1.sqlite").string();
    ASSERT_TRUE(skyfront::startGame(o));
    EXPECT_EQ(skyfront::startProfile().at("jinbi_num"), 70);
    EXPECT_EQ(skyfront::startProfile().at("HL_LV"), 9);
}

TEST_F(GameTest, TheStateHashSeesTheBattleAndTheStore) {
    GameLayer* g = battle();
    ASSERT_NE(g, nullptr);
    skyfront::runFrames(900); // waves are on screen
    ASSERT_FALSE(g->enemyList.empty());
    // The reference for all checks below. Each one changes a single value and, except for the
    // last, puts it back, so that the next difference from h0 has one cause only.
    const std::uint64_t h0 = skyfront::battleStateHash();
    EXPECT_EQ(skyfront::battleStateHash(), h0); // reading changes nothing

    enemySprite* e = g->enemyList.at(0);
    e->hp -= 1;
    EXPECT_NE(skyfront::battleStateHash(), h0) << "an enemy's hit points";
    e->hp += 1;
    EXPECT_EQ(skyfront::battleStateHash(), h0);

    const eng::Vec2 p = g->plane->getPosition();
    g->plane->setPosition(p + eng::Vec2(0.25f, 0));
    EXPECT_NE(skyfront::battleStateHash(), h0) << "a quarter point of the plane";
    // Restores the saved position instead of subtracting the quarter point, which leaves no
    // rounding difference in the hash.
    g->plane->setPosition(p);

    g->killCount += 1;
    EXPECT_NE(skyfront::battleStateHash(), h0) << "a battle counter";
    g->killCount -= 1;

    eng::SettingsStore::instance().setInteger("jinbi_num", eng::SettingsStore::instance().getInteger("jinbi_num") + 1);
    EXPECT_NE(skyfront::battleStateHash(), h0) << "a store value";
}

TEST_F(GameTest, TheSameSeedPlaysTheSameBattleAndAnotherSeedAnother) {
    auto play = [&](long seed) {
        skyfront::stopGame();
        std::error_code ec;
        // The second play(5) must start from the same empty store as the first, so the database
        // goes together with SQLite's -wal and -shm side files. This comes after stopGame(), which
        // ends the game using them; files that do not exist yet are no error.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(dir_ / ("profile-" + std::to_string(seed) + ".sqlite" + suffix), ec);
        start(seed);
        skyfront::setTestAssist(true, true);
        battle();
        skyfront::runFrames(2400);
        return skyfront::battleStateHash();
    };
    // Seed 5 is played twice from scratch for equal hashes; seed 6 then shows that the hash does
    // depend on the seed.
    const std::uint64_t a = play(5);
    EXPECT_EQ(play(5), a);
    EXPECT_NE(play(6), a);
}

TEST_F(GameTest, AssistsFlyTheBattleAndLeaveThePausePanelAlone) {
    skyfront::setTestAssist(true, true);
    GameLayer* g = battle();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->simInvincible);
    skyfront::runFrames(900);
    const float x0 = g->plane->getPositionX();
    bool moved = false;
    // Stops at the first frame where the plane is more than 20 points from x0, on either side, and
    // gives up after 600.
    for (int i = 0; i < 600 && !moved; ++i) {
        skyfront::runFrames(1);
        moved = std::fabs(g->plane->getPositionX() - x0) > 20;
    }
    EXPECT_TRUE(moved) << "the autopilot steers toward the waves";

    // Far above its home row the autopilot holds Down; the pause panel must not see the
    // release (it would move the panel's choice to give up).
    g->plane->setPosition(eng::Vec2(g->plane->getPositionX(), 420));
    // One frame for the autopilot to react to the new height and press Down, so that the key is
    // held when Back opens the panel.
    skyfront::runFrames(1);
    sendHostKey(HostKey::Back);
    ASSERT_EQ(jiemianID, screenid::pause);
    StopLayer* panel = Singleton<Global>::instance()->p_StopLayer;
    ASSERT_NE(panel, nullptr);
    skyfront::runFrames(120);
    EXPECT_EQ(panel->selectIndex, StopLayer::kContinue);
    sendHostKey(HostKey::Enter); // continue
    EXPECT_EQ(jiemianID, screenid::battle);
    skyfront::runFrames(240);
    EXPECT_LT(g->plane->getPositionY(), 300) << "back in front, the autopilot flies home again";

    skyfront::setTestAssist(false, false);
    // No frame runs in between: switching the assists off must reach the running battle at once.
    EXPECT_FALSE(g->simInvincible);
}

} // namespace
