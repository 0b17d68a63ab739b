#pragma once
// The help panel (screen id 12, tag 164 on the running scene): one picture over the dimmed
// menu. Enter, Back and a touch anywhere close it silently.
#include "engine/scene/Scene.h"

class HelpLayer : public eng::Layer {
public:
    static HelpLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();
    virtual void backClick();

    static constexpr int kTag = 164;
    void OnNext(eng::Ref* sender); // touch anywhere: close
};
