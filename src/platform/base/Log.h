#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace golfview::platform {

// The application log: one text line per failure, fanned out to pluggable sinks.
// With no sink attached, lines go to stderr so that nothing is lost silently.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    int AddSink(Sink sink);
    void RemoveSink(int token);
    void Write(std::string_view line);

private:
    struct Entry {
        int token;
        Sink sink;
    };
    std::vector<Entry> _sinks;
    int _nextToken = 1;
};

// The log of the engine current on this thread, or a process-wide log when none is current.
Log& AppLog();

// Captures lines for tests and tools; detaches itself when destroyed.
class LogCapture {
public:
    explicit LogCapture(Log& log = AppLog());
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    void Clear() { _lines.clear(); }

private:
    Log& _log;
    int _token;
    std::vector<std::string> _lines;
};

}  // namespace golfview::platform
