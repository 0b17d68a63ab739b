#pragma once
// The plane select (screen id 7, scene family 3): three planes side by side, picked with
// Left and Right on the plane row; Enter moves the focus to the button row (VIP, launch).
// The chosen plane flies off the top and the upgrade screen opens. Left to right the
// planes are FlyType 1, 3 and 2.
#include "engine/core/Ref.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class SelectScene : public eng::Layer {
public:
    static SelectScene* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void upClick();
    virtual void downClick();
    virtual void leftClick();
    virtual void rightClick();
    virtual void enterClick();
    virtual void backClick();

    // The platform's menu key does nothing here.
    void keyMenuClicked() override {}

    bool onTouchBegan(eng::Touch* t) override;
    void onTouchEnded(eng::Touch* t) override;
    void onTouchCancelled(eng::Touch* t) override;

    // Shows the selected position: FlyType, light beam, name picture, enlarged plane.
    void _updateICONpos();
    // Per frame: puts the cursor on the focused spot (and the focus marks of the buttons).
    void _updateICONpos2(float dt);
    // Launch: effect 4, the other planes hidden, the chosen one flies up 500 in 0.4 s.
    void planeRunAction();
    // The launch move has ended: on to the upgrade screen.
    void callback();
    void openVIP();

    int selectIndex = 1; // selected position 1..3 (left, middle, right)
    int focusRow = 1;    // 1 planes, 2 buttons
    int focusCol = 1;    // planes: 1..3; buttons: 2 VIP, 3 launch
    bool launching = false;

    eng::RefVector<eng::Sprite> planes; // right, left, middle (the launch step's order)
    eng::Sprite* leftPlane = nullptr;
    eng::Sprite* middlePlane = nullptr;
    eng::Sprite* rightPlane = nullptr;
    eng::Sprite* lightBeam = nullptr;   // "xuanzeguangshu.png"
    eng::Sprite* namePicture = nullptr; // name of the selected plane
    eng::Sprite* cursor = nullptr;      // "jiantou.png"
    eng::MenuItemSprite* launchButton = nullptr; // "SelectScene/cjzd.png"
    eng::MenuItemSprite* vipButton = nullptr;    // "vip1.png"
    eng::Menu* vipMenu = nullptr;                // touch disabled

    static constexpr int kVipTag = 666;

private:
    int activeTouch_ = -1;
};
