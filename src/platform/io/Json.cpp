#include "platform/io/Json.h"

#include <algorithm>
#include <cctype>

namespace golfview::platform {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

nlohmann::ordered_json ParseJson(std::string_view text) {
    try {
        return nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(e.what());
    }
}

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
