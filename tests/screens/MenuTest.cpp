// Main menu and its panels, driven by remote keys from the logo on.
#include "engine/host/HostBridge.h"
#include "engine/scene/Menu.h"
#include "progression/MeiRiJiangLi.h"
#include "screens/AboutLayer.h"
#include "screens/ExitLayer.h"
#include "screens/HelloWorld.h"
#include "screens/HelpLayer.h"
#include "screens/MenuLayer.h"
#include "screens/SheZhiLayer.h"
#include "tests/screens/ScreenFixture.h"

namespace {

// Drives a real running game from the logo to the main menu and through its panels, checking which
// screen has the keys, which panel is attached and which sounds were requested. jiemianID tells
// who has the keys; opening or closing a panel changes it inside the key call, while a scene swap
// needs one more frame. Right moves the selection round a ring of start, settings, about, exit and
// help, and left goes the other way. The first Enter or touch is spent on revealing the entries,
// so the arrows work only after it.
class MenuTest : public ScreenFixture {
protected:
    // From the logo to the menu, then the first Enter.
    MenuLayer* revealedMenu() {
        // At 60 frames a second the logo takes 120 frames, so 125 leaves five spare for the scene
        // swap.
        frames(125); // the logo's two seconds
        EXPECT_EQ(jiemianID, screenid::mainMenu);
        MenuLayer* m = reg().p_MenuLayer;
        EXPECT_NE(m, nullptr);
        enter();
        // ASSERT macros cannot be used in a function that returns a value, so a null menu does not
        // stop the helper here; the m && test keeps it from being dereferenced.
        EXPECT_TRUE(m && m->revealed);
        return m;
    }
};

TEST_F(MenuTest, FirstEnterRevealsAndSwitchesTrackThenStartOpensStageSelectWithDailyReward) {
    frames(125);
    ASSERT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(CanvasIndex, 4);
    MenuLayer* m = reg().p_MenuLayer;
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->revealed);
    // Nothing has cleared the audio record since the game started, so a count of 1 also shows that
    // the title track was not requested twice.
    EXPECT_EQ(countEnding(music(), "sound/GameLogo.mp3:loop"), 1);
    EXPECT_EQ(m->startItem->getScale(), 0.0f);

    // Drops the title track's own request, so that the list read below holds only what this Enter
    // causes.
    clearSound();
    enter();
    EXPECT_TRUE(m->revealed);
    EXPECT_EQ(m->selectIndex, MenuLayer::kStart);
    EXPECT_FALSE(m->startPrompt->isVisible());
    EXPECT_EQ(m->startItem->getScale(), 1.0f);
    EXPECT_EQ(m->helpItem->getScale(), 0.0f);  // never drawn
    EXPECT_EQ(m->aboutItem->getScale(), 0.0f); // never drawn
    // Track 3 gives way to track 0.
    const auto mus = music();
    // This has to be an ASSERT, because the next lines index the list. The order matters too: the
    // old track stops before the new one is requested.
    ASSERT_EQ(mus.size(), 2u);
    EXPECT_EQ(mus[0], "stop");
    EXPECT_TRUE(ends(mus[1], "sound/sea.mp3:loop"));
    EXPECT_TRUE(effects().empty());

    enter();
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    // The scene is replaced at the next frame, so front() would still look at the menu without
    // this step.
    frames(1);
    EXPECT_NE(front<HelloWorld>(), nullptr);
    EXPECT_EQ(reg().p_HelloWorld, front<HelloWorld>());
    ASSERT_NE(running()->getChildByTag(1), nullptr);
    EXPECT_NE(dynamic_cast<MeiRiJiangLi*>(running()->getChildByTag(1)), nullptr);
    // A fresh profile has a reward due: the daily panel has the keys.
    EXPECT_EQ(jiemianID, screenid::dailyReward);
    EXPECT_EQ(CanvasIndex, 2);
    // onDisk() reads through a second connection and gives -999 for a missing key, so a 1 here
    // proves that the value was written to the file and not just held in memory.
    EXPECT_EQ(onDisk("nowIndex"), 1);
    EXPECT_EQ(onDisk("selectIndex"), 1);
}

TEST_F(MenuTest, LeftFromStartSelectsTheHiddenHelpAndAgainTheExit) {
    MenuLayer* m = revealedMenu();
    left();
    EXPECT_EQ(m->selectIndex, MenuLayer::kHelp);
    clearSound();
    enter();
    // No frame is run between the key and this check: the panel is attached and takes the keys
    // within the key call.
    EXPECT_EQ(jiemianID, screenid::help);
    ASSERT_NE(running()->getChildByTag(HelpLayer::kTag), nullptr);
    EXPECT_EQ(reg().p_HelpLayer, running()->getChildByTag(HelpLayer::kTag));
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);

    // Help closes on Enter, silently, and gives the keys back to the menu.
    clearSound();
    enter();
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(running()->getChildByTag(HelpLayer::kTag), nullptr);
    EXPECT_TRUE(effects().empty());
    frames(2);

    left();
    EXPECT_EQ(m->selectIndex, MenuLayer::kExit);
    // Two steps right from exit pass help and land on start, which closes the ring in the other
    // direction.
    right();
    right();
    EXPECT_EQ(m->selectIndex, MenuLayer::kStart);
}

TEST_F(MenuTest, HelpClosedWithBackOrATouchToo) {
    MenuLayer* m = revealedMenu();
    left();
    enter();
    ASSERT_EQ(jiemianID, screenid::help);
    back();
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    frames(1);
    // Closing the panel leaves the selection on help, so Enter opens it again without an arrow.
    enter();
    ASSERT_EQ(jiemianID, screenid::help);
    frames(1);
    tap(100, 600);
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(running()->getChildByTag(HelpLayer::kTag), nullptr);
    frames(1);
    EXPECT_EQ(m->selectIndex, MenuLayer::kHelp);
}

TEST_F(MenuTest, RightFromAboutWrapsToExitWhoseConfirmationClosesOnBackAndQuitsOnEnter) {
    MenuLayer* m = revealedMenu();
    right();
    right();
    EXPECT_EQ(m->selectIndex, MenuLayer::kAbout);
    enter();
    EXPECT_EQ(jiemianID, screenid::about);
    ASSERT_NE(dynamic_cast<AboutLayer*>(running()->getChildByTag(AboutLayer::kTag)), nullptr);
    clearSound();
    back(); // Back does what Enter does on the about panel
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(running()->getChildByTag(AboutLayer::kTag), nullptr);
    // Unlike help, which closes silently, the about panel requests the confirm click as it closes.
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    frames(1);

    right();
    EXPECT_EQ(m->selectIndex, MenuLayer::kExit);
    enter();
    EXPECT_EQ(jiemianID, screenid::exitConfirm);
    ExitLayer* exitPanel = reg().p_ExitLayer;
    ASSERT_NE(exitPanel, nullptr);
    // This panel hangs under the menu layer, whereas help, about and settings are children of the
    // running scene. That is why its removal is checked below among the children of m.
    EXPECT_EQ(exitPanel->getParent(), m);
    back();
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    // The panel leaves at the next frame.
    EXPECT_EQ(exitPanel->getParent(), m);
    frames(1);
    // Searches by type instead of following exitPanel, which may no longer point to a live object
    // once the frame has removed the panel.
    for (eng::Node* n : m->getChildren()) EXPECT_EQ(dynamic_cast<ExitLayer*>(n), nullptr);
    EXPECT_FALSE(eng::Director::instance().endRequested());

    enter();
    ASSERT_EQ(jiemianID, screenid::exitConfirm);
    frames(1);
    tap(840, 97); // the settings entry under the panel does not react
    EXPECT_EQ(jiemianID, screenid::exitConfirm);
    EXPECT_EQ(running()->getChildByTag(SheZhiLayer::kTag), nullptr);
    enter();
    // The request to end is visible at once; no frame has to run after Enter.
    EXPECT_TRUE(eng::Director::instance().endRequested());
}

TEST_F(MenuTest, AboutClosesOnATouchWithTheConfirmClick) {
    revealedMenu();
    right();
    right();
    enter();
    ASSERT_EQ(jiemianID, screenid::about);
    frames(1);
    clearSound();
    tap(1200, 50);
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(running()->getChildByTag(AboutLayer::kTag), nullptr);
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
}

TEST_F(MenuTest, SettingsToggledTwiceTurnsSoundOffThenOnAgain) {
    MenuLayer* m = revealedMenu();
    right();
    EXPECT_EQ(m->selectIndex, MenuLayer::kSettings);
    enter();
    ASSERT_EQ(jiemianID, screenid::settings);
    SheZhiLayer* panel = reg().p_SheZhiLayer;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(running()->getChildByTag(SheZhiLayer::kTag), panel);
    // The mark is hidden through its opacity, not its visibility: 255 means sound on and 0 means
    // off.
    EXPECT_EQ(panel->checkMark->getNormalImage()->getOpacity(), 255);

    clearSound();
    enter();
    EXPECT_FALSE(music_on_off);
    EXPECT_FALSE(sound_on_off);
    // The whole list is compared, so switching off must request one stop and nothing else. It
    // makes no click, while switching on again below makes one.
    EXPECT_EQ(music(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(panel->checkMark->getNormalImage()->getOpacity(), 0);

    clearSound();
    enter();
    EXPECT_TRUE(music_on_off);
    EXPECT_TRUE(sound_on_off);
    const auto mus = music();
    // Switching on only starts the track. There is no stop before it, unlike the track change when
    // the menu is revealed.
    ASSERT_EQ(mus.size(), 1u);
    EXPECT_TRUE(ends(mus[0], "sound/sea.mp3:loop"));
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    EXPECT_EQ(panel->checkMark->getNormalImage()->getOpacity(), 255);

    back();
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(running()->getChildByTag(SheZhiLayer::kTag), nullptr);
    frames(1);
    // The selection is still on settings after the panel closes, so one step right reaches about.
    right();
    EXPECT_EQ(m->selectIndex, MenuLayer::kAbout);
}

TEST_F(MenuTest, SettingsTouchesToggleOnTheMarkAndCloseElsewhere) {
    revealedMenu();
    right();
    enter();
    ASSERT_EQ(jiemianID, screenid::settings);
    frames(1);
    // This point lies on the check mark. A touch there flips the sound and keeps the panel open,
    // so the same touch can be repeated; the later one at (200, 600) misses the mark and closes
    // it.
    tap(755, 344);
    EXPECT_FALSE(sound_on_off);
    EXPECT_EQ(jiemianID, screenid::settings);
    tap(755, 344);
    EXPECT_TRUE(sound_on_off);
    tap(200, 600);
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(running()->getChildByTag(SheZhiLayer::kTag), nullptr);
}

TEST_F(MenuTest, SoundOffIsKeptWhenThePanelClosesAndMenuClicksGoSilent) {
    revealedMenu();
    right();
    enter();
    enter(); // off
    back();
    frames(1);
    // Clears what the toggle and the closing requested, so that the empty list below speaks only
    // for the arrow and for opening the about panel.
    clearSound();
    right(); // about
    enter();
    EXPECT_EQ(jiemianID, screenid::about);
    EXPECT_TRUE(effects().empty());
}

TEST_F(MenuTest, BackCallsTheLobbyInEitherStateAndChangesNothing) {
    frames(125);
    MenuLayer* m = reg().p_MenuLayer;
    ASSERT_NE(m, nullptr);
    // The bridge is a single shared instance whose count may already be above zero, so the test
    // compares with a starting value and not with fixed numbers.
    const int before = eng::HostBridge::instance().callsAttempted();
    back();
    EXPECT_EQ(eng::HostBridge::instance().callsAttempted(), before + 1);
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_FALSE(m->revealed);
    EXPECT_TRUE(m->startPrompt->isVisible());
    // Arrows do nothing in the title state.
    left();
    right();
    EXPECT_EQ(m->selectIndex, MenuLayer::kStart);

    enter();
    back();
    EXPECT_EQ(eng::HostBridge::instance().callsAttempted(), before + 2);
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    // Gives a scene swap the frame it would need to take effect; finding the same menu object
    // afterwards shows that Back requested none.
    frames(1);
    EXPECT_EQ(front<MenuLayer>(), m);
}

TEST_F(MenuTest, OnlyLeftAndRightReleasesMoveTheMenu) {
    MenuLayer* m = revealedMenu();
    up();
    down();
    // The menu acts on the release, so a full left(), which sends Left1 and then Left2, moves one
    // step and not two.
    key(HostKey::Left1); // a press alone does nothing off the battle
    key(HostKey::Menu);
    EXPECT_EQ(m->selectIndex, MenuLayer::kStart);
    key(HostKey::Left2);
    EXPECT_EQ(m->selectIndex, MenuLayer::kHelp);
}

TEST_F(MenuTest, TouchingTheTitleRevealsAndTheStartEntryStarts) {
    frames(125);
    MenuLayer* m = reg().p_MenuLayer;
    ASSERT_NE(m, nullptr);
    tap(900, 500);
    EXPECT_TRUE(m->revealed);
    frames(1);
    // The spinning start entry at (640, 97).
    clearSound();
    // A single touch on the entry both selects and starts; no Enter follows it.
    tap(640, 97);
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    frames(1);
    EXPECT_NE(front<HelloWorld>(), nullptr);
}

} // namespace
