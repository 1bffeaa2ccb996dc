#pragma once

#include <memory>
#include <optional>

namespace golfview::platform {

// A fix as the device delivers it: degrees in single precision.
struct LocationFix {
    float Latitude = 0.0f;
    float Longitude = 0.0f;
};

enum class LocationStatus { Stopped, Initializing, Running, Failed };

// The device location service, polled once a frame.
class LocationService {
public:
    virtual ~LocationService() = default;
    // Whether the user allows location for this app.
    virtual bool IsEnabledByUser() const = 0;
    virtual void Start(float desiredAccuracyMeters, float updateDistanceMeters) = 0;
    virtual LocationStatus Status() const = 0;
    virtual std::optional<LocationFix> LastFix() const = 0;
    virtual void Stop() = 0;
};

// Fixes pushed by the host application, which owns the device's location service: permission
// and fixes arrive through the C API or a host script.
class PushedLocation : public LocationService {
public:
    void SetPermission(bool granted) { _granted = granted; }
    void Push(float latitude, float longitude) { _fix = LocationFix{latitude, longitude}; }

    bool IsEnabledByUser() const override { return _granted; }
    void Start(float, float) override { _started = _granted; }
    LocationStatus Status() const override {
        if (!_started) return LocationStatus::Stopped;
        return _fix ? LocationStatus::Running : LocationStatus::Initializing;
    }
    std::optional<LocationFix> LastFix() const override { return _fix; }
    void Stop() override { _started = false; }

    bool Started() const { return _started; }

private:
    bool _granted = false;
    bool _started = false;
    std::optional<LocationFix> _fix;
};

}  // namespace golfview::platform
