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

    // The file (or other thing) that the lines written while it lives are about. The lines keep
    // their own text for the host; captures note the subject beside each, so tools can name it.
    class Subject {
    public:
        Subject(Log& log, std::string name);
        ~Subject();
        Subject(const Subject&) = delete;
        Subject& operator=(const Subject&) = delete;

    private:
        Log& _log;
        std::string _previous;
    };
    const std::string& CurrentSubject() const { return _subject; }

    // Makes a log the one AppLog() returns on this thread while it lives (an engine's Scope makes
    // its own current this way, so this layer needs no engine).
    class Scope {
    public:
        explicit Scope(Log& log);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Log* _previous;
    };

private:
    struct Entry {
        int token;
        Sink sink;
    };
    std::vector<Entry> _sinks;
    int _nextToken = 1;
    std::string _subject;
};

// The log made current on this thread by the innermost Log::Scope (the current engine's), or a
// process-wide log when none is.
Log& AppLog();

// Captures lines for tests and tools; detaches itself when destroyed.
class LogCapture {
public:
    explicit LogCapture(Log& log = AppLog());
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }
    // The subject of each line when it was written (empty for none).
    const std::vector<std::string>& Subjects() const { return _subjects; }
    // Line `i` with its subject in front, as "SUBJECT: line".
    std::string Described(std::size_t i) const;
    bool Contains(std::string_view fragment) const;
    void Clear() {
        _lines.clear();
        _subjects.clear();
    }

private:
    Log& _log;
    int _token;
    std::vector<std::string> _lines;
    std::vector<std::string> _subjects;
};

}  // namespace golfview::platform
