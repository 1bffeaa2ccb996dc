#pragma once

namespace golfview::platform {

// Hands the heap's free pages back to the system, after a scene or a course's GPU copies are
// gone, so a host's resident memory follows what the viewer holds (the C library keeps them
// for reuse otherwise). Does nothing where the C library cannot.
void ReleaseFreeMemory();

}  // namespace golfview::platform
