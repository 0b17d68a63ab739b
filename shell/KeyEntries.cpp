// Routing of the remote keys to the screen in front, by `jiemianID`.
#include "shell/KeyEntries.h"

#include "battle/GameLayer.h"
#include "engine/director/Director.h"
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
#include "shell/Global.h"
#include "shell/Globals.h"

namespace {

Global& reg() { return *Singleton<Global>::instance(); }

// Calls `method` on the screen in `slot` when the slot is filled.
template <class T>
void call(T* slot, void (T::*method)()) {
    // An empty slot makes the key do nothing. A filled one does not prove that its screen still
    // exists, so the callers pick the slot by jiemianID.
    if (slot) (slot->*method)();
}

void keyEnter() {
    Global& g = reg();
    // jiemianID is read once here, so a handler that changes it cannot pass the same Enter on to a
    // second screen. Ids without a case, such as 0 at load, take no key.
    switch (jiemianID) {
    case 1: call(g.p_GameLayer, &GameLayer::Key_1); break;
    case 2: call(g.p_StopLayer, &StopLayer::enterClick); break;
    case 3: call(g.p_LevelupLayer, &LevelupLayer::enterClick); break;
    case 4: call(g.p_HelloWorld, &HelloWorld::enterClick); break;
    case 5: call(g.p_AboutLayer, &AboutLayer::enterClick); break;
    case 6:
        // The null test is needed here because revealed is read before call() gets to check the
        // slot; its value picks enterClick or enterClick2.
        if (g.p_MenuLayer)
            call(g.p_MenuLayer, g.p_MenuLayer->revealed ? &MenuLayer::enterClick : &MenuLayer::enterClick2);
        break;
    case 7: call(g.p_SelectScene, &SelectScene::enterClick); break;
    case 8: call(g.p_MeiRiJiangLi, &MeiRiJiangLi::enterClick); break;
    case 10: call(g.p_VIPLayer, &VIPLayer::enterClick); break;
    case 11: call(g.p_SheZhiLayer, &SheZhiLayer::enterClick); break;
    // Help has no separate confirm action: Enter and Back both run backClick.
    case 12: call(g.p_HelpLayer, &HelpLayer::backClick); break;
    case 13: call(g.p_FanPaiLayer, &FanPaiLayer::enterClick); break;
    case 15: call(g.p_WinOrLoseLayer, &WinOrLoseLayer::enterClick); break;
    case 20: call(g.p_ExitLayer, &ExitLayer::enterClick); break;
    default: break;
    }
}

void keyBack() {
    Global& g = reg();
    // As with Enter, one read of jiemianID and at most one handler. Screens 5 and 8 get enterClick
    // from either key.
    switch (jiemianID) {
    case 1: call(g.p_GameLayer, &GameLayer::enterClick); break; // opens the pause panel
    case 2: call(g.p_StopLayer, &StopLayer::backClick); break;
    case 3: call(g.p_LevelupLayer, &LevelupLayer::backClick); break;
    case 4: call(g.p_HelloWorld, &HelloWorld::backClick); break;
    case 5: call(g.p_AboutLayer, &AboutLayer::enterClick); break;
    case 6: call(g.p_MenuLayer, &MenuLayer::backClick); break;
    case 7: call(g.p_SelectScene, &SelectScene::backClick); break;
    case 8: call(g.p_MeiRiJiangLi, &MeiRiJiangLi::enterClick); break;
    case 10: call(g.p_VIPLayer, &VIPLayer::backClick); break;
    case 11: call(g.p_SheZhiLayer, &SheZhiLayer::backClick); break;
    case 12: call(g.p_HelpLayer, &HelpLayer::backClick); break;
    case 13: call(g.p_FanPaiLayer, &FanPaiLayer::backClick); break;
    case 15: call(g.p_WinOrLoseLayer, &WinOrLoseLayer::backClick); break;
    case 20: call(g.p_ExitLayer, &ExitLayer::backClick); break;
    default: break;
    }
}

// The released arrows test the ids of their column in ascending order, re-reading
// `jiemianID` before each test and calling every match.
void keyUp2() {
    Global& g = reg();
    // The order of the tests matters: if a handler moves jiemianID from 2 to 3, the next test
    // matches and LevelupLayer gets the same key, while a change from 3 to 2 goes no further. An
    // else chain would change this.
    if (jiemianID == 1) call(g.p_GameLayer, &GameLayer::upClick);
    if (jiemianID == 2) call(g.p_StopLayer, &StopLayer::upClick);
    if (jiemianID == 3) call(g.p_LevelupLayer, &LevelupLayer::upClick);
    if (jiemianID == 4) call(g.p_HelloWorld, &HelloWorld::upClick);
    if (jiemianID == 7) call(g.p_SelectScene, &SelectScene::upClick);
}

// Takes the same five ids as keyUp2, in the same order and with the same re-reading.
void keyDown2() {
    Global& g = reg();
    if (jiemianID == 1) call(g.p_GameLayer, &GameLayer::downClick);
    if (jiemianID == 2) call(g.p_StopLayer, &StopLayer::downClick);
    if (jiemianID == 3) call(g.p_LevelupLayer, &LevelupLayer::downClick);
    if (jiemianID == 4) call(g.p_HelloWorld, &HelloWorld::downClick);
    if (jiemianID == 7) call(g.p_SelectScene, &SelectScene::downClick);
}

// Sideways keys reach ids 6 and 13 in place of 2 and 4, so the pause panel and stage select ignore
// them.
void keyLeft2() {
    Global& g = reg();
    if (jiemianID == 1) call(g.p_GameLayer, &GameLayer::leftClick);
    if (jiemianID == 3) call(g.p_LevelupLayer, &LevelupLayer::leftClick);
    if (jiemianID == 6) call(g.p_MenuLayer, &MenuLayer::leftClick);
    if (jiemianID == 7) call(g.p_SelectScene, &SelectScene::leftClick);
    if (jiemianID == 13) call(g.p_FanPaiLayer, &FanPaiLayer::leftClick);
}

// Keep this id list equal to the one in keyLeft2, or a screen would answer to one direction only.
void keyRight2() {
    Global& g = reg();
    if (jiemianID == 1) call(g.p_GameLayer, &GameLayer::rightClick);
    if (jiemianID == 3) call(g.p_LevelupLayer, &LevelupLayer::rightClick);
    if (jiemianID == 6) call(g.p_MenuLayer, &MenuLayer::rightClick);
    if (jiemianID == 7) call(g.p_SelectScene, &SelectScene::rightClick);
    if (jiemianID == 13) call(g.p_FanPaiLayer, &FanPaiLayer::rightClick);
}

// Keys that only the battle screen takes.
void battleOnly(void (GameLayer::*method)()) {
    // On any other screen the key is dropped without reading a slot.
    if (jiemianID == 1) call(reg().p_GameLayer, method);
}

struct NamedKey {
    const char* name;
    HostKey key;
};
// Serves the lookup both ways. A HostKey added without a row here could still be routed, but would
// have no name to log or to be parsed from.
constexpr NamedKey kNames[] = {
    {"KeyUp1", HostKey::Up1},       {"KeyDown1", HostKey::Down1},   {"KeyLeft1", HostKey::Left1},
    {"KeyRight1", HostKey::Right1}, {"KeyUp2", HostKey::Up2},       {"KeyDown2", HostKey::Down2},
    {"KeyLeft2", HostKey::Left2},   {"KeyRight2", HostKey::Right2}, {"KeyEnter", HostKey::Enter},
    {"KeyBack", HostKey::Back},     {"KeyMenu", HostKey::Menu},     {"KeyYinUp", HostKey::YinUp},
    {"KeyYinDown", HostKey::YinDown}, {"KeyShouB", HostKey::ShouB},
};

} // namespace

void sendHostKey(HostKey k) {
    // Between a replaceScene and the frame that swaps it in, the registry and jiemianID
    // already name the incoming screen while the outgoing scene is still the running one:
    // a panel opened now would be put on the scene about to go away and its slot left
    // dangling. A key in that instant is dropped (the player sees neither screen change).
    if (eng::Director::instance().pendingScene()) return;
    // Arrow presses reach only the battle, while other screens act on the release: on the upgrade
    // screen Left1 does nothing and Left2 runs leftClick. In battle a tap runs Relse_leftClick
    // first and leftClick second, so go by this routing and not by the handler names.
    switch (k) {
    case HostKey::Up1: battleOnly(&GameLayer::Relse_upClick); break;
    case HostKey::Down1: battleOnly(&GameLayer::Relse_downClick); break;
    case HostKey::Left1: battleOnly(&GameLayer::Relse_leftClick); break;
    case HostKey::Right1: battleOnly(&GameLayer::Relse_rightClick); break;
    case HostKey::Up2: keyUp2(); break;
    case HostKey::Down2: keyDown2(); break;
    case HostKey::Left2: keyLeft2(); break;
    case HostKey::Right2: keyRight2(); break;
    case HostKey::Enter: keyEnter(); break;
    case HostKey::Back: keyBack(); break;
    case HostKey::Menu: battleOnly(&GameLayer::menuClick); break;
    // Enter in battle runs the same Key_1, but this entry does nothing on other screens.
    case HostKey::YinUp: battleOnly(&GameLayer::Key_1); break;
    case HostKey::YinDown: battleOnly(&GameLayer::Key_3); break;
    case HostKey::ShouB: battleOnly(&GameLayer::Key_5); break;
    }
}

// The match is exact, case included; on failure out keeps its old value, so the caller must test
// the result.
bool hostKeyFromName(const std::string& name, HostKey& out) {
    for (const NamedKey& n : kNames)
        if (name == n.name) {
            out = n.key;
            return true;
        }
    return false;
}

// A key without a row gives an empty string, not null, so the result can go straight into a %s
// format.
const char* hostKeyName(HostKey k) {
    for (const NamedKey& n : kNames)
        if (n.key == k) return n.name;
    return "";
}
