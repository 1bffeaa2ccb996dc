// The elevation grid over a perimeter: any perimeter corners and measured points give a grid of
// bounded size, or a refusal, in bounded time (a perimeter at 1e13 degrees once never ended).
#include "coursedata/ElevationGrid.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7 * sizeof(double)) return 0;
    std::vector<double> numbers(size / sizeof(double));
    std::memcpy(numbers.data(), data, numbers.size() * sizeof(double));
    auto record = std::make_shared<golfview::ShapeFileRecord>();
    record->Parts.push_back(
        golfview::ShapePart{{{numbers[0], numbers[1], 0}, {numbers[2], numbers[3], 0}}});
    std::vector<std::array<double, 3>> kept;
    for (std::size_t i = 4; i + 2 < numbers.size(); i += 3)
        kept.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
    try {
        const auto grid = golfview::Elevation::ResampleGrid({record}, kept);
        if (grid.size() > golfview::Elevation::kMaxGridNodes) std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
