#pragma once
#include "engine/scene/Scene.h"

class AboutLayer : public eng::Layer {
public:
    static AboutLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();
};
