// A whole course folder loaded as a host loads it, and its holes built: the layers, their tables,
// the hole outlines and the elevation file come from the input as a list of files, each a name
// byte (an index into the names below), a 16-bit little-endian length and the bytes. The viewer
// runs without a renderer, so the hole build (triangulation, line shapes, terrain heights) runs
// on whatever the records hold. `course_seed.py` makes a seed from a real course folder.
#include "golfview/golfview.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kNames[] = {
    "perimeter.shp",   "perimeter.dbf",   "fairway.shp",         "fairway.dbf", "green.shp",
    "green.dbf",       "bunker.shp",      "bunker.dbf",          "teebox.shp",  "teebox.dbf",
    "greencenter.shp", "greencenter.dbf", "water.shp",           "water.dbf",   "path.shp",
    "path.dbf",        "bridge.shp",      "bridge.dbf",          "sand.shp",    "sand.dbf",
    "3dtreepoint.shp", "3dtreepoint.dbf", "elevation_data.json", "h1.shp",      "h1.dbf",
    "h2.shp",          "h2.dbf",
};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "golfview-fuzz-course-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = Folder();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());
    for (std::size_t at = 0; at + 3 <= size;) {
        const char* name = kNames[data[at] % kNameCount];
        const std::size_t length =
            std::min<std::size_t>(size - at - 3, data[at + 1] | (std::size_t{data[at + 2]} << 8));
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data + at + 3), static_cast<long>(length));
        at += 3 + length;
    }
    gv_config config{};
    gv_viewer* viewer = nullptr;
    if (gv_create(&config, &viewer) != GV_OK) std::abort();
    const std::string load = "{\"FilesPath\": \"" + folder.string() + "\", \"HoleNumber\": 1}";
    gv_load_3d_view(viewer, load.c_str());
    for (int i = 0; i < 12; ++i) gv_tick(viewer, 1.0 / 60.0);
    gv_show_hole(viewer, "{\"HoleNumber\": 2}");
    for (int i = 0; i < 4; ++i) gv_tick(viewer, 1.0 / 60.0);
    gv_destroy(viewer);
    return 0;
}
