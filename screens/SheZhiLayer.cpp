/*
 * Draws the sound switch over a dimmed screen and flips the shared music and effects flags. Keys
 * and touches share one path: OnNext goes through enterClick to toggle, OnBack through backClick.
 * Both act only while jiemianID is the settings id, which init sets and backClick gives up.
 */
#include "screens/SheZhiLayer.h"

#include "screens/ScreenKit.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using namespace eng;

SheZhiLayer* SheZhiLayer::create() { return screens::make<SheZhiLayer>(); }

Scene* SheZhiLayer::scene() { return screens::sceneWith<SheZhiLayer>(); }

bool SheZhiLayer::init() {
    if (!Layer::init()) return false;
    jiemianID = screenid::settings;
    Singleton<Global>::instance()->p_SheZhiLayer = this;
    addChild(LayerColor::create(Color4B{0, 0, 0, 216}));

    Sprite* board = screens::picture("shezhiBJ.png");
    board->setPosition(640, 360);
    addChild(board, 1);

    // One menu takes every touch on the panel: the check mark on top toggles, the
    // invisible full-screen area under it closes, and the blocker under both keeps
    // touches away from the menu screen.
    MenuItemSprite* closeArea = nullptr;
    Menu* menu = screens::touchCover("tc.png", 100, nullptr, screens::kPanelTouchPriority);
    MenuItemSprite* close = screens::button("VIPhuoqu.png", [this](Ref* s) { OnBack(s); });
    close->setPosition(640, 360);
    close->setScale(100);
    for (Node* img : {close->getNormalImage(), close->getSelectedImage(), close->getDisabledImage()})
        img->setOpacity(0);
    closeArea = close;
    menu->addItem(closeArea, 1);
    checkMark = screens::button("duigou.png", [this](Ref* s) { OnNext(s); });
    checkMark->setPosition(755, 344);
    menu->addItem(checkMark, 2);
    addChild(menu, 2);
    // The flags outlive the panel, so the mark is drawn from the current setting on every opening.
    showCheck(sound_on_off);
    return true;
}

void SheZhiLayer::showCheck(bool on) {
    uint8_t o = on ? 255 : 0;
    checkMark->setOpacity(o);
    for (Node* img : {checkMark->getNormalImage(), checkMark->getSelectedImage(), checkMark->getDisabledImage()})
        if (img) img->setOpacity(o);
}

void SheZhiLayer::toggle() {
    // Each flag is inverted on its own, so the two stay equal only if they start equal.
    bool musicWasOn = music_on_off;
    music_on_off = !music_on_off;
    sound_on_off = !sound_on_off;
    if (musicWasOn)
        GameSound::StopMusic();
    else
        GameSound::MusicPlay(0, true);
    // Tested after the flip: switching on is confirmed by a sound, switching off stays silent.
    if (sound_on_off) GameSound::PlayEddects(0);
    showCheck(sound_on_off);
}

void SheZhiLayer::enterClick() {
    if (jiemianID != screenid::settings) return;
    toggle();
}

void SheZhiLayer::backClick() {
    if (jiemianID != screenid::settings) return;
    // Changing the id first makes a second Back or a late touch return at the guard above.
    jiemianID = screenid::mainMenu;
    // Found by tag, which init does not set: whoever opens the panel must add it to the running
    // scene with kTag.
    screens::removeFromRunningScene(kTag);
}

void SheZhiLayer::OnNext(Ref*) { enterClick(); }
void SheZhiLayer::OnBack(Ref*) { backClick(); }
