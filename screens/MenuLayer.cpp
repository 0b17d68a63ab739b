/*
 * Runs the main menu in two states: a title prompt, then a row of buttons that reveal() brings up
 * once. Keys move `selectIndex` and touches name an entry directly, but both reach choose(), which
 * opens a panel or replaces the scene. The shared `jiemianID` decides who may act: each input
 * method returns unless it holds the main menu id, which a panel changes in its init and restores
 * when it closes.
 */
#include "screens/MenuLayer.h"

#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "progression/MeiRiJiangLi.h"
#include "screens/AboutLayer.h"
#include "screens/ExitLayer.h"
#include "screens/HelloWorld.h"
#include "screens/HelpLayer.h"
#include "screens/ScreenKit.h"
#include "screens/SheZhiLayer.h"
#include "shell/GameAndroidManager.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using namespace eng;

MenuLayer* MenuLayer::create() { return screens::make<MenuLayer>(); }

Scene* MenuLayer::scene() { return screens::sceneWith<MenuLayer>(); }

bool MenuLayer::init() {
    if (!Layer::init()) return false;
    jiemianID = screenid::mainMenu;
    Singleton<Global>::instance()->p_MenuLayer = this;
    Levelup_type = 0;
    jinbi_num = SettingsStore::instance().getInteger(skey::jinbi_num);
    CanvasIndex = 4;

    GameSound::setSoundMax(1.0f);
    GameSound::setEffectsMax(1.0f);
    // Whatever an earlier screen was playing is stopped before track 3 starts looping for the
    // title state; reveal() later swaps it for track 0.
    GameSound::StopMusic();
    GameSound::MusicPlay(3, true);

    SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");

    background = screens::picture("main.jpg");
    background->setPosition(640, 360);
    addChild(background);

    startPrompt = screens::picture("go_text.png");
    startPrompt->setPosition(640, 59);
    // One cycle lasts 0.75 s: a quarter second down to opacity 100, a quarter back to 255, and a
    // quarter at rest.
    startPrompt->runAction(RepeatForever::create(
        Sequence::create(FadeTo::create(0.25f, 100), FadeTo::create(0.25f, 255), DelayTime::create(0.25f))));
    addChild(startPrompt);

    notice = screens::picture("jiankangytouxi.png");
    notice->setPosition(640, 11);
    addChild(notice);

    // The title state's touch area: the prompt picture blown up to cover the screen.
    titleArea = screens::button("go_text.png", [this](Ref* s) { OnKaiShi(s); });
    titleArea->setPosition(640, 59);
    titleArea->setScale(500);
    for (Node* img : {titleArea->getNormalImage(), titleArea->getSelectedImage(), titleArea->getDisabledImage()})
        img->setOpacity(0);
    titleArea->setOpacity(0);

    exitItem = screens::button("menu_tuichu.png", [this](Ref* s) { OnTuiChu(s); });
    exitItem->setPosition(440, 97);
    startItem = screens::button("menu_kaishiyouxi.png", [this](Ref* s) { OnKaiShi2(s); });
    startItem->setPosition(640, 97);
    // Only the button picture turns, once per second. The arrow is a separate sprite added to the
    // layer at a higher z, so it stays upright on top.
    startItem->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    settingsItem = screens::button("menu_shehzi.png", [this](Ref* s) { OnSheZhi(s); });
    settingsItem->setPosition(840, 97);
    helpItem = screens::button("menu_bangzhu.png", [this](Ref* s) { OnHelp(s); });
    helpItem->setPosition(440, 97);
    aboutItem = screens::button("menu_guanyu.png", [this](Ref* s) { OnAbout(s); });
    aboutItem->setPosition(990, 97);
    // Until the reveal only the title area can be touched; help and about stay at
    // scale 0 for good (zero-sized, so they cannot be touched either).
    for (MenuItemSprite* it : {exitItem, startItem, settingsItem, helpItem, aboutItem}) it->setScale(0);

    Menu* menu = Menu::create(titleArea, exitItem, startItem, settingsItem, helpItem, aboutItem);
    menu->setPosition(0, 0);
    addChild(menu, 1);

    startArrow = screens::picture("menu_kaishijiantou.png");
    startArrow->setPosition(642, 97);
    startArrow->setScale(0);
    addChild(startArrow, 99);

    revealed = false;
    // Enter pressed straight after the reveal therefore starts the game, with no need to move the
    // selection first.
    selectIndex = kStart;
    return true;
}

// Switches from the title state to the button row, and nothing here switches back. The title area
// has to be disabled because it is blown up over the whole screen and shares one menu with the
// buttons, so it would compete with them for touches. Setting `revealed` makes further calls from
// enterClick2 and OnKaiShi return early, which keeps the music from restarting.
void MenuLayer::reveal() {
    titleArea->setEnabled(false);
    startPrompt->setVisible(false);
    notice->setVisible(true);
    exitItem->setScale(1.0f);
    settingsItem->setScale(1.0f);
    startItem->setScale(1.0f);
    startArrow->setScale(1.0f);
    GameSound::StopMusic();
    GameSound::MusicPlay(0, true);
    revealed = true;
}

void MenuLayer::enterClick2() {
    if (jiemianID != screenid::mainMenu || revealed) return;
    reveal();
}

void MenuLayer::OnKaiShi(Ref*) {
    if (jiemianID != screenid::mainMenu || revealed) return;
    reveal();
}

// The selection wraps within 1..5: from 3 Left gives 2, and from 1 it gives 5. Before the reveal
// it stays on the start entry.
void MenuLayer::leftClick() {
    if (!revealed || jiemianID != screenid::mainMenu) return;
    selectIndex = selectIndex <= 1 ? 5 : selectIndex - 1;
}

void MenuLayer::rightClick() {
    if (!revealed || jiemianID != screenid::mainMenu) return;
    selectIndex = selectIndex >= 5 ? 1 : selectIndex + 1;
}

void MenuLayer::enterClick() {
    if (jiemianID != screenid::mainMenu) return;
    GameSound::PlayEddects(0);
    choose(selectIndex);
}

// Carries out an entry for both keys and touches; callers check `jiemianID` and play the click
// first. The exit panel becomes a child of this layer and later removes itself from its parent.
// Help, settings and about are attached to the running scene instead, and are skipped when there
// is none. Help and about find themselves again by the tag given here, so 164 and 1 must match
// their kTag.
void MenuLayer::choose(int entry) {
    Director& director = Director::instance();
    Scene* running = director.getRunningScene();
    switch (entry) {
    case kExit:
        if (ExitLayer* panel = ExitLayer::create()) addChild(panel, 99999999);
        jiemianID = screenid::exitConfirm;
        break;
    case kHelp:
        if (running)
            if (HelpLayer* panel = HelpLayer::create()) running->addChild(panel, 0, 164);
        break;
    case kStart: {
        // Order matters: building the stage select sets `jiemianID` to its own id, so the reward
        // panel must be created afterwards or its claim on the keys would be overwritten.
        Scene* next = HelloWorld::scene();
        director.replaceScene(next);
        // The daily reward decides for itself whether it shows anything; it always
        // takes the keys first and hands them to the stage select when it is done.
        if (MeiRiJiangLi* panel = MeiRiJiangLi::create()) next->addChild(panel, 0, 1);
        break;
    }
    case kSettings:
        if (running)
            if (SheZhiLayer* panel = SheZhiLayer::create()) running->addChild(panel, 0, 163);
        break;
    case kAbout:
        if (running)
            if (AboutLayer* panel = AboutLayer::create()) running->addChild(panel, 0, 1);
        break;
    default:
        break;
    }
}

// Touch entries do what Enter does on them. They only act while the menu has the keys,
// so a finger cannot start a second screen from under an open panel.
void MenuLayer::OnKaiShi2(Ref*) {
    if (jiemianID != screenid::mainMenu) return;
    GameSound::PlayEddects(0);
    choose(kStart);
}

void MenuLayer::OnSheZhi(Ref*) {
    if (jiemianID != screenid::mainMenu) return;
    GameSound::PlayEddects(0);
    choose(kSettings);
}

void MenuLayer::OnHelp(Ref*) {
    if (jiemianID != screenid::mainMenu) return;
    GameSound::PlayEddects(0);
    choose(kHelp);
}

void MenuLayer::OnAbout(Ref*) {
    if (jiemianID != screenid::mainMenu) return;
    GameSound::PlayEddects(0);
    choose(kAbout);
}

// The exit button and the Back key both go to GameAndroidManager::DaTing without the click sound,
// while Enter on the exit entry opens ExitLayer through choose().
void MenuLayer::OnTuiChu(Ref*) {
    if (jiemianID != screenid::mainMenu) return;
    GameAndroidManager::DaTing();
}

void MenuLayer::backClick() {
    if (jiemianID != screenid::mainMenu) return;
    GameAndroidManager::DaTing();
}
