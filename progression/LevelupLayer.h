#pragma once
// The upgrade screen between the plane select and the battle: coins buy levels of the
// five plane attributes (firepower, armour, wingmen, bomb, charged shot), with the
// levels recommended for the stage of the most recent battle blinking under the lit
// bars. Screen id 3.
#include "engine/scene/Labels.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class LevelupLayer : public eng::Layer {
public:
    static LevelupLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void upClick();
    virtual void downClick();
    virtual void leftClick();
    virtual void rightClick();
    virtual void enterClick();
    virtual void backClick();

    // Touch callbacks of the buttons.
    void OnHL(eng::Ref* sender);
    void OnHJ(eng::Ref* sender);
    void OnLJ(eng::Ref* sender);
    void OnDZ(eng::Ref* sender);
    void OnXL(eng::Ref* sender);
    void OnNext(eng::Ref* sender);
    void OnBack(eng::Ref* sender);

    // Redraws the five lit bars and disables the buttons of rows at their top level.
    void DLvUP();
    // Shows the levels recommended for stage `LEVEL` on the recommendation bars.
    void DLvTuiJian();
    // Every frame: puts the selection arrow on the selected row.
    void _updateICON_pos(float dt);
    // Leaves forward, to the battle.
    void _level_next();

    // Rows 1-5 are the attributes, 6 the next button.
    static constexpr int kRows = 5;
    static constexpr int kMaxSegments = 9;
    // Top level of a row (1-5): 9 for firepower, 5 for the others.
    static int topLevel(int row);
    // Price of the next level of a row at level `level` (the charged shot reads entry
    // 10 + level of the price table).
    static int priceOf(int row, int level);
    // Recommended level of a row (1-5) before stage `stage` (1-9).
    static int recommended(int stage, int row);
    // The level global of a row (1-5).
    static int& levelOf(int row);

    int selectRow = 1;                                   // 1..6
    eng::LabelAtlas* priceLabel[kRows] = {};             // price of the next level
    eng::MenuItemSprite* upButton[kRows] = {};           // the upgrade buttons
    eng::Sprite* tuijianBar[kRows][kMaxSegments] = {};   // recommendation segments
    eng::Sprite* litBar[kRows][kMaxSegments] = {};       // current-level segments
    eng::Sprite* arrow = nullptr;                        // selection arrow
    eng::MenuItemSprite* nextButton = nullptr;           // row 6

private:
    // Buys the next level of row 1-5 (the key and the touch path alike).
    void upgradeRow(int row);
    void leave(bool forward);
};
