#pragma once
// The result panel of a lost stage, opened by the battle over itself (tag 1): the
// stage-failed title, the kill rate counted up one per frame next to two zero figures,
// and one way out, back to the stage select. Screen id 15.
#include "engine/scene/Labels.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class WinOrLoseLayer : public eng::Layer {
public:
    static WinOrLoseLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void leftClick();
    virtual void rightClick();
    virtual void enterClick();
    virtual void backClick();

    // Touch callback of the give-up button.
    void OnBack(eng::Ref* sender);
    // The count-up, every frame until the rate target is reached.
    void addLabelAtlas(float dt);

    int rateTarget = 0;   // the battle's kill rate, truncated toward zero
    int coinTarget = 0;   // 0 on this panel
    int bonusTarget = 0;  // 0 on this panel
    int counter = 0;      // count-up progress
    eng::LabelAtlas* rateLabel = nullptr;
    eng::LabelAtlas* coinLabel = nullptr;
    eng::LabelAtlas* bonusLabel = nullptr;
    eng::Sprite* unitGlyph = nullptr; // the percent cell after the nine, child of rateLabel

private:
    void placeUnitGlyph();
    void showFigure(eng::LabelAtlas* label, int target);
};
