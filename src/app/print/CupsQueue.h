#pragma once

#include "app/print/PrintJob.h"

#include <memory>
#include <string>

// Opens the named queue of the print system (empty: the user's or the system's default one):
// connects to the scheduler, finds the destination and reads what the job needs of it (its
// paper, sides and options), and checks that it takes PDF documents. Returns the queue, or null
// after filling error.
std::unique_ptr<CPrintQueue> OpenCupsQueue(const std::string& strQueue, CPrintError& error);
