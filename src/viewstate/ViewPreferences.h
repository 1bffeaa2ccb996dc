#pragma once

#include "geo/DistanceUnitType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace golfview {

// The host's preferences record. Texts that the host did not set are absent (JSON null).
struct ViewPreferences {
    std::optional<std::string> FilesPath;
    std::optional<std::string> EncryptedKey;
    std::optional<std::string> EncryptedIV;
    std::int32_t HoleNumber = 0;
    bool AutoZoomEnabled = false;
    bool LayupPlanningEnabled = false;
    bool GPSEnabled = false;
    DistanceUnitType DistanceUnit = static_cast<DistanceUnitType>(0);
    double PinLatitude = 0.0;
    double PinLongitude = 0.0;
    // The MAC of the course's integrity record that pack printed with the wrapped key: the
    // course loads only with that very record.
    std::optional<std::string> IntegrityMAC;
    // Plays-like distances beside the labels' (as gv_config's elevation_aids).
    bool ElevationAids = false;

    bool operator==(const ViewPreferences&) const = default;
};

// Reads a preferences record. The text `null` gives none; a missing key keeps its default, an
// unknown key is ignored, keys match exactly first and then regardless of letter case. Invalid
// JSON, a document that is not an object, or a value of the wrong type throws
// platform::JsonError.
std::shared_ptr<ViewPreferences> ParseViewPreferences(std::string_view json);

// Writes the ten keys of the host's record in property order, absent texts as null, then
// IntegrityMAC when it is set and ElevationAids when true.
std::string WriteViewPreferences(const ViewPreferences& preferences);

}  // namespace golfview
