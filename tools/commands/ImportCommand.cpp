// import: course folders from mapped golf features, through the importer of CourseImport.h.
#include "commands/Commands.h"

#include "ImporterModule.h"
#include "Progress.h"
#include "SafeFiles.h"
#include "import/CourseImport.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace golfview::tools {
namespace {

struct ImportArguments {
    ImportOptions Options;
    std::string Layout = "flat";
    bool List = false;
    bool Force = false;
};

// The build runs in a child process, which an interrupted import (SIGINT, SIGTERM) ends at once:
// once it is gone nothing writes into the folder being built, and that folder is removed. The
// handler needs the child's id and the signal where it can reach them.
volatile std::sig_atomic_t g_child = 0;
volatile std::sig_atomic_t g_signal = 0;

void EndChild(int signal) {
    g_signal = signal;
    if (g_child > 0) ::kill(static_cast<pid_t>(g_child), SIGKILL);
}

// While an import writes, SIGINT and SIGTERM only mark it interrupted (and end its build's
// process), from before its folder is made to after it is put in place: a signal at any moment
// of that leaves the folder to be removed, never behind.
struct sigaction g_oldInt = {};
struct sigaction g_oldTerm = {};

class InterruptScope {
public:
    InterruptScope() {
        struct sigaction end = {};
        end.sa_handler = EndChild;
        sigemptyset(&end.sa_mask);
        ::sigaction(SIGINT, &end, &g_oldInt);
        ::sigaction(SIGTERM, &end, &g_oldTerm);
    }
    ~InterruptScope() {
        ::sigaction(SIGINT, &g_oldInt, nullptr);
        ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
};

// An import ended by a signal: the folder it built is gone, and the process ends as the signal
// would have ended it.
struct Interrupted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs `build` (which writes into a folder) in a child process and returns the report it wrote
// there as report.json. Throws with the child's reason when it failed, Interrupted on a signal.
nlohmann::json BuildInChild(const std::filesystem::path& built,
                            const std::function<void()>& build) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("cannot start the import: no pipe");
    std::cout.flush();
    std::fflush(nullptr);
    sigset_t block, before;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &block, &before);
    if (g_signal != 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw Interrupted("interrupted: nothing was written");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::sigaction(SIGINT, &g_oldInt, nullptr);
        ::sigaction(SIGTERM, &g_oldTerm, nullptr);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::close(pipeFds[0]);
        int status = 0;
        try {
            build();
        } catch (const std::exception& e) {
            const std::string why = e.what();
            for (std::size_t done = 0; done < why.size();) {
                const ssize_t n = ::write(pipeFds[1], why.data() + done, why.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            status = 1;
        }
        std::cout.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    g_child = child;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(pipeFds[1]);
    std::string why;
    if (child > 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) why.append(buffer, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    if (child < 0) throw std::runtime_error("cannot start the import: no process");
    if (g_signal != 0) throw Interrupted("interrupted: nothing was written");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (why.empty() && WIFSIGNALED(status)) {
            why = fmt::format("the import's process ended by signal {} ({})", WTERMSIG(status),
                              ::strsignal(WTERMSIG(status)));
        }
        if (why.empty()) why = "the import ended without a reason";
        throw std::runtime_error(why);
    }
    std::ifstream report(built / "report.json");
    return nlohmann::json::parse(report);
}

// After the folder is removed, an interrupted import ends by its signal.
int Finish(int status) {
    if (g_signal != 0) {
        const int signal = g_signal;
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return status;
}

int ListSourceCourses(const ImportOptions& options) {
    try {
        const ImporterEntry& importer = Importer();
        std::cout << importer.CourseListing(importer.ListCourses(options.Source), options.ListJson);
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

// A course of several has ended: its name on the bar, or a line with its status and holes.
void ShowCourse(Progress& progress, const nlohmann::json& course, int done, int total) {
    std::string name = course.value("name", "");
    if (name.empty()) name = course.value("id", "");
    const std::string holes = course.contains("holes")
                                  ? fmt::format(" ({} holes)", course["holes"].get<int>())
                                  : std::string();
    progress.Item(done, total, name,
                  fmt::format("{}/{} {} {} {}{}", done, total, course.value("status", ""),
                              course.value("id", ""), name, holes));
}

// Several courses (or --all) into folders of their own below --out, read from the source once.
int ImportSeveral(const ImportOptions& options, bool force) {
    nlohmann::json summary;
    Progress progress("import", 0, options.Quiet);
    const int status =
        WriteCourseFolder(options.Out, force, [&](const std::filesystem::path& built) {
            ImportOptions into = options;
            into.Out = built.string();
            // Loaded before the build's process starts: both have it, and its failure is told
            // here.
            const ImporterEntry& importer = Importer();
            summary = BuildInChild(built, [&] {
                // The child ends the bar's line: this process never drew it.
                try {
                    importer.ImportCourses(into,
                                           [&](const nlohmann::json& course, int done, int total) {
                                               ShowCourse(progress, course, done, total);
                                           });
                } catch (...) {
                    progress.Finish();
                    throw;
                }
                progress.Finish();
            });
        });
    if (status != 0) return Finish(status);
    const std::string report = (std::filesystem::path(options.Out) / "report.json").string();
    if (!options.Quiet)
        std::cout << Importer().ReadableSummary(summary) << "report: " << report << '\n';
    if (summary["failed"].get<int>() > 0) {
        return Fail(fmt::format("{} of the courses with holes could not be written (see {})",
                                summary["failed"].get<int>(), report));
    }
    return 0;
}

// One course into --out, built beside it and put in place whole, and its report printed.
int WriteImport(ImportOptions& options, bool force) {
    if (options.All || options.Courses.size() > 1) return ImportSeveral(options, force);
    options.Course = options.Courses.front();
    nlohmann::json report;
    const int status =
        WriteCourseFolder(options.Out, force, [&](const std::filesystem::path& built) {
            ImportOptions into = options;
            into.Out = built.string();
            const ImporterEntry& importer = Importer();
            report = BuildInChild(built, [&] { importer.ImportCourse(into); });
        });
    if (status != 0) return Finish(status);
    std::cout << Importer().ReadableReport(report);
    std::cout << "report: "
              << (std::filesystem::path(options.Out).lexically_normal() / "report.json").string()
              << '\n';
    return 0;
}

// Lists the courses of a source, or imports one into --out (built beside it and put in place
// whole) and prints the report.
int Import(ImportArguments& arguments) {
    ImportOptions& options = arguments.Options;
    options.Split = arguments.Layout == "split";
    if (arguments.List) return ListSourceCourses(options);
    if (!options.All && options.Courses.empty())
        return Fail("import needs --course ID|NAME, --all or --list");
    if (options.Out.empty()) return Fail("import needs --out DIR");
    // "out/" names the folder "out": its trailing separators would name a place inside it.
    while (options.Out.size() > 1 && options.Out.back() == '/') options.Out.pop_back();
    // --force replaces the folder whole: never one that holds what the import reads.
    for (const std::string& input : {options.Source, options.Dem}) {
        if (!input.empty() && IsSameOrInside(input, options.Out)) {
            return Fail(
                fmt::format("--out {} is or holds {}, which the import reads: give another folder",
                            options.Out, input));
        }
    }
    // The range check passes NaN, which compares with nothing.
    if (!IsViewerHeight(options.Height)) {
        return Fail(fmt::format("--height {}: no height the viewer takes ({} to {} m)",
                                options.Height, kLowestHeight, kHighestHeight));
    }
    const InterruptScope interruptible;
    // A signal that came once the folder was in place ends the process by it all the same.
    return Finish(WriteImport(options, arguments.Force));
}

}  // namespace

Command AddImportCommand(CLI::App& app) {
    auto arguments = std::make_shared<ImportArguments>();
    ImportOptions& options = arguments->Options;
    CLI::App* command = app.add_subcommand(
        "import",
        "Make course folders from mapped golf features (OpenStreetMap tags) through GDAL");
    command
        ->add_option("SOURCE", options.Source,
                     "A vector file: GeoJSON, OSM XML or PBF, GeoPackage, shapefile (.shp) or "
                     "FlatGeobuf")
        ->required();
    command->add_flag("--list", arguments->List, "List the source's courses and exit");
    command->add_option("--course", options.Courses,
                        "The course's id (as way/123) or name; several: each into a folder of "
                        "its own below --out");
    command->add_option("--out", options.Out, "The folder to write");
    command
        ->add_option("--holes", options.HoleSet,
                     "Only this set of holes: 1 for holes 1-18, 2 for 19-36, ...")
        ->check(CLI::Range(1, 100));
    command->add_option("--layout", arguments->Layout, "flat or split (front and back nines)")
        ->check(CLI::IsMember({"flat", "split"}));
    command->add_option("--dem", options.Dem,
                        "An elevation raster: GeoTIFF, ASCII grid or SRTM .hgt");
    command->add_option("--height", options.Height, "The ground's height without --dem, m")
        ->check(CLI::Range(kLowestHeight, kHighestHeight));
    command->add_option("--attribution", options.Attribution,
                        "The data's licence and attribution for the NOTICE (OpenStreetMap's by "
                        "default for OSM data)");
    command->add_flag("--force", arguments->Force, "Replace what the folder holds");
    command->add_flag("--all", options.All,
                      "Every course of the source, each into a folder of its own below --out");
    command->add_option("--jobs", options.Jobs, "Courses built at once (default: every core)")
        ->check(CLI::Range(1, 1024));
    command->add_flag("--quiet", options.Quiet, "No progress and no summary");
    command->add_flag("--json", options.ListJson, "With --list: the courses as JSON")
        ->needs("--list");
    Example(command, "golfview import BE.geojson --course way/59038300 --out limburg");
    return {command, [arguments] { return Import(*arguments); }};
}

}  // namespace golfview::tools
