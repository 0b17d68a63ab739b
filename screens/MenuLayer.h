#pragma once
// The main menu (screen id 6, scene family 4): a title state with a blinking prompt, then
// one row of five entries (1 exit, 2 help, 3 start, 4 settings, 5 about). Help and about
// are real entries that are never drawn; the menu shows no marker for the selection.
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class MenuLayer : public eng::Layer {
public:
    static MenuLayer* create();
    bool init() override;
    static eng::Scene* scene();

    // Remote-key methods, in this order (the key router calls them).
    virtual void leftClick();
    virtual void rightClick();
    virtual void enterClick();
    virtual void enterClick2();
    virtual void backClick();

    // False in the title state, true once the menu is shown; the key router reads it to
    // send KeyEnter to enterClick (true) or enterClick2 (false).
    bool revealed = false;

    // Entries of the row.
    enum { kExit = 1, kHelp = 2, kStart = 3, kSettings = 4, kAbout = 5 };
    int selectIndex = kStart; // 1..5

    // Touch callbacks.
    void OnKaiShi(eng::Ref* sender);  // title touch area: reveal
    void OnKaiShi2(eng::Ref* sender); // start entry
    void OnSheZhi(eng::Ref* sender);  // settings entry
    void OnHelp(eng::Ref* sender);    // help entry (never drawn)
    void OnAbout(eng::Ref* sender);   // about entry (never drawn)
    void OnTuiChu(eng::Ref* sender);  // exit entry: the host lobby, like Back

    // Pictures (children of the menu; not owning).
    eng::Sprite* background = nullptr;     // "main.jpg"
    eng::Sprite* startPrompt = nullptr;    // "go_text.png", blinking, title state only
    eng::Sprite* notice = nullptr;         // "jiankangytouxi.png"
    eng::Sprite* startArrow = nullptr;     // "menu_kaishijiantou.png"
    eng::MenuItemSprite* titleArea = nullptr;   // invisible full-screen reveal area
    eng::MenuItemSprite* exitItem = nullptr;    // "menu_tuichu.png"
    eng::MenuItemSprite* startItem = nullptr;   // "menu_kaishiyouxi.png", spinning
    eng::MenuItemSprite* settingsItem = nullptr;// "menu_shehzi.png"
    eng::MenuItemSprite* helpItem = nullptr;    // "menu_bangzhu.png", scale 0
    eng::MenuItemSprite* aboutItem = nullptr;   // "menu_guanyu.png", scale 0

private:
    void reveal();
    void choose(int entry);
};
