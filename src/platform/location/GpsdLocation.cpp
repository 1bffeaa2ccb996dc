/*
 * Keeps the latest position from a gpsd daemon ready for a caller that polls. Start makes the
 * first connection attempt on the caller's thread, then hands the connection to a reader thread,
 * which alone uses it until Stop has joined that thread. The reader checks each report and stores
 * what passes as the current fix; Status and LastFix read the result under the same mutex. A lost
 * connection is not logged by the reader but left as a line for the next Status call, so the log
 * callback runs on the thread that calls Start or Status.
 */
#include "platform/location/GpsdLocation.h"

#include <gps.h>
#include <pthread.h>

#include <csignal>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

namespace golfview::platform {

struct GpsdLocation::Connection {
    gps_data_t data{};
};

namespace {

// libgps writes with write(2): to a daemon that has hung up that raises SIGPIPE, which would end
// the host's process. While one of these lives, the calling thread takes EPIPE instead; a SIGPIPE
// raised meanwhile is taken off the thread before its mask is put back.
class QuietBrokenPipe {
public:
    QuietBrokenPipe() {
        sigemptyset(&_pipe);
        sigaddset(&_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending before the block is not ours, so the destructor must leave it
        // in place.
        _wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &_pipe, &_old);
    }
    ~QuietBrokenPipe() {
        sigset_t pending;
        sigpending(&pending);
        if (!_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            sigtimedwait(&_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &_old, nullptr);
    }
    QuietBrokenPipe(const QuietBrokenPipe&) = delete;
    QuietBrokenPipe& operator=(const QuietBrokenPipe&) = delete;

private:
    sigset_t _pipe{};
    sigset_t _old{};
    bool _wasPending = false;
};

}  // namespace

GpsdLocation::GpsdLocation(std::string host, std::string port,
                           std::function<void(const std::string&)> log)
    : _host(std::move(host)), _port(std::move(port)), _log(std::move(log)) {}

// Destroying a std::thread that is still joinable ends the program, so the reader is joined first.
GpsdLocation::~GpsdLocation() { Stop(); }

std::optional<std::string> GpsdLocation::PortOf(const std::string& source) {
    if (source == "gpsd") return std::string(DEFAULT_GPSD_PORT);
    if (source.rfind("gpsd:", 0) != 0) return std::nullopt;
    const std::string digits = source.substr(5);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The whole rest must be a number in range: "gpsd:2948" gives "2948", while "gpsd:",
    // "gpsd:29x" and "gpsd:70000" give no value.
    if (ec != std::errc{} || end != digits.data() + digits.size() || port < 1 || port > 65535)
        return std::nullopt;
    return digits;
}

bool GpsdLocation::Connect() {
    auto connection = std::make_unique<Connection>();
    if (gps_open(_host.c_str(), _port.c_str(), &connection->data) != 0) return false;
    gps_stream(&connection->data, WATCH_ENABLE | WATCH_JSON, nullptr);
    _connection = std::move(connection);
    return true;
}

void GpsdLocation::Disconnect() {
    if (!_connection) return;
    gps_stream(&_connection->data, WATCH_DISABLE, nullptr);
    gps_close(&_connection->data);
    _connection.reset();
}

void GpsdLocation::Start(float, float) {
    // An earlier reader must be gone before Connect replaces _connection and before _reader is
    // assigned, since assigning to a joinable std::thread ends the program.
    Stop();
    {
        std::lock_guard lock(_mutex);
        _status = LocationStatus::Initializing;
        _fix.reset();
    }
    // The first attempt here, so a missing daemon is said at once; the reader keeps trying, as
    // a daemon may start (or restart) after the view.
    bool connected = false;
    {
        QuietBrokenPipe quiet;
        connected = Connect();
    }
    if (!connected && _log) {
        _log("gpsd: cannot connect to " + _host + ":" + _port + ": " + gps_errstr(errno) +
             "; measuring from the tee until it answers");
    }
    // Stop has set this flag, so it must be cleared before the thread starts or Read would return
    // at once.
    _stopping = false;
    _reader = std::thread([this] { Read(); });
}

void GpsdLocation::Read() {
    QuietBrokenPipe quiet;
    while (!_stopping) {
        if (!_connection) {
            if (!Connect()) {
                // Half a second between attempts, slept in five parts so that Stop does not have
                // to wait for all of it.
                for (int i = 0; i < 5 && !_stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
        }
        gps_data_t& data = _connection->data;
        // Short waits so a stop is seen within a tenth of a second.
        if (!gps_waiting(&data, 100000)) continue;
        if (gps_read(&data, nullptr, 0) < 0) {
            Disconnect();
            std::lock_guard lock(_mutex);
            // _fix still holds the old position, but LastFix gives it out only while the status is
            // Running.
            _status = LocationStatus::Initializing;
            _pendingLog =
                "gpsd: the connection to " + _host + ":" + _port + " was lost; trying again";
            continue;
        }
        // A report without a position of at least two dimensions leaves the previous fix and
        // status as they are.
        if ((data.set & LATLON_SET) == 0 || data.fix.mode < MODE_2D) continue;
        if (!std::isfinite(data.fix.latitude) || !std::isfinite(data.fix.longitude) ||
            std::fabs(data.fix.latitude) > 90.0 || std::fabs(data.fix.longitude) > 180.0) {
            continue;
        }
        std::lock_guard lock(_mutex);
        _fix = LocationFix{static_cast<float>(data.fix.latitude),
                           static_cast<float>(data.fix.longitude)};
        _status = LocationStatus::Running;
    }
    Disconnect();
}

LocationStatus GpsdLocation::Status() const {
    std::string line;
    LocationStatus status;
    {
        std::lock_guard lock(_mutex);
        status = _status;
        line.swap(_pendingLog);
    }
    // Called after the lock is released: a callback that asks for Status or LastFix would
    // otherwise lock the same mutex twice.
    if (!line.empty() && _log) _log(line);
    return status;
}

std::optional<LocationFix> GpsdLocation::LastFix() const {
    std::lock_guard lock(_mutex);
    if (_status != LocationStatus::Running) return std::nullopt;
    return _fix;
}

void GpsdLocation::Stop() {
    _stopping = true;
    // Joined before the status is set, so a last report from the reader cannot turn Stopped back
    // into Running.
    if (_reader.joinable()) _reader.join();
    std::lock_guard lock(_mutex);
    _status = LocationStatus::Stopped;
}

}  // namespace golfview::platform
