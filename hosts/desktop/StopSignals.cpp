#include "hosts/desktop/StopSignals.h"

#include <csignal>
#include <cstdio>

namespace skyfront::stopsignals {
namespace {

volatile std::sig_atomic_t g_signal = 0;

void note(int sig) { g_signal = sig; }

} // namespace

void install() {
    struct sigaction sa {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool requested() { return g_signal != 0; }

void reraiseIfRequested() {
    const int sig = g_signal;
    if (!sig) return;
    std::fflush(nullptr); // the default action does not flush what stdio still holds
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace skyfront::stopsignals
