// The elevation file, and the nearest-height index checked against the reference search.
#include "coursedata/ElevationGrid.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    golfview::HeightInfo info;
    try {
        info = golfview::Elevation::ParseHeightInfo(text);
    } catch (const golfview::ElevationFileError&) {
        return 0;
    }
    // Built even when the list is empty; the loop below then makes no queries.
    const golfview::NearestHeightIndex index(info.coordinates);
    for (const auto& c : info.coordinates) {
        // Each point is queried at its own place, then just off it on either side: 1e-4 asks at (x
        // + 0.0001, y - 0.0001).
        for (double dx : {0.0, 1e-4, -3e-5}) {
            const double x = c[0] + dx;
            const double y = c[1] - dx;
            const double a = index.FindNearestHeight(x, y);
            const double b = golfview::Elevation::FindNearestHeight(info.coordinates, x, y);
            // Heights must match exactly, with no tolerance. NaN never equals itself, so two NaNs
            // count as agreement and a single one aborts.
            if (!(a == b) && !(a != a && b != b)) std::abort();
        }
    }
    return 0;
}
