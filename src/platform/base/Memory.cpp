#include "platform/base/Memory.h"

// Any C library header defines the C library's own macros; without one, __GLIBC__ is not yet
// defined here and the trim would silently be left out.
#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace golfview::platform {

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::optional<ProcessMemory> ReadProcessMemory() {
    std::ifstream status("/proc/self/status");
    std::optional<std::size_t> resident, peak;
    for (std::string line; std::getline(status, line);) {
        auto kib = [&line](const char* name) -> std::optional<std::size_t> {
            const std::string prefix = std::string(name) + ":";
            if (line.rfind(prefix, 0) != 0) return std::nullopt;
            return std::strtoull(line.c_str() + prefix.size(), nullptr, 10) * 1024;
        };
        if (const auto v = kib("VmRSS")) resident = v;
        if (const auto v = kib("VmHWM")) peak = v;
    }
    if (!resident || !peak) return std::nullopt;
    return ProcessMemory{*resident, *peak};
}

bool ResetPeakMemory() {
    // Linux: 5 resets the peak resident size to the present one.
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return static_cast<bool>(refs);
}

}  // namespace golfview::platform
