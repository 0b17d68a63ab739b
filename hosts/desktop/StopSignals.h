#pragma once
// SIGTERM and SIGINT during a headless run or a simulation: the handler only notes the
// signal, the run finishes its frame, prints its summary, finishes the recording and
// closes the store, and then the signal is raised again with its default action, so the
// exit status is the usual one for it (143, 130).
namespace skyfront::stopsignals {

void install();
bool requested();
// When a signal was noted: back to the default action and raise it (does not return).
void reraiseIfRequested();

} // namespace skyfront::stopsignals
