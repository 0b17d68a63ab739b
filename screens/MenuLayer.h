#pragma once
#include "engine/scene/Scene.h"

class MenuLayer : public eng::Layer {
public:
    static MenuLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void leftClick();
    virtual void rightClick();
    virtual void enterClick();
    virtual void enterClick2();
    virtual void backClick();
};
