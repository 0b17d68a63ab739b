#pragma once
// The stage select (screen id 4, scene family 2): one of the nine stages at a time as a
// large picture, stepped with Up and Down (wrapping), greyed with the lock panels slid in
// while locked, and started with Enter when unlocked. A locked stage also shows a padlock
// on its picture and a dimmed start button. Always the only layer of a new scene.
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class CFontNumber;

class HelloWorld : public eng::Layer {
public:
    static HelloWorld* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void upClick();
    virtual void downClick();
    virtual void enterClick();
    virtual void backClick();

    // The platform's menu key does nothing here.
    void keyMenuClicked() override {}

    // Starting: enterClick runs kaishiyouxi1, which starts an unlocked stage (callBack).
    void kaishiyouxi1();
    void callBack();
    // Re-reads "jinbi_num" into `jinbi_num` and shows it on the coin counter.
    void jinbi_scurr();
    // The upgrade-level panel: recommended levels for the selected stage, and the lit
    // levels (min(level, recommended)). Defined with the upgrade screen, which owns the
    // recommendation table; this screen builds the segments they show and hide.
    void DLvTuiJian();
    void DLvUP();

    // The stage table: selection 1..9 -> picture.
    static const char* stagePicture(int stage);
    bool isUnlocked(int stage) const { return stage <= unlockedCount; }

    int unlockedCount = 1; // copy of "nowIndex", re-read on every selection change
    int selectIndex = 1;   // the stage on show, 1..9

    eng::Sprite* stageSprite = nullptr;  // the stage picture, scale 1.7
    eng::Sprite* leftPanel = nullptr;    // "cj04.png", carries the lock picture
    eng::Sprite* rightPanel = nullptr;   // flipped copy
    eng::Sprite* centreButton = nullptr; // "cj02.png"
    eng::Sprite* startRing = nullptr;    // "cj01.png", turning behind it
    eng::Sprite* ringCover = nullptr;    // "cj03.png"
    eng::Sprite* stageLock = nullptr;    // "suo.png" on the stage picture, shown while locked
    CFontNumber* coinCounter = nullptr;  // also `jinbiFont2`

    // Upgrade-level panel rows: firepower (9 segments), armour, wingmen, bomb (5 each).
    static constexpr int kRows = 4;
    static constexpr int kMaxSegments = 9;
    static constexpr int kSegments[kRows] = {9, 5, 5, 5};
    eng::Sprite* tuijianSeg[kRows][kMaxSegments] = {}; // recommendation, "t01.png"
    eng::Sprite* litSeg[kRows][kMaxSegments] = {};     // lit level, "t02.png", drawn over

    // Slide of the lock panels: 0.06 s, eased out at rate 2.
    static constexpr float kSlideSeconds = 0.06f;
    static constexpr float kLockedX = -17, kOpenX = -417;

private:
    void showSelection();
    void buildLevelPanel();
    // Padlock on the picture and dimmed start button while the stage is locked.
    void showLockedLook(bool locked);
};
