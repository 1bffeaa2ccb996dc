// flyover: a hole's fly-over rendered headless, frame by frame, to an H.264 MP4 through the
// ffmpeg program (without it: numbered PNGs next to the file asked for).
#include "commands/Commands.h"

#include "CourseKeys.h"
#include "HeadlessHole.h"
#include "Progress.h"
#include "SafeFiles.h"
#include "camera/MovementController.h"
#include "platform/io/FileSystem.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

extern char** environ;

namespace golfview::tools {
namespace {

struct FlyoverOptions : HoleViewOptions {
    std::string PrivateKeyFile;
    int Fps = 30;
    int MaxSeconds = 120;
    bool Quiet = false;
};

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the name ends as a picture or video file would: such an --out is neither an .mp4 nor a
// folder of frames, and taking it for a folder would surprise.
bool FormatName(const std::string& out) {
    std::string extension = std::filesystem::path(out).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 14> kFormats = {
        ".png",  ".jpg", ".jpeg", ".gif", ".bmp",  ".tif", ".tiff",
        ".webp", ".mov", ".mkv",  ".avi", ".webm", ".m4v", ".mpg"};
    return std::find(kFormats.begin(), kFormats.end(), extension) != kFormats.end();
}

// The ffmpeg program on PATH, if any.
std::optional<std::string> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// ffmpeg reading raw RGBA frames from a pipe. Started with an argument list, never through a
// shell, so the output name is only ever a file name to it. It writes a fresh file beside the
// output (FileInPlace), which goes into place only once ffmpeg finished it; SIGPIPE is ignored
// while the pipe is open, so an encoder that stops reading is a failed write, not the end of us.
class Encoder {
public:
    bool Start(const std::string& program, const std::string& out, bool replace, int width,
               int height, int fps, std::string& error) {
        if (!_file.Open(out, platform::NewFileMode(), replace, error)) return false;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        const std::string size = fmt::format("{}x{}", width, height);
        const std::string rate = std::to_string(fps);
        // -y: the fresh file is ours (made empty above); what stands at `out` is decided by the
        // rename at the end.
        std::vector<std::string> args = {
            program, "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size,
            "-r", rate, "-i", "-", "-an", "-c:v", "libx264", "-preset", "medium", "-crf", "20",
            "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4",
            // ffmpeg has no end of options: a name starting with '-' gets a path.
            _file.FreshPath().front() == '-' ? "./" + _file.FreshPath() : _file.FreshPath()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        // ffmpeg gets the usual SIGPIPE, whatever this process does with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const int rc =
            posix_spawn(&_pid, program.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (rc != 0) {
            _pid = -1;
            ::close(fds[1]);
            error = "cannot start " + program + ": " + std::strerror(rc);
            return false;
        }
        _fd = fds[1];
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        _pipeIgnored = ::sigaction(SIGPIPE, &ignore, &_pipeBefore) == 0;
        return true;
    }
    bool Write(const std::vector<std::uint8_t>& frame) {
        std::size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::write(_fd, frame.data() + done, frame.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Closes the pipe and waits for ffmpeg: its exit status (-1 when it did not exit, killed by
    // a signal).
    int Finish() {
        bool closed = true;
        if (_fd >= 0) closed = ::close(_fd) == 0;
        _fd = -1;
        int status = 0;
        int result = -1;
        if (_pid > 0 && ::waitpid(_pid, &status, 0) == _pid && WIFEXITED(status))
            result = WEXITSTATUS(status);
        _pid = -1;
        if (_pipeIgnored) ::sigaction(SIGPIPE, &_pipeBefore, nullptr);
        _pipeIgnored = false;
        return closed || result != 0 ? result : 1;
    }
    // Puts the finished video in place.
    bool Commit(std::string& error) { return _file.Commit(error); }
    ~Encoder() {
        if (_fd >= 0 || _pid > 0) Finish();
    }

private:
    platform::FileInPlace _file;
    pid_t _pid = -1;
    int _fd = -1;
    struct sigaction _pipeBefore {};
    bool _pipeIgnored = false;
};

// Why ffmpeg failed, from its exit status.
std::string EncoderEnd(int status) {
    return status < 0 ? "ffmpeg was killed" : fmt::format("ffmpeg exited with status {}", status);
}

int Flyover(FlyoverOptions& options) {
    if (!TakePrivateKey(options.PrivateKeyFile, options.PrivateKeyXml)) return kFailed;
    const HoleViewOptions& view = options;
    std::string error;
    const auto load = PrepareHoleLoad(view, error);
    if (!load) return Fail(error);

    const bool video = EndsWith(view.Out, ".mp4");
    if (!video && FormatName(view.Out))
        return Fail("cannot write " + view.Out + ": a fly-over is written as FILE.mp4 or as PNG " +
                    "frames into a folder");
    const auto ffmpeg = video ? FindProgram("ffmpeg") : std::nullopt;
    std::string pngFolder = view.Out;
    if (video && !ffmpeg) {
        pngFolder = view.Out.substr(0, view.Out.size() - 4) + "-frames";
        std::cerr << "golfview: no ffmpeg on PATH; writing the frames as PNGs into " << pngFolder
                  << '\n';
    }
    const bool pngs = !video || !ffmpeg;
    if (pngs && !MakeOutputFolder(pngFolder, error)) return Fail(error);
    if (!pngs) {
        if (const auto reason = platform::OutputRefusal(view.Out, view.Force)) return Fail(*reason);
    }

    HeadlessHole headless;
    if (!LoadHeadlessHole(view, *load, headless, error)) return Fail(error);
    HostPath& host = *headless.Host;
    if (!host.CheckHole(view.Hole, error)) return Fail(view.Course + ": " + error);
    // Let the start glide settle before taking off.
    host.Settle(90, [&headless] { headless.Draw(); });
    MovementController* rig = MovementController::Instance();
    if (rig == nullptr) return Fail("the hole view has no camera rig");

    Encoder encoder;
    if (!pngs &&
        !encoder.Start(*ffmpeg, view.Out, view.Force, view.Width, view.Height, options.Fps, error))
        return Fail(error);
    const double dt = 1.0 / options.Fps;
    const int maxFrames = options.MaxSeconds * options.Fps;
    // A guess for the bar: the path at the rig's speed, plus the end animation.
    float length = 0.0f;
    for (std::size_t i = 1; i < rig->PathPoints().size(); ++i) {
        length += glm::distance(rig->PathPoints()[i - 1], rig->PathPoints()[i]);
    }
    const int expected =
        std::min(maxFrames, static_cast<int>((length / rig->FlySpeed + 3.5f) * options.Fps));
    Progress progress("flyover: frame", expected, options.Quiet);

    rig->Fly();
    bool started = false;
    int afterEnd = -1;
    int frame = 0;
    for (; frame < maxFrames; ++frame) {
        host.Frames(1, dt);
        if (pngs) {
            const std::string file =
                (std::filesystem::path(pngFolder) / fmt::format("frame-{:05}.png", frame + 1))
                    .string();
            if (!headless.Gl->WritePng(file, view.Force, error)) return Fail(error);
        } else if (!encoder.Write(headless.Gl->ReadMainView())) {
            const int status = encoder.Finish();
            return Fail("cannot write " + view.Out + ": ffmpeg stopped taking frames (" +
                        EncoderEnd(status) + ")");
        }
        progress.Step(frame + 1);
        started = started || rig->Flying();
        // The end animation turns the camera for three seconds after the flight.
        if (started && afterEnd < 0 && !rig->Flying())
            afterEnd = static_cast<int>(3.5 * options.Fps);
        if (afterEnd >= 0 && afterEnd-- == 0) break;
    }
    progress.Done(frame + 1);
    if (!pngs) {
        const int status = encoder.Finish();
        if (status != 0)
            return Fail("cannot write " + view.Out + ": ffmpeg could not encode it (" +
                        EncoderEnd(status) + ")");
        if (!encoder.Commit(error)) return Fail(error);
    }
    std::cout << (pngs ? pngFolder : view.Out) << ": " << frame + 1 << " frames at " << options.Fps
              << " fps\n";
    return 0;
}

}  // namespace

Command AddFlyoverCommand(CLI::App& app) {
    auto options = std::make_shared<FlyoverOptions>();
    CLI::App* command = app.add_subcommand(
        "flyover", "Render a hole's fly-over headless to an MP4 (or PNG frames)");
    command->add_option("COURSE", options->Course, "The course folder")->required();
    command->add_option("--hole", options->Hole, "The hole to fly")->check(CLI::Range(1, 18));
    command->add_option("--prefs", options->PreferencesJson, "More preferences, as a JSON object");
    command->add_option("--width", options->Width, "Frame width")->check(CLI::Range(16, 4096));
    command->add_option("--height", options->Height, "Frame height")->check(CLI::Range(16, 4096));
    command->add_option("--fps", options->Fps, "Frames per second")->check(CLI::Range(1, 120));
    AddPrivateKeyOption(command, options->PrivateKeyFile);
    AddTrueShapeFlag(command, options->TrueShape);
    AddGolferViewFlag(command, options->GolferView);
    AddWrappedOption(command, options->WrappedFile);
    command->add_option("--out", options->Out, "FILE.mp4, or a folder for numbered PNGs")
        ->required();
    command->add_flag("--force", options->Force,
                      "Replace an existing video or frames (never through a link: a link is "
                      "replaced)");
    command->add_flag("--quiet", options->Quiet, "Show no progress on stderr");
    Example(command, "golfview flyover course --hole 1 --out hole1.mp4");
    return {command, [options] { return Flyover(*options); }};
}

}  // namespace golfview::tools
