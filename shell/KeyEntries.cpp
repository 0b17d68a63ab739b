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

// The registry is looked up afresh for each key and no screen pointer is kept in this file, so a
// slot that is emptied or refilled between two keys is seen at the next one.
Global& reg() { return *Singleton<Global>::instance(); }

// Calls `method` on the screen in `slot` when the slot is filled.
template <class T>
void call(T* slot, void (T::*method)()) {
    // T is deduced from both arguments, so a slot can't be paired with another class's method; a
    // method merely inherited from a base class would not compile here either.
    if (slot) (slot->*method)();
}

// The switch reads jiemianID once, so at most one handler runs per key, even when that handler
// moves jiemianID on to another screen's id.
void keyEnter() {
    Global& g = reg();
    switch (jiemianID) {
    case screenid::battle: call(g.p_GameLayer, &GameLayer::Key_1); break;
    case screenid::pause: call(g.p_StopLayer, &StopLayer::enterClick); break;
    case screenid::upgrade: call(g.p_LevelupLayer, &LevelupLayer::enterClick); break;
    case screenid::stageSelect: call(g.p_HelloWorld, &HelloWorld::enterClick); break;
    case screenid::about: call(g.p_AboutLayer, &AboutLayer::enterClick); break;
    case screenid::mainMenu:
        // The slot is tested here as well as in call, because `revealed` is read from the layer to
        // choose the method before call gets to run.
        if (g.p_MenuLayer)
            call(g.p_MenuLayer, g.p_MenuLayer->revealed ? &MenuLayer::enterClick : &MenuLayer::enterClick2);
        break;
    case screenid::planeSelect: call(g.p_SelectScene, &SelectScene::enterClick); break;
    case screenid::dailyReward: call(g.p_MeiRiJiangLi, &MeiRiJiangLi::enterClick); break;
    case screenid::vip: call(g.p_VIPLayer, &VIPLayer::enterClick); break;
    case screenid::settings: call(g.p_SheZhiLayer, &SheZhiLayer::enterClick); break;
    // Enter and Back share backClick on the help screen, so a change to that method alters both
    // keys.
    case screenid::help: call(g.p_HelpLayer, &HelpLayer::backClick); break;
    case screenid::cardFlip: call(g.p_FanPaiLayer, &FanPaiLayer::enterClick); break;
    case screenid::result: call(g.p_WinOrLoseLayer, &WinOrLoseLayer::enterClick); break;
    case screenid::exitConfirm: call(g.p_ExitLayer, &ExitLayer::enterClick); break;
    default: break;
    }
}

// Covers the same fourteen ids as keyEnter, again with a single read of jiemianID. A new screen
// needs a case in both switches, or the key falls to default and is ignored.
void keyBack() {
    Global& g = reg();
    switch (jiemianID) {
    case screenid::battle: call(g.p_GameLayer, &GameLayer::enterClick); break; // opens the pause panel
    case screenid::pause: call(g.p_StopLayer, &StopLayer::backClick); break;
    case screenid::upgrade: call(g.p_LevelupLayer, &LevelupLayer::backClick); break;
    case screenid::stageSelect: call(g.p_HelloWorld, &HelloWorld::backClick); break;
    // The about screen, like the daily reward below, has its Enter handler called for Back too.
    case screenid::about: call(g.p_AboutLayer, &AboutLayer::enterClick); break;
    // Unlike Enter, Back does not look at `revealed`: backClick is called in either state of the
    // menu.
    case screenid::mainMenu: call(g.p_MenuLayer, &MenuLayer::backClick); break;
    case screenid::planeSelect: call(g.p_SelectScene, &SelectScene::backClick); break;
    case screenid::dailyReward: call(g.p_MeiRiJiangLi, &MeiRiJiangLi::enterClick); break;
    case screenid::vip: call(g.p_VIPLayer, &VIPLayer::backClick); break;
    case screenid::settings: call(g.p_SheZhiLayer, &SheZhiLayer::backClick); break;
    case screenid::help: call(g.p_HelpLayer, &HelpLayer::backClick); break;
    case screenid::cardFlip: call(g.p_FanPaiLayer, &FanPaiLayer::backClick); break;
    case screenid::result: call(g.p_WinOrLoseLayer, &WinOrLoseLayer::backClick); break;
    case screenid::exitConfirm: call(g.p_ExitLayer, &ExitLayer::backClick); break;
    default: break;
    }
}

// The released arrows test the ids of their column in ascending order, re-reading
// `jiemianID` before each test and calling every match.
void keyUp2() {
    // If a handler sets jiemianID to an id tested further down, that screen's handler runs for the
    // same key as well. Moving from battle to pause inside GameLayer::upClick, for example, would
    // also call StopLayer::upClick. Turning the tests into a switch or an else chain would change
    // that.
    Global& g = reg();
    if (jiemianID == screenid::battle) call(g.p_GameLayer, &GameLayer::upClick);
    if (jiemianID == screenid::pause) call(g.p_StopLayer, &StopLayer::upClick);
    if (jiemianID == screenid::upgrade) call(g.p_LevelupLayer, &LevelupLayer::upClick);
    if (jiemianID == screenid::stageSelect) call(g.p_HelloWorld, &HelloWorld::upClick);
    if (jiemianID == screenid::planeSelect) call(g.p_SelectScene, &SelectScene::upClick);
}

// Takes the same five screens as keyUp2, in the same order, so the two vertical arrows stay
// symmetrical.
void keyDown2() {
    Global& g = reg();
    if (jiemianID == screenid::battle) call(g.p_GameLayer, &GameLayer::downClick);
    if (jiemianID == screenid::pause) call(g.p_StopLayer, &StopLayer::downClick);
    if (jiemianID == screenid::upgrade) call(g.p_LevelupLayer, &LevelupLayer::downClick);
    if (jiemianID == screenid::stageSelect) call(g.p_HelloWorld, &HelloWorld::downClick);
    if (jiemianID == screenid::planeSelect) call(g.p_SelectScene, &SelectScene::downClick);
}

// The horizontal arrows have their own set: the main menu and card flip take them, while pause and
// stage select do not and ignore them.
void keyLeft2() {
    Global& g = reg();
    if (jiemianID == screenid::battle) call(g.p_GameLayer, &GameLayer::leftClick);
    if (jiemianID == screenid::upgrade) call(g.p_LevelupLayer, &LevelupLayer::leftClick);
    if (jiemianID == screenid::mainMenu) call(g.p_MenuLayer, &MenuLayer::leftClick);
    if (jiemianID == screenid::planeSelect) call(g.p_SelectScene, &SelectScene::leftClick);
    if (jiemianID == screenid::cardFlip) call(g.p_FanPaiLayer, &FanPaiLayer::leftClick);
}

void keyRight2() {
    Global& g = reg();
    if (jiemianID == screenid::battle) call(g.p_GameLayer, &GameLayer::rightClick);
    if (jiemianID == screenid::upgrade) call(g.p_LevelupLayer, &LevelupLayer::rightClick);
    if (jiemianID == screenid::mainMenu) call(g.p_MenuLayer, &MenuLayer::rightClick);
    if (jiemianID == screenid::planeSelect) call(g.p_SelectScene, &SelectScene::rightClick);
    if (jiemianID == screenid::cardFlip) call(g.p_FanPaiLayer, &FanPaiLayer::rightClick);
}

// Keys that only the battle screen takes.
void battleOnly(void (GameLayer::*method)()) {
    // On another screen the key is dropped without touching the battle layer, even if its slot is
    // still filled.
    if (jiemianID == screenid::battle) call(reg().p_GameLayer, method);
}

struct NamedKey {
    const char* name;
    HostKey key;
};
// Both lookups below walk this one table, which keeps name-to-key and key-to-name consistent. A
// HostKey added without a row here can't be named in a script and formats as an empty name.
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
    // There is no default, so a compiler with switch warnings on can point out an enumerator that
    // lacks a route.
    switch (k) {
    // The four *1 arrows reach the battle only; other screens react to arrows solely through the
    // *2 entries.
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
    // This is the same GameLayer method that Enter reaches in battle, so the two keys act alike
    // there.
    case HostKey::YinUp: battleOnly(&GameLayer::Key_1); break;
    case HostKey::YinDown: battleOnly(&GameLayer::Key_3); break;
    case HostKey::ShouB: battleOnly(&GameLayer::Key_5); break;
    }
}

bool hostKeyFromName(const std::string& name, HostKey& out) {
    // The comparison is exact and case-sensitive: "KeyUp1" matches, "keyup1" and "Up1" do not.
    // When nothing matches, `out` keeps its old value.
    for (const NamedKey& n : kNames)
        if (name == n.name) {
            out = n.key;
            return true;
        }
    return false;
}

const char* hostKeyName(HostKey k) {
    // The returned pointer refers to a string literal in the table, so callers may keep it and
    // must not free it.
    for (const NamedKey& n : kNames)
        if (n.key == k) return n.name;
    // An empty string rather than null, so the result can be appended to a std::string without a
    // test.
    return "";
}
