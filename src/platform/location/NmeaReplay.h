#pragma once

#include "platform/location/Location.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace golfview::platform {

// One position sentence of an NMEA 0183 log: seconds since midnight (UTC) and degrees.
struct NmeaFix {
    double Seconds = 0.0;
    double Latitude = 0.0;
    double Longitude = 0.0;
};

// A $--GGA with a fix or a $--RMC marked valid, checksum checked when present; anything else
// (other sentences, no fix, a broken field or checksum) gives no value.
std::optional<NmeaFix> ParseNmeaSentence(std::string_view line);

// Replays the fixes of an NMEA log at their recorded pace, from the moment it is started, on
// the clock it is given (seconds). A log that cannot be read or holds no fix fails on start,
// with one line to `log`; so does anything but a regular file (a device, a pipe), a log larger
// than kMaxLogBytes or one with a line longer than kMaxLineBytes (a sentence has at most 82).
class NmeaReplay : public LocationService {
public:
    static constexpr std::uintmax_t kMaxLogBytes = std::uintmax_t{64} << 20;
    static constexpr std::size_t kMaxLineBytes = 4096;

    NmeaReplay(std::string path, std::function<double()> clock,
               std::function<void(const std::string&)> log);

    bool IsEnabledByUser() const override { return true; }
    void Start(float desiredAccuracyMeters, float updateDistanceMeters) override;
    LocationStatus Status() const override;
    std::optional<LocationFix> LastFix() const override;
    void Stop() override { _status = LocationStatus::Stopped; }

    const std::vector<NmeaFix>& Fixes() const { return _fixes; }

private:
    std::string _path;
    std::function<double()> _clock;
    std::function<void(const std::string&)> _log;
    std::vector<NmeaFix> _fixes;  // seconds from the first fix
    double _startTime = 0.0;
    LocationStatus _status = LocationStatus::Stopped;
};

}  // namespace golfview::platform
