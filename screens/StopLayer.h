#pragma once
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
    virtual void backClick();
};
