#pragma once

#include "cli/Options.h"

class CClock;

// Runs the batch command of the command line and returns the process exit status: 0 on
// success, 1 when a source file cannot be read (the others are still written) or the output
// cannot be written, 2 when the command line is wrong. Every command runs without a Qt
// application and without a display. The pages are dated by the clock.
int RunBatchCommand(int argc, char** argv, const CClock& clock);
