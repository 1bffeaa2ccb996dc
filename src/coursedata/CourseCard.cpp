/*
 * Turns the JSON text of a course card into a `CourseCard`, or into an error message. The helpers
 * read one optional member each and throw when it has the wrong type, and `ParseCourseCard`
 * catches everything at its end. One bad entry therefore rejects the whole card, and the caller
 * never gets a partly filled one.
 */
#include "coursedata/CourseCard.h"

#include "platform/base/Log.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Json.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace golfview {

namespace {

using Json = nlohmann::ordered_json;

// Carries a message written for the card's reader; it is caught together with the JSON library's
// own exceptions.
struct CardError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Treats an explicit null like a missing key. The pointer refers into `object` and is valid only
// as long as that is.
const Json* Member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A number written as 4.0 is refused too, since the parser stores it as floating point. `where`
// makes the message point at the entry, as in "holes[0].par is not a whole number".
std::optional<int> Whole(const Json& object, const char* key, const std::string& where) {
    const Json* v = Member(object, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_number_integer())
        throw CardError(fmt::format("{}.{} is not a whole number", where, key));
    return v->get<int>();
}

// Zero is accepted; negative and non-finite values are refused.
std::optional<float> Length(const Json& object, const char* key, const std::string& where) {
    const Json* v = Member(object, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0.0)
        throw CardError(fmt::format("{}.{} is not a length", where, key));
    return static_cast<float>(v->get<double>());
}

std::string Text(const Json& object, const char* key, const std::string& where) {
    const Json* v = Member(object, key);
    if (v == nullptr) return {};
    if (!v->is_string()) throw CardError(fmt::format("{}.{} is not a text", where, key));
    return v->get<std::string>();
}

}  // namespace

std::optional<CourseCard> ParseCourseCard(std::string_view text, std::string& error) {
    try {
        const Json card = platform::ParseJson(text, 100000);
        if (!card.is_object()) throw CardError("it is not a JSON object");
        // The version is checked before anything else is read, so a card in another format fails
        // with this message and not with one about its members.
        const Json* version = Member(card, "version");
        if (version == nullptr || !version->is_number_integer() || version->get<int>() != 1)
            throw CardError("its version is not 1");
        CourseCard out;
        // The course block may be absent, leaving name and id as they were constructed.
        if (const Json* course = Member(card, "course")) {
            if (!course->is_object()) throw CardError("course is not an object");
            out.Name = Text(*course, "name", "course");
            out.Id = Text(*course, "id", "course");
        }
        // The list is required but may be empty, which gives a card without holes.
        const Json* holes = Member(card, "holes");
        if (holes == nullptr || !holes->is_array()) throw CardError("it has no list of holes");
        for (std::size_t i = 0; i < holes->size(); ++i) {
            const Json& h = (*holes)[i];
            const std::string where = fmt::format("holes[{}]", i);
            if (!h.is_object()) throw CardError(where + " is not an object");
            // The number is the key in `Holes`, so unlike par, handicap and lengths it cannot be
            // left out. It starts at 1, while the index in messages starts at 0.
            const std::optional<int> number = Whole(h, "hole", where);
            if (!number || *number < 1) throw CardError(where + " has no hole number");
            HoleCard hole;
            hole.Par = Whole(h, "par", where);
            hole.Handicap = Whole(h, "handicap", where);
            if (const Json* name = Member(h, "name")) {
                if (!name->is_string()) throw CardError(where + ".name is not a text");
                hole.Name = name->get<std::string>();
            }
            hole.LengthMetres = Length(h, "lengthMetres", where);
            hole.LengthYards = Length(h, "lengthYards", where);
            // `emplace` does not overwrite, so a repeated number is reported instead of one entry
            // silently winning.
            if (!out.Holes.emplace(*number, std::move(hole)).second)
                throw CardError(fmt::format("hole {} is listed twice", *number));
        }
        return out;
    } catch (const std::exception& e) {
        // `error` is written only on failure; after a success it still holds what the caller
        // passed in.
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace golfview
