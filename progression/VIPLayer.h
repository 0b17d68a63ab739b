#pragma once
// The VIP membership panel over the plane select (tag 666): 30000 coins buy a permanent
// membership that halves every enemy's hit points. A member only sees the
// already-a-member notice, after which the panel closes. Screen id 10.
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class VIPLayer : public eng::Layer {
public:
    static VIPLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void enterClick();
    virtual void backClick();

    // Touch callbacks: the buy button and the close button.
    void OnNext(eng::Ref* sender);
    void OnBack(eng::Ref* sender);
    // Plays notice `kind` (1 "viptext1.png", 2 "viptext2.png"); only 2 is used.
    void create_text(int kind);
    // End of the notice: closes the panel.
    void delete_text(eng::Node* node);
    // Records the membership in the store.
    void _huiYuan();

    static constexpr int kPrice = 30000;

    bool noticeBusy = false; // the already-a-member notice is animating

private:
    void close();
};
