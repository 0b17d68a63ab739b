#pragma once
#include "engine/scene/Scene.h"

class HelloWorld : public eng::Layer {
public:
    static HelloWorld* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void upClick();
    virtual void downClick();
    virtual void enterClick();
    virtual void backClick();
};
