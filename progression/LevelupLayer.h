#pragma once
#include "engine/scene/Scene.h"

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
};
