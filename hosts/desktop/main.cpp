// skyfront: the desktop program. A window with keyboard, gamepad and mouse, a headless
// run that plays a key script and writes screenshots (either can record the session or
// play a recording back), or `skyfront simulate` for one battle.
#include "engine/core/Log.h"
#include "hosts/desktop/CommandLine.h"
#include "hosts/desktop/RunLoop.h"
#include "hosts/desktop/Simulate.h"
#include "hosts/desktop/StopSignals.h"
#include "shell/GameRuntime.h"

int main(int argc, char** argv) {
    using namespace skyfront;
    const CommandLine c = parseCommandLine(argc, argv);
    int rc = c.exitCode;
    if (c.command == CommandLine::Command::Simulate) {
        rc = runSimulate(c.sim);
    } else if (c.command == CommandLine::Command::Run) {
        if (c.run.verbose) eng::setLogLevel(eng::LogLevel::Debug);
        setReducedFlashing(c.run.reducedFlashing); // drawing only: replays and hashes are unchanged
        rc = c.run.headless ? runHeadless(c.run) : runWindow(c.run);
    }
    stopsignals::reraiseIfRequested();
    return rc;
}
