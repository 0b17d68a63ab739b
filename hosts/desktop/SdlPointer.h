#pragma once
// Input helpers shared by the SDL hosts (window, web page): the mouse as a single touch
// in design points through the renderer's letterbox.
#include <SDL.h>

#include "engine/core/Geometry.h"
#include "shell/HostInput.h"

namespace eng {
class Renderer;
}

namespace skyfront {

// A window position (SDL's mouse coordinates) in design points. The window's size and
// the renderer's output size may differ (high-DPI), the letterbox works in output pixels.
eng::Vec2 windowToDesign(SDL_Window* window, const eng::Renderer& renderer, int x, int y);

struct PointerTouch {
    int phase = 0; // 0 began, 1 moved, 2 ended, 3 cancelled
    eng::Vec2 at;
};

// The left mouse button as one finger: down begins a touch, motion while held moves it,
// up ends it.
class MouseTouch {
public:
    // True when `e` makes a touch (written to `out`).
    bool fromEvent(const SDL_Event& e, SDL_Window* window, const eng::Renderer& renderer, PointerTouch& out);
    // The window lost focus while the button was held: the touch is cancelled.
    bool cancel(PointerTouch& out);

private:
    bool down_ = false;
};

} // namespace skyfront
