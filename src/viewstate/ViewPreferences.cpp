/*
 * Turns the host's JSON preferences text into a ViewPreferences record and a record back into
 * text. Parsing goes from the size check through the JSON parser to small typed readers, which
 * look a key up, leave the field alone when the key is missing and throw platform::JsonError when
 * the value has the wrong type. Fields therefore start from the defaults of a fresh record, and
 * only keys present in the text change them. Writing goes the other way and leaves out the two
 * optional extras at their defaults, which reads back as the same state.
 */
#include "viewstate/ViewPreferences.h"

#include "platform/io/Json.h"

#include <cmath>
#include <limits>

namespace golfview {
namespace {

using Json = nlohmann::ordered_json;
using platform::FindMember;
using platform::JsonError;

// Being noreturn, this lets ReadInt32Value end on a call to it without a return value.
[[noreturn]] void WrongType(std::string_view key, std::string_view expected, const Json& value) {
    throw JsonError("Error converting value of '" + std::string(key) + "': expected " +
                    std::string(expected) + ", got " + value.type_name());
}

// A missing key and an explicit null differ here: the first keeps what out already holds, the
// second clears it.
void ReadText(const Json& object, std::string_view key, std::optional<std::string>& out) {
    const Json* value = FindMember(object, key);
    if (value == nullptr) return;
    if (value->is_null()) {
        out.reset();
    } else if (value->is_string()) {
        out = value->get<std::string>();
    } else {
        WrongType(key, "a string or null", *value);
    }
}

void ReadBool(const Json& object, std::string_view key, bool& out) {
    const Json* value = FindMember(object, key);
    if (value == nullptr) return;
    if (!value->is_boolean()) WrongType(key, "true or false", *value);
    out = value->get<bool>();
}

std::int32_t ReadInt32Value(std::string_view key, const Json& value) {
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // is fetched in its own 64-bit type. Fetching a huge unsigned value as signed could wrap
        // it into the accepted range.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(u);
        } else {
            const auto i = value.get<std::int64_t>();
            if (i >= kMin && i <= kMax) return static_cast<std::int32_t>(i);
        }
        throw JsonError("Value of '" + std::string(key) + "' is out of range for a 32-bit integer");
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The range test must come before the cast, since converting a double outside the target's
        // range is undefined behaviour. 1e10 is whole but fails it and throws.
        if (std::trunc(d) == d && d >= kMin && d <= kMax) return static_cast<std::int32_t>(d);
        throw JsonError("Value of '" + std::string(key) + "' is not a 32-bit integer");
    }
    WrongType(key, "an integer", value);
}

void ReadInt32(const Json& object, std::string_view key, std::int32_t& out) {
    if (const Json* value = FindMember(object, key)) out = ReadInt32Value(key, *value);
}

void ReadDouble(const Json& object, std::string_view key, double& out) {
    const Json* value = FindMember(object, key);
    if (value == nullptr) return;
    if (!value->is_number()) WrongType(key, "a number", *value);
    out = value->get<double>();
}

// An absent text becomes JSON null, which ReadText turns back into an absent one.
Json TextValue(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

}  // namespace

std::shared_ptr<ViewPreferences> ParseViewPreferences(std::string_view json) {
    // Ten keys make a record; a host's text of hundreds is a mistake, not preferences.
    constexpr std::size_t kMaxBytes = 64 * 1024;
    constexpr std::size_t kMaxMembers = 256;
    // The size is checked before parsing, so an oversized text costs no parsing work.
    if (json.size() > kMaxBytes) {
        throw JsonError("The preferences record is " + std::to_string(json.size()) +
                        " bytes, more than 64 KiB");
    }
    const Json document = platform::ParseJson(json, kMaxMembers);
    // A null document means no preferences and is a valid answer, so it has to be told apart
    // before the object check, which would throw on it.
    if (document.is_null()) return nullptr;
    if (!document.is_object()) {
        throw JsonError(std::string("Expected a JSON object for the preferences, got ") +
                        document.type_name());
    }
    // The record is filled here and handed out only at the end. When a reader throws, it is
    // dropped and the caller gets no half-read preferences.
    auto prefs = std::make_shared<ViewPreferences>();
    ReadText(document, "FilesPath", prefs->FilesPath);
    ReadText(document, "EncryptedKey", prefs->EncryptedKey);
    ReadText(document, "EncryptedIV", prefs->EncryptedIV);
    ReadInt32(document, "HoleNumber", prefs->HoleNumber);
    ReadBool(document, "AutoZoomEnabled", prefs->AutoZoomEnabled);
    ReadBool(document, "LayupPlanningEnabled", prefs->LayupPlanningEnabled);
    ReadBool(document, "GPSEnabled", prefs->GPSEnabled);
    // The enum is read through a plain integer that starts at the record's default, so a missing
    // key writes the same unit back.
    std::int32_t unit = static_cast<std::int32_t>(prefs->DistanceUnit);
    ReadInt32(document, "DistanceUnit", unit);
    prefs->DistanceUnit = static_cast<DistanceUnitType>(unit);
    ReadDouble(document, "PinLatitude", prefs->PinLatitude);
    ReadDouble(document, "PinLongitude", prefs->PinLongitude);
    ReadText(document, "IntegrityMAC", prefs->IntegrityMAC);
    ReadBool(document, "ElevationAids", prefs->ElevationAids);
    return prefs;
}

std::string WriteViewPreferences(const ViewPreferences& preferences) {
    // The ordered JSON type keeps insertion order, so the order of these assignments is the key
    // order of the text. Moving a line changes the output.
    Json out = Json::object();
    out["FilesPath"] = TextValue(preferences.FilesPath);
    out["EncryptedKey"] = TextValue(preferences.EncryptedKey);
    out["EncryptedIV"] = TextValue(preferences.EncryptedIV);
    out["HoleNumber"] = preferences.HoleNumber;
    out["AutoZoomEnabled"] = preferences.AutoZoomEnabled;
    out["LayupPlanningEnabled"] = preferences.LayupPlanningEnabled;
    out["GPSEnabled"] = preferences.GPSEnabled;
    out["DistanceUnit"] = static_cast<std::int32_t>(preferences.DistanceUnit);
    out["PinLatitude"] = preferences.PinLatitude;
    out["PinLongitude"] = preferences.PinLongitude;
    // The two extras are written only when they differ from their defaults, so a record without
    // them keeps to the ten keys. The reader's defaults restore them: no MAC, aids off.
    if (preferences.IntegrityMAC) out["IntegrityMAC"] = *preferences.IntegrityMAC;
    if (preferences.ElevationAids) out["ElevationAids"] = true;
    return out.dump();
}

}  // namespace golfview
