#pragma once
#include "engine/scene/Scene.h"

class GameLayer : public eng::Layer {
public:
    static GameLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void Key_kongge();
    virtual void upClick();
    virtual void downClick();
    virtual void leftClick();
    virtual void rightClick();
    virtual void Key_1();
    virtual void Key_3();
    virtual void Key_5();
    virtual void Relse_upClick();
    virtual void Relse_downClick();
    virtual void Relse_leftClick();
    virtual void Relse_rightClick();
    virtual void enterClick();
    virtual void backClick();
    virtual void menuClick();
    virtual void soundUpClick();
    virtual void soundDownClick();
};
