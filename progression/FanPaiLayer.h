#pragma once
// The card-flip reward after a won stage: six cards face down, the player turns one over
// and wins the 100..600 coins on it; then the other five turn and show fixed amounts, and
// a back button leads to the stage select. Screen id 13.
#include "engine/scene/Labels.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class FanPaiLayer : public eng::Layer {
public:
    static FanPaiLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void leftClick();
    virtual void rightClick();
    virtual void enterClick();
    virtual void backClick();

    // Touch callbacks: a card (its number is the item's tag) and the back button.
    void onFanPai(eng::Ref* sender);
    void onFH(eng::Ref* sender);

    // The reveal, in the order it runs.
    void onFanPaiFrist(int card);
    void zhuan_zeng(eng::Node* node);
    void KJ_1();
    void relese_KJ_1(eng::Node* card);
    void KaiJiang();
    void zhuan_zeng_zongji1(eng::Node* node);
    void zhuan_zeng_zongji2(eng::Node* node);
    void zhuan_zeng_zongji3(eng::Node* node);
    void zhuan_zeng_zongji4(eng::Node* node);
    void zhuan_zeng_zongji5(eng::Node* node);
    void zhuan_zeng_zongji6(eng::Node* node);
    void DuJiang1();
    // Every frame while choosing: puts the arrow over the selected card.
    void _updateICON_pos(float dt);

    // The amounts the other cards show for prize `prize` (100..600) when card `chosen`
    // (1..6) was turned; out[chosen - 1] is 0.
    static void shownAmounts(int prize, int chosen, int out[6]);
    // Centre of face-down card n (1..6).
    static eng::Vec2 cardPosition(int n);

    int selectCard = 1;        // 1..6, the card Enter turns
    bool busy = false;         // a card is turning: keys do nothing
    bool turned = false;       // a card has been chosen (Enter then only does its "selectIndex" step)
    int prize = 0;             // the chosen card's amount
    int shownAmount[6] = {};   // what every other card shows
    eng::Menu* cardMenu[6] = {};
    eng::MenuItemSprite* cardItem[6] = {};
    eng::Node* numberLabel[6] = {};
    eng::LayerColor* dim = nullptr;
    eng::LayerColor* dim2 = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Sprite* bigCard = nullptr;
    eng::Sprite* chosenMark = nullptr; // gold frame round the chosen card once all are face up

private:
    void flipOther(int card, eng::Node* node);
    void leave(bool fromButton);
};
