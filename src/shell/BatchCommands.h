#pragma once

// Returns true when the command line asks for a batch command (--summary, --pdf, --text,
// --help), which runs without a window.
bool IsBatchCommandLine(int argc, char** argv);

// Runs the batch command of the command line and returns the process exit status.
int RunBatchCommand(int argc, char** argv);
