// The host's preferences record: a record that reads must write and read back the same.
#include "platform/io/Json.h"
#include "viewstate/ViewPreferences.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<golfview::ViewPreferences> prefs;
    try {
        prefs = golfview::ParseViewPreferences(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const golfview::platform::JsonError&) {
        return 0;
    }
    if (!prefs) return 0;
    const auto back = golfview::ParseViewPreferences(golfview::WriteViewPreferences(*prefs));
    if (!back || !(*back == *prefs)) std::abort();
    return 0;
}
