#pragma once
// The input of the SDL hosts (the window and the web page): keyboard keys and arrows,
// gamepads, the mouse as one touch, and focus changes, each sent through the Session so a
// recording sees it. Keyboard: arrows, Enter, Escape or Backspace (Back), Tab (Menu),
// Z / PageUp (KeyYinUp), X / PageDown (KeyYinDown), C (KeyShouB). Gamepad: the D-pad, A
// (Enter), B (Back), Start (Menu), X, Y and the shoulders likewise.
#include <SDL.h>

#include <vector>

#include "hosts/desktop/SdlPointer.h"
#include "shell/HostInput.h"

namespace eng {
class Renderer;
}

namespace skyfront {

class Session;

class SdlInput {
public:
    // Takes the keyboard, gamepad, mouse and focus events; false for any other (quit,
    // resize, ...), which stay the host's.
    bool handle(Session& s, const SDL_Event& e, SDL_Window* window, const eng::Renderer& renderer);
    // Focus lost: held arrows are released and a held touch is cancelled (their ups would
    // never come), then the game goes to the background.
    void toBackground(Session& s);
    void toForeground(Session& s);
    void close(); // the gamepads

private:
    bool handlePad(Session& s, const SDL_Event& e);
    ArrowLatch arrows_;
    MouseTouch mouse_;
    std::vector<SDL_GameController*> pads_;
    bool background_ = false;
};

} // namespace skyfront
