/*
 * Hands each log line to the attached sinks in order, or to stderr when there are none. AppLog
 * picks the log of the innermost Scope on the calling thread, else one shared by the process.
 * Subject and Scope each save the former value and restore it when destroyed, so they must end in
 * reverse order.
 */
#include "platform/base/Log.h"

#include <algorithm>
#include <cstdio>

namespace golfview::platform {
namespace {

thread_local Log* t_current = nullptr;

}  // namespace

int Log::AddSink(Sink sink) {
    int token = _nextToken++;
    _sinks.push_back({token, std::move(sink)});
    return token;
}

void Log::RemoveSink(int token) {
    // An unknown token removes nothing; tokens are not reused, so a stale one cannot hit a later
    // sink.
    std::erase_if(_sinks, [token](const Entry& e) { return e.token == token; });
}

void Log::Write(std::string_view line) {
    if (_sinks.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        return;
    }
    // A sink may attach or detach sinks while it runs; iterate over a copy.
    auto sinks = _sinks;
    for (auto& entry : sinks) {
        entry.sink(line);
    }
}

Log::Subject::Subject(Log& log, std::string name) : _log(log), _previous(std::move(log._subject)) {
    _log._subject = std::move(name);
}

Log::Subject::~Subject() { _log._subject = std::move(_previous); }

Log::Scope::Scope(Log& log) : _previous(t_current) { t_current = &log; }

Log::Scope::~Scope() { t_current = _previous; }

Log& AppLog() {
    if (t_current != nullptr) return *t_current;
    static Log processLog;
    return processLog;
}

// The sink holds `this`, so the capture cannot be copied and must end before its log does.
LogCapture::LogCapture(Log& log)
    : _log(log), _token(log.AddSink([this](std::string_view line) {
          _lines.emplace_back(line);
          _subjects.push_back(_log.CurrentSubject());
      })) {}

std::string LogCapture::Described(std::size_t i) const {
    if (i >= _lines.size()) return {};
    // A line that names its file already needs no prefix.
    if (_subjects[i].empty() || _lines[i].rfind(_subjects[i], 0) == 0) return _lines[i];
    return _subjects[i] + ": " + _lines[i];
}

LogCapture::~LogCapture() { _log.RemoveSink(_token); }

bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(_lines.begin(), _lines.end(), [fragment](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    });
}

}  // namespace golfview::platform
