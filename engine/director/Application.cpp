/*
 * Registers the most recently constructed Application for instance(); destroying an earlier one
 * leaves it registered.
 */
#include "engine/director/Application.h"

namespace eng {

namespace {
Application* gApp = nullptr;
}

Application::Application() { gApp = this; }

Application::~Application() {
    if (gApp == this) gApp = nullptr;
}

Application* Application::instance() { return gApp; }

} // namespace eng
