#pragma once
#include "engine/scene/Scene.h"

class HelpLayer : public eng::Layer {
public:
    static HelpLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();
    virtual void backClick();
};
