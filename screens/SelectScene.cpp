#include "screens/SelectScene.h"

#include "engine/actions/Action.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "progression/LevelupLayer.h"
#include "progression/VIPLayer.h"
#include "screens/HelloWorld.h"
#include "screens/ScreenKit.h"
#include "shell/GameSound.h"
#include "shell/Global.h"
#include "shell/Globals.h"

using namespace eng;

namespace {

struct PlaneSpot {
    const char* plane;
    const char* name;
    int flyType;
    const char* pedestal;
    float x;
};
// Left to right. The middle plane is FlyType 3, the right-hand one FlyType 2.
const PlaneSpot kSpots[3] = {
    {"SelectScene/feihuang.png", "SelectScene/fhzj.png", 1, "dizui02.png", 237},
    {"SelectScene/huanying.png", "SelectScene/hyzj.png", 3, "dizui01.png", 640},
    {"SelectScene/xunlei.png", "SelectScene/xlzj.png", 2, "dizui03.png", 1043},
};
constexpr float kPlaneY = 313, kPedestalY = 183, kBeamY = 431;

// Cursor spots: plane row columns 1..3, button row columns 2 and 3.
const Vec2 kPlaneCursor[3] = {{275, 250}, {681, 250}, {1084, 250}};
const Vec2 kVipCursor{949, 20};
const Vec2 kLaunchCursor{1181, 10};

// Focus marks of the button row: the focused button is drawn full and pulsing, the
// other dimmed.
constexpr int kPulseTag = 0x5e1;
constexpr uint8_t kDimmed = 110;

void setItemOpacity(MenuItemSprite* item, uint8_t o) {
    if (!item) return;
    for (Node* img : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
        if (img) img->setOpacity(o);
}

void setPulse(Node* n, bool on) {
    if (!n) return;
    bool running = n->getActionByTag(kPulseTag) != nullptr;
    if (on && !running) {
        Action* a = RepeatForever::create(
            Sequence::create(ScaleTo::create(0.4f, 1.12f), ScaleTo::create(0.4f, 1.0f)));
        a->setTag(kPulseTag);
        n->runAction(a);
    } else if (!on && running) {
        n->stopActionByTag(kPulseTag);
        n->setScale(1.0f);
    }
}

} // namespace

SelectScene* SelectScene::create() { return screens::make<SelectScene>(); }

Scene* SelectScene::scene() { return screens::sceneWith<SelectScene>(); }

bool SelectScene::init() {
    if (!Layer::init()) return false;
    // 1. Screen id, registry, touches.
    jiemianID = screenid::planeSelect;
    CanvasIndex = 3;
    Levelup_type = 0;
    Singleton<Global>::instance()->p_SelectScene = this;
    // The stage select loads the sheet before us; loading it again costs nothing and
    // keeps the screen whole when it is opened some other way.
    SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");
    setTouchPriority(0);
    setTouchSwallows(true);
    setTouchEnabled(true);

    // 2. Background, pedestals, light beam.
    Sprite* bg = screens::picture("SelectScene/cjbj.jpg");
    bg->setPosition(640, 360);
    addChild(bg);
    for (const PlaneSpot& s : kSpots) {
        Sprite* p = screens::picture(s.pedestal);
        p->setPosition(s.x, kPedestalY);
        addChild(p);
    }
    lightBeam = screens::picture("xuanzeguangshu.png");
    lightBeam->setPosition(237, kBeamY);
    addChild(lightBeam);

    // 3. The planes; the one left of 630 starts enlarged.
    Sprite* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = screens::picture(kSpots[i].plane);
        made[i]->setPosition(kSpots[i].x, kPlaneY);
        if (kSpots[i].x < 630) made[i]->setScale(1.1f);
        addChild(made[i], 100);
    }
    leftPlane = made[0];
    middlePlane = made[1];
    rightPlane = made[2];
    planes.pushBack(rightPlane);
    planes.pushBack(leftPlane);
    planes.pushBack(middlePlane);

    // 4. Name picture; step 10 shows the lit plane's name on it.
    namePicture = screens::picture("SelectScene/hyzj.png");
    namePicture->setPosition(298, 66);
    addChild(namePicture, 10000000); // over the bottom frame, where it sits

    // 5. Frames and title.
    Sprite* top = screens::picture("tou.png");
    top->setPosition(640, 654);
    addChild(top, 9999999);
    Sprite* bottom = screens::picture("touxia.png");
    bottom->setPosition(640, 108);
    addChild(bottom, 9999999);
    Sprite* title = screens::picture("xuanzhanji.png");
    title->setPosition(640, 685);
    addChild(title, 9999999);

    // 6. Back button.
    MenuItemSprite* back = screens::button("back.png", [this](Ref*) { backClick(); });
    back->setPosition(36, 687);
    Menu* backMenu = Menu::create(back);
    backMenu->setPosition(0, 0);
    addChild(backMenu, 999999999);

    // 7. Launch button.
    launchButton = screens::button("SelectScene/cjzd.png", [this](Ref*) {
        if (jiemianID != screenid::planeSelect || launching) return;
        planeRunAction();
    });
    launchButton->setPosition(1136, 55);
    Menu* launchMenu = Menu::create(launchButton);
    launchMenu->setPosition(0, 0);
    addChild(launchMenu, 999999999);

    // 8. VIP button: reached from the button row only (its menu takes no touches). It
    // is shown while the button row has the focus, so the player sees what Enter opens.
    vipButton = screens::button("vip1.png", [this](Ref*) { openVIP(); });
    vipButton->setPosition(0, 0);
    vipMenu = Menu::create(vipButton);
    vipMenu->setPosition(905, 68);
    vipMenu->setEnabled(false);
    vipMenu->setScale(0);
    addChild(vipMenu, 999999999);

    // 9. The cursor: blinking, moved to the focused spot every frame. Kept visible on
    // purpose (not scaled to 0): with a remote it is the TV focus mark of this screen.
    cursor = screens::picture("jiantou.png");
    cursor->setPosition(275, 250);
    cursor->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 100), FadeTo::create(0.5f, 255))));
    addChild(cursor, 1410065407);
    schedule("_updateICONpos2", [this](float dt) { _updateICONpos2(dt); });

    // 10. Start on the left plane.
    selectIndex = 1;
    FlyType = 1;
    focusRow = 1;
    focusCol = 1;
    _updateICONpos(); // the name under the lit plane is its own from the first frame
    _updateICONpos2(0);

    // 11. The "membership bought" notice, once.
    if (B_VIPtanchu) {
        Sprite* notice = screens::picture("goumaichenggong.png");
        notice->setPosition(640, 360);
        notice->setScale(0);
        addChild(notice, 276447231);
        notice->runAction(Sequence::create(DelayTime::create(0.16f), ScaleTo::create(0.66f, 2.0f),
                                           DelayTime::create(1.66f), ScaleTo::create(0.66f, 0.0f),
                                           RemoveSelf::create()));
        B_VIPtanchu = false;
    }
    return true;
}

void SelectScene::_updateICONpos() {
    const int i = (selectIndex >= 1 && selectIndex <= 3) ? selectIndex - 1 : 0;
    FlyType = kSpots[i].flyType;
    lightBeam->setPosition(kSpots[i].x, kBeamY);
    if (Texture2D* tex = TextureCache::instance().addImage(kSpots[i].name)) {
        namePicture->setTexture(tex);
        namePicture->setTextureRect(Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height));
    }
    leftPlane->setScale(i == 0 ? 1.1f : 1.0f);
    middlePlane->setScale(i == 1 ? 1.1f : 1.0f);
    rightPlane->setScale(i == 2 ? 1.1f : 1.0f);
}

void SelectScene::_updateICONpos2(float) {
    if (focusRow == 1) {
        int c = (focusCol >= 1 && focusCol <= 3) ? focusCol : 1;
        cursor->setPosition(kPlaneCursor[c - 1]);
    } else {
        cursor->setPosition(focusCol == 2 ? kVipCursor : kLaunchCursor);
    }
    // Focus marks of the button row.
    const bool buttons = focusRow == 2 && !launching;
    vipMenu->setScale(buttons ? 1.0f : 0.0f);
    const bool onVip = buttons && focusCol == 2;
    const bool onLaunch = buttons && focusCol == 3;
    setItemOpacity(vipButton, onVip ? 255 : kDimmed);
    setItemOpacity(launchButton, (!buttons || onLaunch) ? 255 : kDimmed);
    setPulse(vipButton, onVip);
    setPulse(launchButton, onLaunch);
}

void SelectScene::rightClick() {
    if (jiemianID != screenid::planeSelect || launching) return;
    if (focusRow == 1) {
        selectIndex = selectIndex >= 3 ? 1 : selectIndex + 1;
        focusCol = selectIndex;
        _updateICONpos();
    } else {
        focusCol = focusCol == 2 ? 3 : 2;
    }
}

void SelectScene::leftClick() {
    if (jiemianID != screenid::planeSelect || launching) return;
    if (focusRow == 1) {
        selectIndex = selectIndex <= 1 ? 3 : selectIndex - 1;
        focusCol = selectIndex;
        _updateICONpos();
    } else {
        focusCol = focusCol == 3 ? 2 : 3;
    }
}

void SelectScene::upClick() {
    if (jiemianID != screenid::planeSelect || launching) return;
    if (focusRow == 1) {
        focusRow = 2;
        focusCol = 2;
    } else {
        focusRow = 1;
        focusCol = selectIndex;
    }
    _updateICONpos();
}

void SelectScene::downClick() { upClick(); }

void SelectScene::enterClick() {
    if (jiemianID != screenid::planeSelect || launching) return;
    if (focusRow == 1) {
        focusRow = 2;
        focusCol = 2;
        return;
    }
    if (focusCol == 2)
        openVIP();
    else if (focusCol == 3)
        planeRunAction();
}

void SelectScene::openVIP() {
    // The panel goes on this screen's own scene: a key that arrives while the scene swap
    // to this screen is still pending must not put it on the outgoing scene.
    eng::Node* host = getParent() ? getParent() : Director::instance().getRunningScene();
    if (!host) return;
    _vip_index = 1;
    if (VIPLayer* panel = VIPLayer::create()) host->addChild(panel, 99999999, kVipTag);
}

void SelectScene::backClick() {
    if (jiemianID != screenid::planeSelect || launching) return;
    GameSound::PlayEddects(0);
    Director::instance().replaceScene(HelloWorld::scene());
}

void SelectScene::planeRunAction() {
    if (launching) return;
    launching = true;
    GameSound::PlayEddects(4);
    // Entries of the list: 0 right, 1 left, 2 middle.
    const std::size_t pick = selectIndex == 1 ? 1 : selectIndex == 2 ? 2 : 0;
    Sprite* chosen = planes.at(pick);
    for (std::size_t i = 0; i < planes.size(); ++i)
        if (i != pick) planes.at(i)->setVisible(false);
    chosen->setScale(1.1f);
    chosen->runAction(Sequence::create(MoveBy::create(0.4f, Vec2(0, 500)), CallFunc::create([this] { callback(); })));
    _updateICONpos2(0);
}

void SelectScene::callback() { Director::instance().replaceScene(LevelupLayer::scene()); }

bool SelectScene::onTouchBegan(Touch* t) {
    if (activeTouch_ != -1) return false; // only the first finger counts
    const Vec2 p = t->getLocation();
    if (p.y < 271 || p.y > 450) return false; // left to the menus
    activeTouch_ = t->id;
    if (jiemianID != screenid::planeSelect || launching) return true;
    for (Sprite* plane : {leftPlane, middlePlane, rightPlane}) {
        if (plane->boundingBox().containsPoint(p)) {
            selectIndex = p.x < 436 ? 1 : (p.x > 842 ? 3 : 2);
            focusRow = 1;
            focusCol = selectIndex;
            _updateICONpos();
            break;
        }
    }
    return true;
}

void SelectScene::onTouchEnded(Touch* t) {
    if (t->id == activeTouch_) activeTouch_ = -1;
}

void SelectScene::onTouchCancelled(Touch* t) {
    if (t->id == activeTouch_) activeTouch_ = -1;
}
