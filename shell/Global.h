#pragma once
// The screen registry: one non-owning slot per screen class. Each screen stores itself
// in its own slot when it is built; the slot keeps pointing at the last screen of that
// class until the next one is built. The scene graph owns the screens; the registry
// only finds them (the key router and panels reaching the screen underneath use it).
//
//   Singleton<Global>::instance()->p_GameLayer = this;
//
// A slot may point at a screen that has already left the scene; readers that call
// through a slot only do so for the screen that `jiemianID` names as being in front.

class GameLayer;
class StopLayer;
class HelloWorld;
class SelectScene;
class LevelupLayer;
class MenuLayer;
class AboutLayer;
class MeiRiJiangLi;
class VIPLayer;
class SheZhiLayer;
class HelpLayer;
class FanPaiLayer;
class WinOrLoseLayer;
class ExitLayer;

// One process-wide instance of T, created on first use and kept for the whole run.
template <class T>
class Singleton {
public:
    static T* instance() {
        static T* inst = new T();
        return inst;
    }
    Singleton() = delete;
};

class Global {
public:
    GameLayer* p_GameLayer = nullptr;
    StopLayer* p_StopLayer = nullptr;
    HelloWorld* p_HelloWorld = nullptr;
    SelectScene* p_SelectScene = nullptr;
    LevelupLayer* p_LevelupLayer = nullptr;
    MenuLayer* p_MenuLayer = nullptr;
    AboutLayer* p_AboutLayer = nullptr;
    MeiRiJiangLi* p_MeiRiJiangLi = nullptr;
    VIPLayer* p_VIPLayer = nullptr;
    SheZhiLayer* p_SheZhiLayer = nullptr;
    HelpLayer* p_HelpLayer = nullptr;
    FanPaiLayer* p_FanPaiLayer = nullptr;
    WinOrLoseLayer* p_WinOrLoseLayer = nullptr;
    ExitLayer* p_ExitLayer = nullptr;

    // Empties every slot (runtime shutdown, test fixtures).
    void clear() { *this = Global(); }
};
