// NMEA sentences from a log or a receiver: any line parses to a fix within the earth's degrees,
// or to none.
#include "platform/location/NmeaReplay.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (const auto fix =
                golfview::platform::ParseNmeaSentence(text.substr(start, end - start))) {
            if (!std::isfinite(fix->Latitude) || !std::isfinite(fix->Longitude) ||
                std::fabs(fix->Latitude) > 90.0 || std::fabs(fix->Longitude) > 180.0) {
                std::abort();
            }
        }
        start = end + 1;
    }
    return 0;
}
