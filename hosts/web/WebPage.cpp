/*
 * Bridges the C++ host and the JavaScript of its page. Each public function forwards to one EM_JS
 * stub, whose body runs in the browser, and only integers cross between the two languages.
 */
#include "hosts/web/WebPage.h"

#include <emscripten.h>

// Each call reaches window.skyfrontPage; a page without it (a bare test harness) gets
// nothing and answers "no".
EM_JS(int, sky_page_manual_steps, (), { return window.skyfrontPage && skyfrontPage.manualSteps ? 1 : 0; });
// Returns a code rather than a string, so no text has to be copied into C++ memory and freed: 1
// for gpu, 2 for raster, 0 for anything else. rendererAsked() turns the code back into a literal.
EM_JS(int, sky_page_renderer, (), {
    const r = window.skyfrontPage ? skyfrontPage.renderer : "";
    return r === "gpu" ? 1 : r === "raster" ? 2 : 0;
});
EM_JS(int, sky_page_graphics_on_cpu, (), { return window.skyfrontPage && skyfrontPage.graphicsOnCpu() ? 1 : 0; });
EM_JS(void, sky_page_first_frame, (), { if (window.skyfrontPage) skyfrontPage.firstFrame(); });
EM_JS(void, sky_page_profile_committed, (), { if (window.skyfrontPage) skyfrontPage.profileCommitted(); });
EM_JS(void, sky_page_fetch_stage, (int stage), { if (window.skyfrontPage) skyfrontPage.fetchStage(stage); });
EM_JS(void, sky_page_lobby, (), { if (window.skyfrontPage) skyfrontPage.lobby(); });

namespace skyfront::web {

bool manualSteps() { return sky_page_manual_steps() != 0; }

const char* rendererAsked() {
    switch (sky_page_renderer()) {
    case 1: return "gpu";
    case 2: return "raster";
    default: return "";
    }
}

bool graphicsOnCpu() { return sky_page_graphics_on_cpu() != 0; }
void firstFrameShown() { sky_page_first_frame(); }
void profileCommitted() { sky_page_profile_committed(); }
void fetchStage(int stage) { sky_page_fetch_stage(stage); }
void lobby() { sky_page_lobby(); }

} // namespace skyfront::web
