#pragma once

#include <cstddef>
#include <optional>

namespace golfview::platform {

// Hands the heap's free pages back to the system, after a scene or a course's GPU copies are
// gone, so a host's resident memory follows what the viewer holds (the C library keeps them
// for reuse otherwise). Does nothing where the C library cannot.
void ReleaseFreeMemory();

// The process's resident memory and the most it has had resident since it started or since
// ResetPeakMemory, in bytes. Nothing where the system does not say (Linux's /proc does).
struct ProcessMemory {
    std::size_t Resident = 0, Peak = 0;
};
std::optional<ProcessMemory> ReadProcessMemory();
// Starts the peak again from what is resident now, so a stage's own peak can be read. False
// where the system cannot.
bool ResetPeakMemory();

}  // namespace golfview::platform
