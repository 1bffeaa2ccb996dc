/*
 * Parses JSON text under a limit on members and looks members up with a tolerant match on case.
 * Parse failures leave as JsonError.
 */
#include "platform/io/Json.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace golfview::platform {
namespace {

// The size check comes first because std::equal reads as many characters from b as a has. The
// casts matter: tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

nlohmann::ordered_json ParseJson(std::string_view text, std::size_t maxMembers) {
    // Each member an ordered object takes is a search of those before it: counted as they come,
    // so a document of too many is refused before the work grows.
    std::size_t members = 0;
    const nlohmann::ordered_json::parser_callback_t count =
        [&members, maxMembers](int, nlohmann::ordered_json::parse_event_t event,
                               nlohmann::ordered_json&) {
            // Keys are counted at every depth and over the whole text, repeated ones included;
            // with a limit of 2 the third key throws.
            if (event == nlohmann::ordered_json::parse_event_t::key && ++members > maxMembers) {
                throw JsonError("The JSON text has more than " + std::to_string(maxMembers) +
                                " members");
            }
            return true;
        };
    try {
        return nlohmann::ordered_json::parse(text.begin(), text.end(), count);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(e.what());
    }
}

// An exact match wins; otherwise the last member that differs only in case does: with Par 3 and
// PAR 4, "par" finds 4. The pointer leads into object, and a member holding a JSON null is still
// found.
const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& object,
                                         std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto exact = object.find(std::string(key));
    if (exact != object.end()) return &*exact;
    const nlohmann::ordered_json* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (EqualsIgnoreCase(it.key(), key)) found = &it.value();
    }
    return found;
}

}  // namespace golfview::platform
