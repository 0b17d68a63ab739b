#pragma once
// Small building blocks shared by the front-end screens: pictures by name (sheet frame or
// file), buttons with one picture for all states, invisible touch covers and the panel
// close helper.
#include <string>

#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace screens {

// The named picture (eng::Sprite::createWithFrameOrFile): never null; a missing one is
// logged once and drawn as nothing, so the screen still builds and plays.
eng::Sprite* picture(const std::string& name);

// A menu item showing `name` in all three states.
eng::MenuItemSprite* button(const std::string& name, eng::MenuItem::Handler h);

// A full-screen invisible item (picture `name` scaled by `scale`, opacity 0) in a menu of
// its own at `priority`. With a null handler it only swallows touches, so nothing under
// the panel reacts. Returns the menu; `itemOut` receives the item.
eng::Menu* touchCover(const std::string& name, float scale, eng::MenuItem::Handler h, int priority,
                      eng::MenuItemSprite** itemOut = nullptr);

// Panels take touches before the screen under them: their menus sit one step ahead of the
// engine's default menu priority.
inline constexpr int kPanelTouchPriority = eng::Menu::kDefaultPriority - 1;

// Keeps `r` alive until the end of the frame, so a panel can remove itself from inside
// one of its own callbacks.
void keepUntilFrameEnd(eng::Ref* r);

// Removes the child with `tag` from the running scene (if both exist).
void removeFromRunningScene(int tag);

} // namespace screens

namespace screens {
// The usual factory: allocate, build, hand to the autorelease pool; null (and freed) when
// the build step fails.
template <class T>
T* make() {
    T* t = new T();
    if (t->init()) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

// A new scene holding one new layer of type T (an empty scene if the layer fails).
template <class T>
eng::Scene* sceneWith() {
    eng::Scene* s = eng::Scene::create();
    if (T* layer = T::create()) s->addChild(layer);
    return s;
}
} // namespace screens
