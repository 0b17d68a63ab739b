#pragma once
// Threads of a host (a JVM's UI and render threads) that run engine code were not made
// by SDL, so SDL does not free what it keeps per thread (its error text) when they end.
// A thread marks itself once; its SDL data goes when it ends.
namespace eng {

void noteHostThread();

} // namespace eng
