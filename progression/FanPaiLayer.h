#pragma once
#include "engine/scene/Scene.h"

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
};
