// A shapefile and its table: the first two bytes give the shapefile's length, the rest of the
// input after it is the table.
#include "coursedata/ShapeFileParser.h"
#include "platform/base/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static golfview::platform::Log& log = []() -> golfview::platform::Log& {
        auto& l = golfview::platform::AppLog();
        l.AddSink([](std::string_view) {});
        return l;
    }();
    (void)log;
    const std::size_t split =
        std::min<std::size_t>(size - 2, (std::size_t{data[0]} << 8) | data[1]);
    golfview::MemoryStream shapes{{data + 2, data + 2 + split}, 0};
    golfview::MemoryStream table{{data + 2 + split, data + size}, 0};
    auto file = golfview::ShapeFileParser().ReadStreams(shapes, table);
    if (file) file->UpdateMinValues();
    return 0;
}
