/*
 * Shows one help picture over a dimmed scene, holding `jiemianID` until Enter, Back or a touch
 * reaches backClick, which returns the id to the main menu and removes the panel.
 */
#include "screens/HelpLayer.h"

#include "screens/ScreenKit.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using namespace eng;

HelpLayer* HelpLayer::create() { return screens::make<HelpLayer>(); }

Scene* HelpLayer::scene() { return screens::sceneWith<HelpLayer>(); }

bool HelpLayer::init() {
    if (!Layer::init()) return false;
    jiemianID = screenid::help;
    Singleton<Global>::instance()->p_HelpLayer = this;
    addChild(LayerColor::create(Color4B{0, 0, 0, 216}));
    addChild(screens::touchCover("tc.png", 100, [this](Ref* s) { OnNext(s); }, screens::kPanelTouchPriority));
    Sprite* page = screens::picture("helpBJ.jpg");
    page->setPosition(640, 360);
    addChild(page);
    return true;
}

// Enter does exactly what Back does here.
void HelpLayer::enterClick() { backClick(); }

void HelpLayer::backClick() {
    if (jiemianID != screenid::help) return;
    jiemianID = screenid::mainMenu;
    // Removal goes by tag, so kTag must equal the 164 that MenuLayer::choose passes to addChild.
    screens::removeFromRunningScene(kTag);
}

void HelpLayer::OnNext(Ref*) { backClick(); }
