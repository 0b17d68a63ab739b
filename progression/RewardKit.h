#pragma once
// Helpers shared by the progression screens (upgrades, result, card flip, daily reward,
// VIP): pictures by name, buttons, invisible touch covers, the blinking and notice
// actions they all use, and the calendar arithmetic of the daily reward.
#include <string>

#include "engine/actions/Action.h"
#include "engine/core/Platform.h"
#include "engine/scene/Labels.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace progression {

// Touch order on the panels: their buttons first, then their full-screen cover (which
// swallows everything else), then whatever lies underneath at the engine's default.
inline constexpr int kButtonPriority = eng::Menu::kDefaultPriority - 2;
inline constexpr int kCoverPriority = eng::Menu::kDefaultPriority - 1;

// The named picture (eng::Sprite::createWithFrameOrFile): never null; a missing one is
// logged once and drawn as nothing, so the screen still builds and plays.
eng::Sprite* picture(const std::string& name);

// A menu item with one picture for every state (the pressed image optionally scaled
// about its centre, as a pressed button shrinks).
eng::MenuItemSprite* button(const std::string& name, eng::MenuItem::Handler h, float pressedScale = 1.0f);

// A one-item menu at `priority` holding `item` at `pos` (menu at the origin).
eng::Menu* menuWith(eng::MenuItem* item, const eng::Vec2& pos, int priority = kButtonPriority);

// The invisible full-screen touch cover: the picture scaled 100 times at opacity 0, with
// no action, in a menu of its own at kCoverPriority.
eng::Menu* touchCover(const std::string& name);

// Sets the opacity of a menu item and its images (opacity is not cascaded).
void setItemOpacity(eng::MenuItemSprite* item, uint8_t o);

// Forever: fade to `low` in `half` seconds, back to 255 in `half` seconds.
eng::Action* blinkForever(uint8_t low, float half);

// The "not enough coins" toast: 0.16 s wait, grow to 2 in 0.66 s, 1.66 s wait, shrink
// to 0 in 0.66 s, remove itself. Returns the sprite (scale 0, at the screen centre).
eng::Sprite* shortageToast();

// The bounce of a notice: scale to 1 in 0.38 s, move to (640, 340), (640, 380),
// (640, 360) in 0.1 s each, scale to 1.5 in 0.3 s, to 0 in 0.1 s, then `done`.
eng::Action* noticeBounce(std::function<void(eng::Node*)> done);

// Keeps `r` alive until the end of the frame, so a screen can take itself (or the menu
// whose callback is running) out of the scene from inside its own callback.
void keepUntilFrameEnd(eng::Ref* r);

// Whether `layer` is a direct child of the running scene (compares addresses only, so it
// is safe with a registry slot that points at a screen that has gone).
bool isInRunningScene(const void* layer);

// Calendar days: leap years are those divisible by 4, except centuries not divisible by
// 400.
bool isLeapYear(int year);
int daysInMonth(int year, int month);
eng::LocalDate previousDay(const eng::LocalDate& d);
// -1, 0 or 1 as a is before, the same day as, or after b.
int compareDates(const eng::LocalDate& a, const eng::LocalDate& b);

} // namespace progression
