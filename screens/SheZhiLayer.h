#pragma once
// The settings panel (screen id 11, tag 163 on the running scene): one switch for music
// and effects together, shown by a check mark. Enter (or touching the mark) toggles;
// Back (or touching anywhere else) closes.
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"

class SheZhiLayer : public eng::Layer {
public:
    static SheZhiLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick(); // toggle
    virtual void backClick();  // close

    static constexpr int kTag = 163;
    void OnNext(eng::Ref* sender); // touch on the check mark: toggle
    void OnBack(eng::Ref* sender); // touch elsewhere: close

    eng::MenuItemSprite* checkMark = nullptr; // "duigou.png", opacity 255 when sound is on

private:
    void toggle();
    void showCheck(bool on);
};
