// Offscreen pictures of every front-end screen and panel, in the states a remote player
// sees them, compared with the references in docs/screens/ (scripts/refresh-references
// rewrites them after an intended change). Each picture's text is also measured: read on
// a TV from the sofa, capitals must be at least 20 px tall at 1280 x 720.
#include <map>
#include <vector>

#include "battle/GameLayer.h"
#include "engine/render/Renderer.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/CapHeight.h"
#include "tests/support/ReferenceImage.h"

namespace {

using testsupport::TextBox;

// Lines of text per picture (frame pixels, y down), with their ink: bright, or near a colour.
TextBox bright(int x0, int y0, int x1, int y1, int level = 170) { return {x0, y0, x1, y1, level}; }
TextBox tinted(int x0, int y0, int x1, int y1, int r, int g, int b, int tol) {
    return {x0, y0, x1, y1, 0, r, g, b, tol};
}
const std::map<std::string, std::vector<TextBox>>& textLines() {
    static const std::map<std::string, std::vector<TextBox>> lines = {
        {"MenuLayer_title", {bright(440, 632, 840, 684)}},                 // PRESS OK TO START
        {"MenuLayer",
         {tinted(300, 686, 980, 720, 0xe0, 0xe8, 0xf0, 45),                // the notice
          bright(400, 636, 480, 672), bright(760, 636, 920, 672)}},         // EXIT, SETTINGS
        {"HelpLayer",
         {tinted(190, 160, 420, 200, 0xff, 0xc8, 0x30, 90), bright(430, 160, 900, 205),
          tinted(528, 610, 708, 650, 0x80, 0xc8, 0xff, 70)}},              // key, text, footer
        {"AboutLayer", {bright(385, 328, 900, 364), tinted(596, 466, 650, 506, 0x80, 0xc8, 0xff, 70)}},
        {"SheZhiLayer_sound_on", {bright(515, 355, 665, 395), tinted(395, 508, 885, 554, 0xa0, 0xc0, 0xe0, 60)}},
        {"ExitLayer", {bright(484, 465, 575, 505)}},
        {"HelloWorld",
         {tinted(86, 106, 226, 140, 0xff, 0xc8, 0x30, 90), bright(74, 174, 204, 206), // LEVELS, POWER
          bright(580, 648, 700, 684)}},                                                 // START
        {"HelloWorld_locked", {bright(568, 288, 712, 324)}},                            // LOCKED
        {"SelectScene",
         {tinted(140, 616, 340, 652, 0xff, 0xc8, 0x30, 90), bright(140, 648, 440, 686), // name, weapon
          bright(1060, 645, 1215, 690, 200)}},                                          // LAUNCH
        {"SelectScene_focus_vip", {bright(850, 630, 960, 680)}},
    };
    return lines;
}

class ScreenshotTest : public ScreenFixture {
protected:
    void SetUp() override { startFresh(true); }
    void shot(const std::string& name) {
        frames(1);
        eng::OffscreenRenderer* r = skyfront::offscreenRenderer();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(testsupport::matchesDocsPicture(r->surface(), "screens", name));
        const auto it = textLines().find(name);
        if (it == textLines().end()) return;
        for (const TextBox& t : it->second)
            EXPECT_GE(testsupport::capHeight(*r, t), 20) << name << ": the line in (" << t.x0 << ", " << t.y0 << ")";
    }
};

TEST_F(ScreenshotTest, MainMenuAndItsPanels) {
    frames(125);
    ASSERT_EQ(jiemianID, screenid::mainMenu);
    shot("MenuLayer_title");
    enter();
    frames(10);
    shot("MenuLayer");
    left();
    enter();
    shot("HelpLayer");
    enter();
    frames(1);
    right();
    right();
    enter();
    shot("SheZhiLayer_sound_on");
    enter();
    shot("SheZhiLayer_sound_off");
    enter();
    back();
    frames(1);
    right();
    enter();
    shot("AboutLayer");
    back();
    frames(1);
    right();
    enter();
    shot("ExitLayer");
}

TEST_F(ScreenshotTest, StageSelect) {
    seed("nowIndex", 3);
    seed("jinbi_num", 5600);
    seed("HL_LV", 3);
    seed("HJ_LV", 1);
    frames(1);
    show(HelloWorld::scene());
    frames(10);
    shot("HelloWorld");
    // The screen opens on stage 3, the highest unlocked one, so one step down shows stage 4
    // locked. Ten frames are enough for the side panels to finish sliding in.
    down();
    frames(10);
    shot("HelloWorld_locked");
}

TEST_F(ScreenshotTest, PlaneSelectAndItsFocusMarks) {
    seed("nowIndex", 1);
    frames(1);
    show(HelloWorld::scene());
    enter();
    frames(20);
    shot("SelectScene");
    right();
    frames(5);
    shot("SelectScene_middle");
    enter();
    frames(20);
    shot("SelectScene_focus_vip");
    right();
    frames(20);
    shot("SelectScene_focus_launch");
}

TEST_F(ScreenshotTest, PlaneSelectMembershipNotice) {
    // Must come before the plane select opens, which reads the flag once.
    B_VIPtanchu = true;
    frames(1);
    show(HelloWorld::scene());
    enter();
    // About one second in, well inside the notice's 3.14 s.
    frames(60);
    shot("SelectScene_vip_notice");
}

TEST_F(ScreenshotTest, PausePanel) {
    seed("nowIndex", 1);
    seed("selectIndex", 1);
    FlyType = 1;
    show(GameLayer::scene());
    frames(150);
    back();
    ASSERT_EQ(jiemianID, screenid::pause);
    shot("StopLayer");
    down();
    shot("StopLayer_give_up");
}

} // namespace
