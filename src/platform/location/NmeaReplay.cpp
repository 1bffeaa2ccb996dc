/*
 * Turns a recorded NMEA log into location fixes played back against a caller's clock. Start reads
 * the whole log into memory, parses it line by line and keeps the position sentences as a list in
 * rising time, counted from the first. LastFix then does no reading: it compares the clock with
 * those times and returns the fix that is due. Start has to run first, since it fills the list,
 * takes the start time and sets the status LastFix checks.
 */
#include "platform/location/NmeaReplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace golfview::platform {
namespace {

// Empty fields are kept, so a field's index stays its place in the sentence: "a,,b" gives three
// fields, the second empty. The loop runs one step past the last character to push the final
// field. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> Fields(std::string_view body) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == ',') {
            fields.push_back(body.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// The whole text must be a number: from_chars stops at the first character it cannot use, so "12x"
// is caught by comparing the end. It also accepts "inf" and "nan", which the finite test turns
// away.
std::optional<double> Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ddmm.mmmm (or dddmm.mmmm) with its hemisphere letter.
std::optional<double> Degrees(std::string_view value, std::string_view hemisphere, char positive,
                              char negative, double limit) {
    const auto raw = Number(value);
    if (!raw || *raw < 0.0 || hemisphere.size() != 1) return std::nullopt;
    // The last two digits before the point are whole minutes and those before them degrees:
    // 4807.038 gives 48 degrees and 7.038 minutes, so 48.1173.
    const double degrees = std::floor(*raw / 100.0);
    const double minutes = *raw - degrees * 100.0;
    if (minutes >= 60.0) return std::nullopt;
    double result = degrees + minutes / 60.0;
    if (result > limit) return std::nullopt;
    if (hemisphere[0] == negative) {
        result = -result;
    } else if (hemisphere[0] != positive) {
        return std::nullopt;
    }
    return result;
}

// Reads hhmmss, with or without decimals, as one number and takes it apart: 123519 gives 12, 35
// and 19, so 45319 seconds. Seconds may run to just under 61 to let a leap second through.
std::optional<double> TimeOfDay(std::string_view text) {
    const auto raw = Number(text);
    if (!raw || *raw < 0.0) return std::nullopt;
    const double h = std::floor(*raw / 10000.0);
    const double m = std::floor((*raw - h * 10000.0) / 100.0);
    const double s = *raw - h * 10000.0 - m * 100.0;
    if (h >= 24.0 || m >= 60.0 || s >= 61.0) return std::nullopt;
    return h * 3600.0 + m * 60.0 + s;
}

// The whole log, read only from a regular file of at most kMaxLogBytes. Opened without waiting,
// so that a pipe is refused at once instead of blocking for a writer.
std::optional<std::string> ReadLog(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // Asked of the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the name passes to another meanwhile.
    if (::fstat(fd, &status) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge =
        "it is larger than " + std::to_string(NmeaReplay::kMaxLogBytes >> 20) + " MiB";
    if (static_cast<std::uintmax_t>(status.st_size) > NmeaReplay::kMaxLogBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (text.size() + static_cast<std::size_t>(n) > NmeaReplay::kMaxLogBytes) {
            error = tooLarge;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

std::optional<NmeaFix> ParseNmeaSentence(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    if (line.size() < 7 || line[0] != '$') return std::nullopt;
    std::string_view body = line.substr(1);
    if (const auto star = body.find('*'); star != std::string_view::npos) {
        const std::string_view given = body.substr(star + 1);
        body = body.substr(0, star);
        // The checksum is the exclusive or of the bytes between the dollar sign and the star,
        // written as exactly two hexadecimal digits in either case. A sentence without a star
        // skips this test.
        unsigned sum = 0;
        for (char c : body) sum ^= static_cast<unsigned char>(c);
        unsigned expected = 0;
        const auto [end, ec] =
            std::from_chars(given.data(), given.data() + given.size(), expected, 16);
        if (given.size() != 2 || ec != std::errc{} || end != given.data() + given.size() ||
            expected != sum) {
            return std::nullopt;
        }
    }
    const std::vector<std::string_view> f = Fields(body);
    if (f.empty() || f[0].size() != 5) return std::nullopt;
    // The first two characters name the talker and are skipped, so GPGGA and GNGGA are read alike.
    const std::string_view type = f[0].substr(2);
    std::optional<double> time, lat, lon;
    if (type == "GGA" && f.size() >= 7) {
        if (f[6].empty() || f[6] == "0") return std::nullopt;  // no fix
        time = TimeOfDay(f[1]);
        lat = Degrees(f[2], f[3], 'N', 'S', 90.0);
        lon = Degrees(f[4], f[5], 'E', 'W', 180.0);
    } else if (type == "RMC" && f.size() >= 7) {
        if (f[2] != "A") return std::nullopt;  // void
        time = TimeOfDay(f[1]);
        lat = Degrees(f[3], f[4], 'N', 'S', 90.0);
        lon = Degrees(f[5], f[6], 'E', 'W', 180.0);
    } else {
        return std::nullopt;
    }
    if (!time || !lat || !lon) return std::nullopt;
    return NmeaFix{*time, *lat, *lon};
}

NmeaReplay::NmeaReplay(std::string path, std::function<double()> clock,
                       std::function<void(const std::string&)> log)
    : _path(std::move(path)), _clock(std::move(clock)), _log(std::move(log)) {}

void NmeaReplay::Start(float, float) {
    // The status is set to Failed before any work, so the early returns need not set it; only the
    // end of the method changes it to Running.
    _fixes.clear();
    _status = LocationStatus::Failed;
    // Bounded as every outside file is: a device, a pipe or a log past the limit is refused
    // unread.
    std::string error;
    const auto read = ReadLog(_path, error);
    if (!read) {
        if (_log) _log("NMEA replay: cannot read " + _path + ": " + error);
        return;
    }
    const std::string_view text(*read);
    double previous = -1.0;
    double dayOffset = 0.0;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.size() > kMaxLineBytes) {
            _fixes.clear();
            if (_log) {
                _log("NMEA replay: line " + std::to_string(lineNumber) + " of " + _path +
                     " is longer than " + std::to_string(kMaxLineBytes) + " bytes: no NMEA log");
            }
            return;
        }
        auto fix = ParseNmeaSentence(line);
        if (!fix) continue;
        // A log that runs past midnight starts the clock of its sentences again at 0.
        if (previous >= 0.0 && fix->Seconds + dayOffset < previous - 43200.0) dayOffset += 86400.0;
        // Only a step back of more than twelve hours counts as midnight: 86399 followed by 1
        // becomes 86401. A smaller step back is taken for a sentence out of order and dropped
        // below.
        fix->Seconds += dayOffset;
        // A GGA and an RMC of the same moment are one fix.
        if (!_fixes.empty() && fix->Seconds <= _fixes.back().Seconds) {
            // The later sentence of one moment replaces the earlier. Skipping whatever is not
            // newer keeps the list strictly rising, which LastFix relies on when it stops at the
            // first fix still to come.
            if (fix->Seconds == _fixes.back().Seconds) _fixes.back() = *fix;
            continue;
        }
        previous = fix->Seconds;
        _fixes.push_back(*fix);
    }
    if (_fixes.empty()) {
        if (_log) _log("NMEA replay: no position fix in " + _path);
        return;
    }
    const double first = _fixes.front().Seconds;
    for (NmeaFix& fix : _fixes) fix.Seconds -= first;
    // Taken after the parsing, so the time spent on that is not lost from the replay.
    _startTime = _clock ? _clock() : 0.0;
    _status = LocationStatus::Running;
}

LocationStatus NmeaReplay::Status() const { return _status; }

std::optional<LocationFix> NmeaReplay::LastFix() const {
    if (_status != LocationStatus::Running || _fixes.empty()) return std::nullopt;
    const double elapsed = (_clock ? _clock() : 0.0) - _startTime;
    // Starting from the front gives a fix even if the clock has run backwards. With fixes at 0, 1
    // and 5 seconds and 3 elapsed, the loop stops at 5 and the fix at 1 is returned; past the end
    // the last one stays.
    const NmeaFix* last = &_fixes.front();
    for (const NmeaFix& fix : _fixes) {
        if (fix.Seconds > elapsed) break;
        last = &fix;
    }
    return LocationFix{static_cast<float>(last->Latitude), static_cast<float>(last->Longitude)};
}

}  // namespace golfview::platform
