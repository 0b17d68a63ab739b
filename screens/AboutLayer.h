#pragma once
// The about panel (screen id 5, tag 1 on the running scene): a framed text picture.
// Enter, Back and a touch anywhere close it with the confirm click.
#include "engine/scene/Scene.h"

class AboutLayer : public eng::Layer {
public:
    static AboutLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();

    static constexpr int kTag = 1;
    void OnNext(eng::Ref* sender); // touch: close
};
