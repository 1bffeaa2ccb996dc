#pragma once

#include "platform/location/Location.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace golfview::platform {

// Fixes from a gpsd daemon (libgps), read on a thread of its own so a slow or silent daemon never
// holds up a frame. A daemon that cannot be reached is said once on start, one that goes away
// once from the next status poll (on the polling thread); either way the reader keeps trying
// to connect, twice a second, and there is no fix until the daemon gives one.
class GpsdLocation : public LocationService {
public:
    GpsdLocation(std::string host, std::string port, std::function<void(const std::string&)> log);
    ~GpsdLocation() override;
    GpsdLocation(const GpsdLocation&) = delete;
    GpsdLocation& operator=(const GpsdLocation&) = delete;

    // "gpsd" or "gpsd:PORT" (a number from 1 to 65535) gives the port, on this machine; anything
    // else gives no value.
    static std::optional<std::string> PortOf(const std::string& source);

    bool IsEnabledByUser() const override { return true; }
    void Start(float desiredAccuracyMeters, float updateDistanceMeters) override;
    LocationStatus Status() const override;
    std::optional<LocationFix> LastFix() const override;
    void Stop() override;

private:
    void Read();
    // On the reader (or, before it starts, on Start's) thread only, with SIGPIPE held off.
    bool Connect();
    void Disconnect();

    std::string _host;
    std::string _port;
    std::function<void(const std::string&)> _log;
    struct Connection;
    std::unique_ptr<Connection> _connection;
    std::thread _reader;
    std::atomic<bool> _stopping{false};
    mutable std::mutex _mutex;
    LocationStatus _status = LocationStatus::Stopped;
    std::optional<LocationFix> _fix;
    mutable std::string _pendingLog;
};

}  // namespace golfview::platform
