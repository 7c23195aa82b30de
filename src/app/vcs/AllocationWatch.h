#pragma once

// libgit2 reports some allocations that fail as something else: its diff gives no change at all
// when its own allocations fail, and a pack whose index cannot be read looks like an object that
// is not there. Its allocations are therefore watched, so that a comparison that ran short of
// memory is said to have done so.

// Makes libgit2 allocate as it does by default, while noting, in the thread that asked, each
// allocation that fails. Call after git_libgit2_init (which resets the allocator) and before any
// thread reads. Returns 0, or a libgit2 error code.
int WatchGitAllocations();

// Forgets, for the calling thread, the allocations that failed so far.
void ClearAllocationFailures();

// Returns whether an allocation of libgit2 failed in the calling thread since the last
// ClearAllocationFailures.
bool AllocationFailed();
