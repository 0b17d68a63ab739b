#pragma once
// `skyfront simulate`: one battle headless, front end skipped, summary as JSON.
#include "hosts/desktop/CommandLine.h"

namespace skyfront {

int runSimulate(const SimOptions& o);

} // namespace skyfront
