#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace golfview::platform {

// A JSON text that cannot be read as the record asked for: invalid JSON, or a value of the
// wrong type. The message says where.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one JSON document; throws JsonError with the reader's message when it is invalid.
nlohmann::ordered_json ParseJson(std::string_view text, std::size_t maxMembers = SIZE_MAX);

// A member of an object: the key matched exactly first, then without regard to letter case
// (the last such key in document order wins, as a later duplicate does). Null when absent.
const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& object,
                                         std::string_view key);

}  // namespace golfview::platform
