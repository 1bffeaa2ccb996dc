// A host script: messages, frames and malformed lines in any order. Frame counts are capped and
// the waits (up to ten minutes of frames) left out so that a run stays short; snapshots are left
// out too, as they bring up the GL driver, whose own allocations are not ours to check.
#include "demo/HostScript.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::string capped;
    for (std::string raw; std::getline(lines, raw);) {
        // The script reader trims blanks before the command, so the filter does too (" snapshot
        // FILE" once got through and wrote pictures into the working folder).
        const auto first = raw.find_first_not_of(" \t\r\v\f");
        const std::string line = first == std::string::npos ? std::string() : raw.substr(first);
        if (line.rfind("frames", 0) == 0 || line.rfind("seconds", 0) == 0) {
            if (line.size() > 9) continue;
        }
        if (line.rfind("wait-", 0) == 0 || line.rfind("snapshot", 0) == 0 ||
            line.rfind("drag", 0) == 0 || line.rfind("resize", 0) == 0)
            continue;
        capped += line + "\n";
    }
    std::istringstream script(capped);
    std::ostringstream out;
    std::ostringstream err;
    golfview::demo::RunHostScript(script, out, err, {});
    return 0;
}
