/*
 * Shows a framed text picture over a dimmed scene and holds the shared `jiemianID` while it is
 * open, so the menu beneath ignores its own input. Keys and the touch cover both end in
 * enterClick, which gives the id back to the main menu and takes the panel off the running scene
 * by its tag.
 */
#include "screens/AboutLayer.h"

#include "screens/ScreenKit.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using namespace eng;

AboutLayer* AboutLayer::create() { return screens::make<AboutLayer>(); }

Scene* AboutLayer::scene() { return screens::sceneWith<AboutLayer>(); }

bool AboutLayer::init() {
    if (!Layer::init()) return false;
    jiemianID = screenid::about;
    Singleton<Global>::instance()->p_AboutLayer = this;
    addChild(LayerColor::create(Color4B{0, 0, 0, 216}));

    Sprite* frame = screens::picture("buy/stopbj.png");
    frame->setPosition(640, 360);
    addChild(frame, 1);
    Sprite* title = screens::picture("buy/game_guanyu.png");
    title->setPosition(640, 564);
    addChild(title, 2);
    Sprite* text = screens::picture("gy.png");
    text->setPosition(640, 360);
    addChild(text, 2);

    // The frame picture blown up and invisible: a touch anywhere closes.
    addChild(screens::touchCover("buy/stopbj.png", 500, [this](Ref* s) { OnNext(s); },
                                 screens::kPanelTouchPriority),
             5);
    return true;
}

// Back is routed here too.
void AboutLayer::enterClick() {
    // The first close changes the id, so a second key press or touch stops here without another
    // click or removal.
    if (jiemianID != screenid::about) return;
    GameSound::PlayEddects(0);
    jiemianID = screenid::mainMenu;
    screens::removeFromRunningScene(kTag);
}

void AboutLayer::OnNext(Ref*) { enterClick(); }
