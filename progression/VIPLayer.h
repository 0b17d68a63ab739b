#pragma once
#include "engine/scene/Scene.h"

class VIPLayer : public eng::Layer {
public:
    static VIPLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();
    virtual void backClick();
};
