/*
 * Turns SDL events into Session calls. handle() offers an event to the mouse first, then to the
 * focus and keyboard cases, and leaves the rest to handlePad(). Arrows from the keyboard and the
 * pads go through one shared latch, whose answer decides whether the session hears of the change;
 * other mapped keys are sent once on the way down, with no release. background_ pairs the focus
 * calls, so several window events for one change count once.
 */
#include "hosts/desktop/SdlInput.h"

#include "engine/core/Log.h"
#include "hosts/desktop/RunLoop.h"
#include "shell/KeyEntries.h"

namespace skyfront {
namespace {

// Handed to the latch with each arrow, so it can tell a key from a D-pad button. Every connected
// pad shares the one Pad source.
enum Source { Keyboard = 0, Pad = 1 };

bool arrowOf(SDL_Keycode k, Arrow& a) {
    switch (k) {
    case SDLK_UP: a = Arrow::Up; return true;
    case SDLK_DOWN: a = Arrow::Down; return true;
    case SDLK_LEFT: a = Arrow::Left; return true;
    case SDLK_RIGHT: a = Arrow::Right; return true;
    default: return false;
    }
}

bool keyOf(SDL_Keycode k, HostKey& out) {
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = HostKey::Enter; return true;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE: out = HostKey::Back; return true;
    case SDLK_TAB: out = HostKey::Menu; return true;
    case SDLK_z:
    case SDLK_PAGEUP: out = HostKey::YinUp; return true;
    case SDLK_x:
    case SDLK_PAGEDOWN: out = HostKey::YinDown; return true;
    case SDLK_c: out = HostKey::ShouB; return true;
    default: return false;
    }
}

// The D-pad buttons as arrows; false for any other button.
bool padArrowOf(Uint8 b, Arrow& a) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: a = Arrow::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: a = Arrow::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: a = Arrow::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: a = Arrow::Right; return true;
    default: return false;
    }
}

bool padKeyOf(Uint8 b, HostKey& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = HostKey::Enter; return true;
    case SDL_CONTROLLER_BUTTON_B: out = HostKey::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = HostKey::Menu; return true;
    case SDL_CONTROLLER_BUTTON_X: out = HostKey::YinUp; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = HostKey::YinDown; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = HostKey::ShouB; return true;
    default: return false;
    }
}

// `sent` is the latch's answer for this arrow; when it is false the session is told nothing.
void pressed(Session& s, Arrow a, bool sent) {
    if (sent) s.arrowSent(pressKey(a));
}

void released(Session& s, Arrow a, bool sent) {
    if (sent) s.arrowSent(releaseKey(a));
}

} // namespace

// Minimising a window can bring several of the events that lead here; after the first, the flag
// makes the rest do nothing. Arrow releases and the touch's cancel go out before the focus change,
// so the session has them before it is told of the background.
void SdlInput::toBackground(Session& s) {
    if (background_) return;
    background_ = true;
    bool held[4];
    // Read before releaseAll(), which clears what the loop below needs to know. The cast relies on
    // the four arrows having the values 0 to 3.
    for (int i = 0; i < 4; ++i) held[i] = arrows_.held(static_cast<Arrow>(i));
    arrows_.releaseAll(); // key-ups are not delivered while unfocused
    for (int i = 0; i < 4; ++i) released(s, static_cast<Arrow>(i), held[i]);
    PointerTouch t;
    if (mouse_.cancel(t)) s.touch(t.phase, t.at.x, t.at.y);
    s.focus(true);
}

void SdlInput::toForeground(Session& s) {
    if (!background_) return;
    background_ = false;
    s.focus(false);
}

bool SdlInput::handle(Session& s, const SDL_Event& e, SDL_Window* window, const eng::Renderer& renderer) {
    PointerTouch t;
    // A mouse event that makes no touch, such as a right click or motion with no button held,
    // falls through the switch and handlePad() and comes back false.
    if (mouse_.fromEvent(e, window, renderer, t)) {
        s.touch(t.phase, t.at.x, t.at.y);
        return true;
    }
    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: toBackground(s); return true; // hidden: a browser tab put away
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: toForeground(s); return true;
        default: return false;
        }
    case SDL_KEYDOWN: {
        Arrow a;
        HostKey k;
        if (arrowOf(e.key.keysym.sym, a)) pressed(s, a, arrows_.press(Keyboard, a)); // the latch ignores repeats
        else if (!e.key.repeat && keyOf(e.key.keysym.sym, k)) s.sendKey(k);
        // True for unmapped keys as well: no key event is left to the host.
        return true;
    }
    case SDL_KEYUP: {
        Arrow a;
        // Only arrows have a release to send; the other keys were complete on key-down.
        if (arrowOf(e.key.keysym.sym, a)) released(s, a, arrows_.release(Keyboard, a));
        return true;
    }
    default: return handlePad(s, e);
    }
}

bool SdlInput::handlePad(Session& s, const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // On this event `which` is a device index, the form SDL_GameControllerOpen takes.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            pads_.push_back(pad);
            ENG_LOG("gamepad connected: %s", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it) {
            // On removal `which` is an instance id, not an index, so the pad is found by comparing
            // ids.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                pads_.erase(it);
                // erase() invalidates `it`, so the loop has to end here.
                break;
            }
        }
        // The pad's own button-ups can no longer come. As pads share one source, all four arrows
        // are released for it, whichever pad went.
        for (int i = 0; i < 4; ++i) released(s, static_cast<Arrow>(i), arrows_.release(Pad, static_cast<Arrow>(i)));
        return true;
    case SDL_CONTROLLERBUTTONDOWN: {
        Arrow a;
        HostKey k;
        if (padArrowOf(e.cbutton.button, a)) pressed(s, a, arrows_.press(Pad, a));
        else if (padKeyOf(e.cbutton.button, k)) s.sendKey(k);
        return true;
    }
    case SDL_CONTROLLERBUTTONUP: {
        Arrow a;
        if (padArrowOf(e.cbutton.button, a)) released(s, a, arrows_.release(Pad, a));
        return true;
    }
    default: return false;
    }
}

void SdlInput::close() {
    // The handles have to be closed while SDL is still up. Clearing the list afterwards keeps a
    // second call from closing them again.
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    pads_.clear();
}

} // namespace skyfront
