#pragma once
#include "engine/scene/Scene.h"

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
};
