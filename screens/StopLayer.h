#pragma once
// The pause panel (screen id 2, tag 1 on the battle's scene): continue or give up, chosen
// with Up and Down and confirmed with Enter; Back continues at once. The battle opens it
// with the engine paused.
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"

class StopLayer : public eng::Layer {
public:
    static StopLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void upClick();
    virtual void downClick();
    virtual void enterClick();
    virtual void backClick(); // continue

    static constexpr int kTag = 1;
    enum { kContinue = 0, kGiveUp = 1 };
    int selectIndex = kContinue;

    void OnNext(eng::Ref* sender); // continue item
    void OnBack(eng::Ref* sender); // give-up item

    eng::MenuItemSprite* continueItem = nullptr; // "buy/jixumenu.png"
    eng::MenuItemSprite* giveUpItem = nullptr;   // "buy/fangqimenu.png"

private:
    void highlight();
    void resumeBattle();
    void giveUp();
    bool closed_ = false;
    // The battle was already frozen (its plane just destroyed, or its boss just beaten)
    // when the panel opened; continuing must leave it frozen.
    bool battleFrozen_ = false;
};
