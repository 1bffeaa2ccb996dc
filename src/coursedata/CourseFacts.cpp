#include "coursedata/CourseFacts.h"

#include "platform/io/Json.h"

#include <stdexcept>

namespace golfview {

CourseFacts CourseFacts::Parse(std::string_view text) {
    // A facts file is a few lines; a bound keeps a huge one from holding the load.
    const nlohmann::ordered_json json = platform::ParseJson(text, 100000);
    if (!json.is_object()) throw std::runtime_error("it is not a JSON object");
    CourseFacts facts;
    const nlohmann::ordered_json* lateral = platform::FindMember(json, "lateralWater");
    if (lateral == nullptr) return facts;
    if (!lateral->is_array()) throw std::runtime_error("its lateralWater is not a list");
    for (const auto& record : *lateral) {
        if (!record.is_number_unsigned())
            throw std::runtime_error("its lateralWater holds " + record.dump() +
                                     ", not a record number from 0");
        facts.LateralWater.insert(record.get<std::size_t>());
    }
    return facts;
}

}  // namespace golfview
