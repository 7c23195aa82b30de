#pragma once

#include "app/print/PrintJob.h"

#include <memory>
#include <string>

// How long the print system is waited for, in milliseconds: to be reached and to first answer,
// and then for each answer the job waits for.
inline constexpr int kSchedulerWaitMs = 15000;

// Opens the named queue of the print system (empty: the user's or the system's default one):
// connects to the scheduler, finds the destination and reads what the job needs of it (its
// paper, sides and options), and checks that it takes PDF documents. A scheduler that is not
// reached, or does not answer, within nWaitMs is said not to answer; the queue's connection
// then gives up on any answer that keeps it waiting as long. Returns the queue, or null after
// filling error.
std::unique_ptr<CPrintQueue> OpenCupsQueue(const std::string& strQueue, CPrintError& error,
                                           int nWaitMs);
