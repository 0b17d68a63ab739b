// The remote-key routing table, over every screen id and every key, with recording
// doubles of the real screen classes in the registry slots.
#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "battle/GameLayer.h"
#include "progression/FanPaiLayer.h"
#include "progression/LevelupLayer.h"
#include "progression/MeiRiJiangLi.h"
#include "progression/VIPLayer.h"
#include "progression/WinOrLoseLayer.h"
#include "screens/AboutLayer.h"
#include "screens/ExitLayer.h"
#include "screens/HelloWorld.h"
#include "screens/HelpLayer.h"
#include "screens/MenuLayer.h"
#include "screens/SelectScene.h"
#include "screens/SheZhiLayer.h"
#include "screens/StopLayer.h"
#include "shell/KeyEntries.h"

namespace {

// Calls from all the doubles land in this one list, so tests can check the order across screens as
// well as the count.
std::vector<std::string> g_calls;
// Optional side effect of a recorded call: the screen id to switch to (0 = none).
std::map<std::string, int> g_switchTo;

// The call is logged before the id changes, and the change happens inside the screen method. The
// router therefore sees the new id as soon as that method returns, just as when a real screen
// hands over to another.
void rec(const char* what) {
    g_calls.emplace_back(what);
    auto it = g_switchTo.find(what);
    if (it != g_switchTo.end()) jiemianID = it->second;
}

// Builds the "Class::method" string that the tables and g_switchTo use as key. The override
// keyword makes the build fail if a screen class renames the method or stops declaring it virtual.
#define REC(Class, m) \
    void m() override { rec(#Class "::" #m); }

// The double also records methods that no route names, such as Key_kongge, backClick and
// soundUpClick, so a key sent to one of them shows up as a wrong call instead of running the real
// code.
struct RecGameLayer : GameLayer {
    REC(GameLayer, Key_kongge) REC(GameLayer, upClick) REC(GameLayer, downClick) REC(GameLayer, leftClick)
    REC(GameLayer, rightClick) REC(GameLayer, Key_1) REC(GameLayer, Key_3) REC(GameLayer, Key_5)
    REC(GameLayer, Relse_upClick) REC(GameLayer, Relse_downClick) REC(GameLayer, Relse_leftClick)
    REC(GameLayer, Relse_rightClick) REC(GameLayer, enterClick) REC(GameLayer, backClick)
    REC(GameLayer, menuClick) REC(GameLayer, soundUpClick) REC(GameLayer, soundDownClick)
};
struct RecStopLayer : StopLayer {
    REC(StopLayer, upClick) REC(StopLayer, downClick) REC(StopLayer, enterClick) REC(StopLayer, backClick)
};
struct RecLevelupLayer : LevelupLayer {
    REC(LevelupLayer, upClick) REC(LevelupLayer, downClick) REC(LevelupLayer, leftClick)
    REC(LevelupLayer, rightClick) REC(LevelupLayer, enterClick) REC(LevelupLayer, backClick)
};
struct RecHelloWorld : HelloWorld {
    REC(HelloWorld, upClick) REC(HelloWorld, downClick) REC(HelloWorld, enterClick) REC(HelloWorld, backClick)
};
struct RecSelectScene : SelectScene {
    REC(SelectScene, upClick) REC(SelectScene, downClick) REC(SelectScene, leftClick) REC(SelectScene, rightClick)
    REC(SelectScene, enterClick) REC(SelectScene, backClick)
};
// Both Enter methods are recorded because the route depends on the menu's revealed flag.
struct RecMenuLayer : MenuLayer {
    REC(MenuLayer, leftClick) REC(MenuLayer, rightClick) REC(MenuLayer, enterClick) REC(MenuLayer, enterClick2)
    REC(MenuLayer, backClick)
};
struct RecFanPaiLayer : FanPaiLayer {
    REC(FanPaiLayer, leftClick) REC(FanPaiLayer, rightClick) REC(FanPaiLayer, enterClick)
    REC(FanPaiLayer, backClick)
};
struct RecWinOrLoseLayer : WinOrLoseLayer {
    REC(WinOrLoseLayer, leftClick) REC(WinOrLoseLayer, rightClick) REC(WinOrLoseLayer, enterClick)
    REC(WinOrLoseLayer, backClick)
};
struct RecSheZhiLayer : SheZhiLayer {
    REC(SheZhiLayer, enterClick) REC(SheZhiLayer, backClick)
};
// enterClick is recorded although the table expects backClick for both keys; a route that used it
// would be caught.
struct RecHelpLayer : HelpLayer {
    REC(HelpLayer, enterClick) REC(HelpLayer, backClick)
};
struct RecExitLayer : ExitLayer {
    REC(ExitLayer, enterClick) REC(ExitLayer, backClick)
};
// Back is expected to arrive at enterClick on this screen, so no other method needs recording.
struct RecAboutLayer : AboutLayer {
    REC(AboutLayer, enterClick)
};
struct RecMeiRiJiangLi : MeiRiJiangLi {
    REC(MeiRiJiangLi, enterClick)
};
struct RecVIPLayer : VIPLayer {
    REC(VIPLayer, enterClick) REC(VIPLayer, backClick)
};
#undef REC

// The routing loops and the name round trip both run over this list. A new key is not tested until
// it is added here, and its enum value alone will not cause a failure.
const HostKey kAllKeys[] = {HostKey::Up1,    HostKey::Down1, HostKey::Left1,  HostKey::Right1, HostKey::Up2,
                            HostKey::Down2,  HostKey::Left2, HostKey::Right2, HostKey::Enter,  HostKey::Back,
                            HostKey::Menu,   HostKey::YinUp, HostKey::YinDown, HostKey::ShouB};

// Expected call for (id, key); a missing entry means the key is dropped.
std::map<std::pair<int, HostKey>, std::string> expectedRoutes() {
    using K = HostKey;
    // Keyed by screen id and key together. The routing test treats an absent pair as a demand that
    // nothing is called, so leaving out a row is a statement too.
    std::map<std::pair<int, K>, std::string> m;
    // Plain assignment: a second row for the same id and key would silently replace the first.
    auto row = [&](int id, K k, const char* call) { m[{id, k}] = call; };
    // battle
    row(1, K::Enter, "GameLayer::Key_1");
    // In battle Back goes to enterClick, not to the backClick that the double also has.
    row(1, K::Back, "GameLayer::enterClick");
    // The keys ending in 2 are arrow releases and go to the plain Click methods.
    row(1, K::Up2, "GameLayer::upClick");
    row(1, K::Down2, "GameLayer::downClick");
    row(1, K::Left2, "GameLayer::leftClick");
    row(1, K::Right2, "GameLayer::rightClick");
    // The keys ending in 1 are presses and go to the Relse_ methods. Battle alone has rows for
    // them, so on every other screen a press is dropped and the arrow acts when it is let go.
    row(1, K::Up1, "GameLayer::Relse_upClick");
    row(1, K::Down1, "GameLayer::Relse_downClick");
    row(1, K::Left1, "GameLayer::Relse_leftClick");
    row(1, K::Right1, "GameLayer::Relse_rightClick");
    // Shares Key_1 with Enter, so the two keys do the same thing in battle.
    row(1, K::YinUp, "GameLayer::Key_1");
    row(1, K::YinDown, "GameLayer::Key_3");
    row(1, K::ShouB, "GameLayer::Key_5");
    row(1, K::Menu, "GameLayer::menuClick");
    // pause
    row(2, K::Enter, "StopLayer::enterClick");
    row(2, K::Back, "StopLayer::backClick");
    row(2, K::Up2, "StopLayer::upClick");
    row(2, K::Down2, "StopLayer::downClick");
    // upgrade
    row(3, K::Enter, "LevelupLayer::enterClick");
    row(3, K::Back, "LevelupLayer::backClick");
    row(3, K::Up2, "LevelupLayer::upClick");
    row(3, K::Down2, "LevelupLayer::downClick");
    row(3, K::Left2, "LevelupLayer::leftClick");
    row(3, K::Right2, "LevelupLayer::rightClick");
    // stage select
    row(4, K::Enter, "HelloWorld::enterClick");
    row(4, K::Back, "HelloWorld::backClick");
    row(4, K::Up2, "HelloWorld::upClick");
    row(4, K::Down2, "HelloWorld::downClick");
    // about: Back does what Enter does
    row(5, K::Enter, "AboutLayer::enterClick");
    row(5, K::Back, "AboutLayer::enterClick");
    // main menu (title state: Enter reveals)
    row(6, K::Enter, "MenuLayer::enterClick2");
    row(6, K::Back, "MenuLayer::backClick");
    row(6, K::Left2, "MenuLayer::leftClick");
    row(6, K::Right2, "MenuLayer::rightClick");
    // plane select
    row(7, K::Enter, "SelectScene::enterClick");
    row(7, K::Back, "SelectScene::backClick");
    row(7, K::Up2, "SelectScene::upClick");
    row(7, K::Down2, "SelectScene::downClick");
    row(7, K::Left2, "SelectScene::leftClick");
    row(7, K::Right2, "SelectScene::rightClick");
    // daily reward: Back does what Enter does
    row(8, K::Enter, "MeiRiJiangLi::enterClick");
    row(8, K::Back, "MeiRiJiangLi::enterClick");
    row(10, K::Enter, "VIPLayer::enterClick");
    row(10, K::Back, "VIPLayer::backClick");
    row(11, K::Enter, "SheZhiLayer::enterClick");
    row(11, K::Back, "SheZhiLayer::backClick");
    // help: Enter closes it like Back
    row(12, K::Enter, "HelpLayer::backClick");
    row(12, K::Back, "HelpLayer::backClick");
    row(13, K::Enter, "FanPaiLayer::enterClick");
    row(13, K::Back, "FanPaiLayer::backClick");
    row(13, K::Left2, "FanPaiLayer::leftClick");
    row(13, K::Right2, "FanPaiLayer::rightClick");
    // The double records leftClick and rightClick as well, but without rows for them the side
    // arrows must be dropped on this screen.
    row(15, K::Enter, "WinOrLoseLayer::enterClick");
    row(15, K::Back, "WinOrLoseLayer::backClick");
    row(20, K::Enter, "ExitLayer::enterClick");
    row(20, K::Back, "ExitLayer::backClick");
    return m;
}

class Routing : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_calls.clear();
        g_switchTo.clear();
        Global& g = *Singleton<Global>::instance();
        // Every slot is filled, not just the one under test, so a key that goes to the wrong
        // screen is recorded instead of vanishing at an empty slot.
        g.p_GameLayer = keep(new RecGameLayer());
        g.p_StopLayer = keep(new RecStopLayer());
        g.p_LevelupLayer = keep(new RecLevelupLayer());
        g.p_HelloWorld = keep(new RecHelloWorld());
        g.p_SelectScene = keep(new RecSelectScene());
        g.p_MenuLayer = keep(new RecMenuLayer());
        g.p_FanPaiLayer = keep(new RecFanPaiLayer());
        g.p_WinOrLoseLayer = keep(new RecWinOrLoseLayer());
        g.p_SheZhiLayer = keep(new RecSheZhiLayer());
        g.p_HelpLayer = keep(new RecHelpLayer());
        g.p_ExitLayer = keep(new RecExitLayer());
        g.p_AboutLayer = keep(new RecAboutLayer());
        g.p_MeiRiJiangLi = keep(new RecMeiRiJiangLi());
        g.p_VIPLayer = keep(new RecVIPLayer());
    }
    void TearDown() override {
        // The slots are cleared while the doubles still exist; releasing first would leave the
        // registry pointing at freed objects. The base fixture comes last.
        Singleton<Global>::instance()->clear();
        for (eng::Ref* r : owned_) r->release();
        owned_.clear();
        g_switchTo.clear();
        ShellTest::TearDown();
    }
    // Takes charge of the one reference that new gives, to be released in TearDown. It returns the
    // derived type so that the result fits the typed registry slot.
    template <class T>
    T* keep(T* p) {
        owned_.push_back(p);
        return p;
    }
    std::vector<eng::Ref*> owned_;
};

TEST_F(Routing, EveryIdAndKeyReachesExactlyTheTableMethod) {
    const auto expected = expectedRoutes();
    // Every id in use, plus ids with no route (9, 14, 16, out of range, negative).
    const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 99, -1};
    for (int id : ids) {
        for (HostKey k : kAllKeys) {
            g_calls.clear();
            // Set again for every key, so a pair can't inherit an id that the previous one left
            // behind.
            jiemianID = id;
            sendHostKey(k);
            auto it = expected.find({id, k});
            SCOPED_TRACE("jiemianID " + std::to_string(id) + ", " + hostKeyName(k));
            if (it == expected.end()) {
                // The streamed front() is evaluated only when the check fails, and then the list
                // has at least one entry.
                EXPECT_TRUE(g_calls.empty()) << "dropped key reached " << g_calls.front();
            } else {
                // ASSERT and not EXPECT, because the next line reads element 0 and an empty list
                // would make that undefined.
                ASSERT_EQ(g_calls.size(), 1u);
                EXPECT_EQ(g_calls[0], it->second);
            }
            EXPECT_EQ(jiemianID, id); // routing itself never changes the id
        }
    }
}

TEST_F(Routing, MenuEnterFollowsTheRevealedFlag) {
    jiemianID = screenid::mainMenu;
    sendHostKey(HostKey::Enter);
    // Only the flag changes between the two presses, so it alone decides between enterClick2 and
    // enterClick.
    Singleton<Global>::instance()->p_MenuLayer->revealed = true;
    sendHostKey(HostKey::Enter);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"MenuLayer::enterClick2", "MenuLayer::enterClick"}));
}

TEST_F(Routing, ReleasedArrowsReReadTheIdBeforeEachTest) {
    // An arrow method that moves the id forward lets the next screen in the column see
    // the same key; one that moves it backward does not.
    g_switchTo["GameLayer::upClick"] = 4;
    // The release first matches battle, whose method sets the id to 4. The later test for stage
    // select then matches as well, so one key makes two calls.
    jiemianID = screenid::battle;
    sendHostKey(HostKey::Up2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"GameLayer::upClick", "HelloWorld::upClick"}));

    g_calls.clear();
    g_switchTo.clear();
    // Here the id goes from 3 back to 1. The battle test has already been passed by then, so
    // battle does not get the key.
    g_switchTo["LevelupLayer::leftClick"] = 1;
    jiemianID = screenid::upgrade;
    sendHostKey(HostKey::Left2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"LevelupLayer::leftClick"}));

    // Enter and Back look the id up once.
    g_calls.clear();
    g_switchTo.clear();
    // The same kind of forward move, 2 to 4, but with Enter: the screen was chosen before the
    // call, so stage select hears nothing.
    g_switchTo["StopLayer::enterClick"] = 4;
    jiemianID = screenid::pause;
    sendHostKey(HostKey::Enter);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"StopLayer::enterClick"}));
}

TEST_F(Routing, AReleaseReachesWhicheverScreenIsInFrontWhenItComesUp) {
    jiemianID = screenid::battle;
    // Battle gets the press but not the matching release, which goes to the screen in front at
    // that time. The router keeps no record of who saw the press.
    sendHostKey(HostKey::Down1); // pressed in battle
    jiemianID = screenid::stageSelect;               // stage select took over meanwhile
    sendHostKey(HostKey::Down2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"GameLayer::Relse_downClick", "HelloWorld::downClick"}));
}

TEST_F(Routing, EmptySlotsAndCallsBeforeStartUpDoNothing) {
    // Empties the slots but not owned_, so the doubles live on until TearDown, and a call through
    // a remembered pointer would still be recorded.
    Singleton<Global>::instance()->clear();
    // The ids that have routes, plus 0: for each of the routed ones the router finds a matching
    // screen id with a null slot and must skip the call.
    const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 20};
    for (int id : ids)
        for (HostKey k : kAllKeys) {
            jiemianID = id;
            sendHostKey(k);
        }
    EXPECT_TRUE(g_calls.empty());
}

TEST(HostKeyNames, RoundTripAndRejectOthers) {
    for (HostKey k : kAllKeys) {
        // Starts as Enter so that every other key has to be written by the lookup; for Enter
        // itself only the return value tells.
        HostKey back = HostKey::Enter;
        ASSERT_TRUE(hostKeyFromName(hostKeyName(k), back)) << hostKeyName(k);
        EXPECT_EQ(back, k);
    }
    HostKey k;
    // The match is exact: wrong case, a trailing blank, a missing prefix or an arrow without a
    // valid 1 or 2 is refused, and so is an empty name.
    for (const char* bad : {"", "KeyUp", "keyenter", "KeyEnter ", "Enter", "KeyUp3"})
        EXPECT_FALSE(hostKeyFromName(bad, k)) << bad;
}

} // namespace
