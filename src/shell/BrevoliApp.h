#pragma once

// Starts the program with its window: insists on an open file, then runs the event loop.
// Returns the process exit status.
int RunBrevoliGui(int argc, char** argv);
