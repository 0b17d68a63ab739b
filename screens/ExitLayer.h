#pragma once
// The exit confirmation (screen id 20), a child of the main menu: Enter ends the
// application, Back closes the panel at the next frame. No touch buttons: a full-screen
// blocker swallows every touch.
#include "engine/scene/Scene.h"

class ExitLayer : public eng::Layer {
public:
    static ExitLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();
    virtual void backClick();
};
