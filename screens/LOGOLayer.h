#pragma once
// The maker's logo on white; two seconds later the main menu replaces it. The logo
// screen takes no remote keys (it leaves `jiemianID` alone and has no registry slot).
#include "engine/scene/Scene.h"

class LOGOLayer : public eng::Layer {
public:
    static LOGOLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Replaces the running scene with the main menu.
    void OnNext();
};
