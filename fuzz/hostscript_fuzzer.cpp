// A host script: messages, frames and malformed lines in any order. Frame counts are capped so
// that a run stays short.
#include "demo/HostScript.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::string capped;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("frames", 0) == 0 || line.rfind("seconds", 0) == 0) {
            if (line.size() > 9) continue;
        }
        capped += line + "\n";
    }
    std::istringstream script(capped);
    std::ostringstream out;
    std::ostringstream err;
    golfview::demo::RunHostScript(script, out, err, {});
    return 0;
}
