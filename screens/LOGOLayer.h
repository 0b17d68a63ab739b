#pragma once
#include "engine/scene/Scene.h"

class LOGOLayer : public eng::Layer {
public:
    static LOGOLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
};
