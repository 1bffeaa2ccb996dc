/*
 * Reads a source of mapped golf features, finds its courses and writes them as folders with a JSON
 * report. WriteCourse handles one course: it brings the features into a local frame, places them
 * on holes, writes the hole sets and accounts for the features in the report. ImportCourse runs it
 * once. ImportCourses first settles the folder names and summary entries on one thread, then lets
 * several threads take courses from a shared counter, each filling in only the entry it took.
 */
#include "CourseImport.h"

#include "FolderName.h"
#include "FolderWriter.h"
#include "Frame.h"
#include "HoleFolders.h"
#include "Membership.h"
#include "Numbering.h"
#include "Placement.h"
#include "Report.h"
#include "Source.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace golfview::tools {
namespace {

using namespace import;
namespace fs = std::filesystem;

// A course whose hole lines make no hole: listed and skipped where several are imported.
struct NoHoles : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int HoleLinesOf(const Course& course) {
    return static_cast<int>(
        std::count_if(course.Members.begin(), course.Members.end(),
                      [](const Feature* f) { return f->What == Kind::HoleLine; }));
}

ImportedCourseEntry EntryOf(const Course& course) {
    ImportedCourseEntry entry;
    entry.Id = course.Outline->Id;
    entry.Name = Tag(*course.Outline, "name");
    entry.FromLines = course.FromLines;
    for (const Feature* f : course.Members) {
        if (f->What != Kind::HoleLine) continue;
        ++entry.HoleLines;
        // Numbered lines are counted among HoleLines too, so this count never exceeds that one.
        if (NumberOf(*f)) ++entry.NumberedHoleLines;
    }
    return entry;
}

// The course's features, each brought into its frame.
std::vector<const Feature*> InFrame(const std::vector<Feature*>& members, const Frame& frame) {
    std::vector<const Feature*> course;
    for (Feature* f : members) {
        // Stored on the feature itself, so this must run before Place and the writers, which get
        // the same features.
        f->Local = frame.ToLocal(*f->Geometry);
        course.push_back(f);
    }
    return course;
}

// One course's folders and report in `out`.
nlohmann::json WriteCourse(const ImportOptions& options, const Course& chosen, bool osm,
                           const std::string& out) {
    const Feature& outline = *chosen.Outline;
    const Frame frame(*outline.Geometry);
    const std::vector<const Feature*> course = InFrame(chosen.Members, frame);
    Placement placement = Place(course);
    // Thrown before the output folder is made. The type of its own lets ImportCourses report the
    // course as skipped instead of failed.
    if (placement.Holes.empty()) {
        throw NoHoles(fmt::format("{}: the course {} has no hole line (golf=hole)", options.Source,
                                  outline.Id));
    }
    const auto& sets = placement.Sets;
    const int setCount = static_cast<int>(sets.size());
    // Sets are numbered from 1 and 0 asks for all of them, so asking for 3 of a course with two
    // sets throws.
    if (options.HoleSet != 0 && options.HoleSet > setCount) {
        throw std::runtime_error(fmt::format("the course {} has no hole set {} (it has {})",
                                             outline.Id, options.HoleSet, setCount));
    }
    // True only when several sets are written: two sets with HoleSet 0 are nested, but HoleSet 2
    // alone is not.
    const bool nested = options.HoleSet == 0 && setCount > 1;

    fs::create_directories(out);
    nlohmann::json report = ReportHead(options.Source, outline);
    if (chosen.FromLines) {
        report["course"]["fromHoleLines"] = true;
        report["course"]["nameFrom"] = chosen.NameFrom;
    }
    nlohmann::json repairs = nlohmann::json::object();
    PlacedIn placedIn;
    // Carries repairs and placedIn to the writers, so AccountFor and AddRepairs, which read them,
    // must come after the loop.
    const ImportRun run{options, out, outline, osm, frame, placement, repairs, placedIn};
    for (int i = 0; i < setCount; ++i) {
        if (options.HoleSet != 0 && i + 1 != options.HoleSet) continue;
        report["folders"].push_back(WriteHoleSet(run, sets[i], nested));
    }
    // Added before AccountFor, which takes the placement's changes to the report.
    for (const auto& [f, why] : chosen.Borrowed) placement.Changes.push_back({f, why});
    AccountFor(course, placement, placedIn, options.HoleSet != 0, report);
    NoteLinesEndingHere(chosen.LinesEndingHere, report);
    AddRepairs(repairs, report);
    WriteText(fs::path(out) / "report.json", report.dump(1) + "\n");
    return report;
}

// The folder a course goes to among several: its name and its id.
std::string CourseFolderName(const Course& c) {
    // The id keeps courses of the same name apart; a course without a usable name goes by its id
    // alone.
    const std::string name = FolderName(Tag(*c.Outline, "name"));
    const std::string id = FolderName(c.Outline->Id);
    return name.empty() ? id : name + "-" + id;
}

std::vector<const Course*> Chosen(const Courses& courses, const ImportOptions& options) {
    std::vector<const Course*> chosen;
    if (options.All) {
        for (const Course& c : courses.List) chosen.push_back(&c);
        return chosen;
    }
    std::set<const Course*> seen;
    for (const std::string& name : options.Courses) {
        const Course* c = &ChooseCourse(courses, options.Source, name);
        // An id and a name may mean the same course. It is taken once, at its first place in the
        // request.
        if (seen.insert(c).second) chosen.push_back(c);
    }
    return chosen;
}

}  // namespace

std::vector<ImportedCourseEntry> ListCourses(const std::string& sourcePath) {
    Source source = ReadSource(sourcePath);
    const Courses courses = FindCourses(source);
    std::vector<ImportedCourseEntry> list;
    for (const Course& c : courses.List) list.push_back(EntryOf(c));
    return list;
}

nlohmann::json ImportCourse(const ImportOptions& options) {
    Source source = ReadSource(options.Source);
    const Courses courses = FindCourses(source);
    const Course& chosen = ChooseCourse(courses, options.Source, options.Course);
    return WriteCourse(options, chosen, source.FromOpenStreetMap, options.Out);
}

nlohmann::json ImportCourses(const ImportOptions& options, const CourseDone& done) {
    Source source = ReadSource(options.Source);
    const Courses courses = FindCourses(source);
    const std::vector<const Course*> chosen = Chosen(courses, options);

    nlohmann::json entries = nlohmann::json::array();
    std::vector<std::size_t> toWrite;
    std::set<std::string> folders;
    for (const Course* c : chosen) {
        std::string folder = CourseFolderName(*c);
        // A folder name already taken gets a number from 2 up: "links", "links-2", "links-3". This
        // is settled before the threads start, so no two of them write to one folder.
        for (int n = 2; folders.count(folder); ++n)
            folder = fmt::format("{}-{}", CourseFolderName(*c), n);
        folders.insert(folder);
        nlohmann::json entry{{"id", c->Outline->Id},
                             {"name", Tag(*c->Outline, "name")},
                             {"folder", folder},
                             {"holeLines", HoleLinesOf(*c)}};
        if (c->FromLines) entry["fromHoleLines"] = true;
        if (entry["holeLines"] == 0) {
            entry["status"] = "skipped";
            entry["why"] = "no hole line (golf=hole)";
        } else {
            // An index that serves both entries and chosen, since each chosen course adds exactly
            // one entry in the same order.
            toWrite.push_back(entries.size());
        }
        entries.push_back(std::move(entry));
    }

    const int total = static_cast<int>(entries.size());
    std::mutex report;
    int finished = 0;
    // The lock covers both the count and the callback, so the caller hears of one course at a time
    // with a rising count.
    auto tell = [&](const nlohmann::json& entry) {
        const std::lock_guard<std::mutex> lock(report);
        ++finished;
        if (done) done(entry, finished, total);
    };
    // Courses already settled as skipped are told first, so the count can reach the total.
    for (const auto& entry : entries) {
        if (entry.contains("status")) tell(entry);
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to one thread. With three courses and two threads,
        // 0 and 1 go first and whichever thread is done sooner takes 2; after that both read past
        // the end and stop.
        for (std::size_t k = next++; k < toWrite.size(); k = next++) {
            // The array does not grow while the threads run, so this reference stays valid and no
            // two threads change the same entry.
            nlohmann::json& entry = entries[toWrite[k]];
            const Course& course = *chosen[toWrite[k]];
            const fs::path folder = fs::path(options.Out) / entry["folder"].get<std::string>();
            try {
                const nlohmann::json r =
                    WriteCourse(options, course, source.FromOpenStreetMap, folder.string());
                entry["status"] = "written";
                int holes = 0;
                for (const auto& f : r["folders"]) holes += static_cast<int>(f["holes"].size());
                entry["holes"] = holes;
                entry["folders"] = nlohmann::json::array();
                for (const auto& f : r["folders"]) entry["folders"].push_back(f["folder"]);
                entry["changes"] = r["changes"].size();
                entry["leftOut"] = r["leftOut"].size();
            } catch (const NoHoles&) {
                // This handler must stand before the one for std::exception, its base, which would
                // otherwise report the course as failed.
                entry["status"] = "skipped";
                entry["why"] = "its hole lines make no hole";
                std::error_code ignored;
                // The error_code form does not throw if the removal itself fails. The whole folder
                // goes, so no half-written course is left behind.
                fs::remove_all(folder, ignored);
            } catch (const std::exception& e) {
                // The reason is kept in the entry and the thread goes on with the next course. An
                // exception leaving a thread's function would end the program.
                entry["status"] = "failed";
                entry["why"] = e.what();
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            }
            tell(entry);
        }
    };
    // hardware_concurrency may return 0 where the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Never more threads than courses to write: 8 jobs for 3 courses make 3.
    const std::size_t jobs = std::min<std::size_t>(
        options.Jobs > 0 ? static_cast<std::size_t>(options.Jobs) : cores, toWrite.size());
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works too: 3 jobs start two threads. With nothing to
    // write, none starts and work returns at once.
    for (std::size_t i = 1; i < jobs; ++i) threads.emplace_back(work);
    work();
    // The entries may be read only after this, when no thread is still changing them.
    for (std::thread& t : threads) t.join();

    nlohmann::json summary{{"source", fs::path(options.Source).filename().string()},
                           {"courses", entries}};
    int written = 0, skipped = 0, failed = 0;
    for (const auto& e : entries) {
        const std::string status = e["status"];
        if (status == "written") ++written;
        if (status == "skipped") ++skipped;
        if (status == "failed") ++failed;
    }
    summary["written"] = written;
    summary["skipped"] = skipped;
    summary["failed"] = failed;
    nlohmann::json lost = nlohmann::json::array();
    // These come from the whole source, whichever courses were chosen.
    for (const auto& [line, why] : courses.HoleLinesLeftOut)
        lost.push_back({{"id", line->Id}, {"url", OsmUrl(line->Id)}, {"why", why}});
    summary["holeLinesInNoCourse"] = lost;
    // Needed when every course was skipped, since then WriteCourse has made no folder here.
    fs::create_directories(options.Out);
    WriteText(fs::path(options.Out) / "report.json", summary.dump(1) + "\n");
    return summary;
}

}  // namespace golfview::tools
