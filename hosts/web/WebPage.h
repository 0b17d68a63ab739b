#pragma once
// The calls the web host makes into its page (hosts/web/page/page.js, `skyfrontPage`).
namespace skyfront::web {

// The page's address asked for manual stepping (tests): frames run only from step().
bool manualSteps();
// "gpu", "raster" or empty (choose): the page's ?renderer= option.
const char* rendererAsked();
// True where the browser's WebGL runs on the CPU.
bool graphicsOnCpu();
// The first picture is on the screen: the page hides its loading bar.
void firstFrameShown();
// The store committed: the page copies the profile file to the browser's storage.
void profileCommitted();
// The backgrounds of `stage` are wanted; the page calls skyfront_web_stage_ready when they
// are in the file system (or failed).
void fetchStage(int stage);
// The host lobby call: the embedding page's window.skyfrontLobby, or a note.
void lobby();

} // namespace skyfront::web
