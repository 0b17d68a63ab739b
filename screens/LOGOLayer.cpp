/*
 * Shows a logo picture on a white layer and, through a delay action started in init, calls OnNext
 * after two seconds to replace the running scene with the main menu.
 */
#include "screens/LOGOLayer.h"

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"
#include "screens/MenuLayer.h"

LOGOLayer* LOGOLayer::create() {
    auto* l = new LOGOLayer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

eng::Scene* LOGOLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    LOGOLayer* l = LOGOLayer::create();
    // A half-built result is not used: if either part is missing, the caller gets null.
    if (!s || !l) return nullptr;
    s->addChild(l);
    return s;
}

bool LOGOLayer::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::instance().getWinSize();
    if (eng::LayerColor* white = eng::LayerColor::create(eng::Color4B{255, 255, 255, 255}, win.width, win.height))
        addChild(white);
    // The delay runs on the picture when there is one and on the layer otherwise, so a missing
    // picture does not keep the menu from opening.
    eng::Node* timer = this;
    if (eng::Sprite* logo = eng::Sprite::create("ruTeLogo.png")) {
        logo->setPosition(win.width / 2, win.height / 2);
        addChild(logo);
        timer = logo;
    } else {
        ENG_WARN("logo: ruTeLogo.png is missing; showing white only");
    }
    timer->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([this] { OnNext(); })));
    return true;
}

void LOGOLayer::OnNext() {
    eng::Scene* next = MenuLayer::scene();
    if (!next) {
        ENG_WARN("logo: the main menu could not be built; showing an empty scene");
        next = eng::Scene::create();
    }
    eng::Director::instance().replaceScene(next);
}
