/*
 * Makes single-finger touches out of left-button mouse events, with positions in design points.
 * down_ is the whole state: a touch begins only when none is held, and moves, ends or is cancelled
 * only while one is.
 */
#include "hosts/desktop/SdlPointer.h"

#include "engine/render/Renderer.h"

namespace skyfront {

eng::Vec2 windowToDesign(SDL_Window* window, const eng::Renderer& renderer, int x, int y) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer.sdl(), &ow, &oh);
    // Scales window units to output pixels: a 1280-wide window with a 2560-wide output gives 2, so
    // x = 100 becomes 200 before the letterbox maps it.
    const float sx = ww > 0 ? static_cast<float>(ow) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(oh) / wh : 1.0f;
    return renderer.letterbox().windowToDesign(x * sx, y * sy);
}

bool MouseTouch::fromEvent(const SDL_Event& e, SDL_Window* window, const eng::Renderer& renderer,
                           PointerTouch& out) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || down_) return false;
        down_ = true;
        out = {0, windowToDesign(window, renderer, e.button.x, e.button.y)};
        return true;
    case SDL_MOUSEMOTION:
        if (!down_) return false;
        out = {1, windowToDesign(window, renderer, e.motion.x, e.motion.y)};
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !down_) return false;
        down_ = false;
        out = {2, windowToDesign(window, renderer, e.button.x, e.button.y)};
        return true;
    default: return false;
    }
}

bool MouseTouch::cancel(PointerTouch& out) {
    if (!down_) return false;
    down_ = false;
    // A cancel has no mouse event behind it, so the position is just (0, 0).
    out = {3, eng::Vec2(0, 0)};
    return true;
}

} // namespace skyfront
