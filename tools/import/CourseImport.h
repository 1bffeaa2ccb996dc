#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Course folders from mapped golf features (OpenStreetMap tags, read through GDAL/OGR) and,
// optionally, heights from an elevation raster. The rules that decide which feature goes to
// which hole are in docs/IMPORT.md; every feature of the chosen course ends in the report,
// either placed or left out with its reason.
namespace golfview::tools {

// Each course folder's facts beside its layers: par, handicap, names, tees, lengths and the
// lateral water (docs/IMPORT.md, course.json).
inline constexpr std::string_view kCourseFactsFile = "course.json";
// The out-of-bounds lines: a layer of the importer's own, which the viewer passes over.
inline constexpr std::string_view kOutOfBoundsLayer = "out_of_bounds";

// The heights the importer writes: the viewer drops a point below its floor, and no ground lies
// above the highest mountain.
inline constexpr double kLowestHeight = -100.0;  // the viewer's ValidMinHeightValue
inline constexpr double kHighestHeight = 9000.0;
inline bool IsViewerHeight(double metres) {
    return metres >= kLowestHeight && metres <= kHighestHeight;
}

// A layer the importer writes for GIS tools beside the viewer's: not unknown to the tools.
inline bool IsImporterLayer(std::string_view name) { return name == kOutOfBoundsLayer; }

// Each hole's par (by the viewer's hole number) from a course folder's course.json; none for a
// hole without one, nothing for a folder without the file or one that cannot be read.
std::map<int, std::optional<int>> ReadCoursePars(const std::string& folder);

struct ImportedCourseEntry {
    std::string Id;  // as "way/123", "relation/45", "lines/way/678" for one made of hole lines
    std::string Name;
    int HoleLines = 0;
    int NumberedHoleLines = 0;
    bool FromLines = false;  // made from hole lines outside every outline
};

struct ImportOptions {
    std::string Source;
    std::string Course;                // an id or a name from the list
    std::vector<std::string> Courses;  // several of them, each into a folder of its own
    bool All = false;                  // every course of the source, likewise
    std::string Out;
    int HoleSet = 0;     // 0: every set; else only that set (1 for holes 1-18, 2 for 19-36, ...)
    bool Split = false;  // front and back nines in folders of their own
    std::string Dem;     // an elevation raster, or empty for flat ground
    double Height = 0.0;
    std::string Attribution;  // replaces the attribution the source's kind implies
    int Jobs = 0;             // courses built at once; 0: one for each core
    bool Quiet = false;       // no progress
    bool ListJson = false;    // --list as JSON
};

// The courses of a source: each outline (leisure=golf_course) with the hole lines inside it,
// then the courses made of hole lines outside every outline. Throws std::runtime_error naming
// the file when it cannot be read.
std::vector<ImportedCourseEntry> ListCourses(const std::string& source);

// Writes the folders of `options.Course` into `options.Out` and returns the report (also
// written as report.json beside them). Throws std::runtime_error with a reason naming the file
// or the course.
nlohmann::json ImportCourse(const ImportOptions& options);

// One course's line in the summary of an import of several.
using CourseDone = std::function<void(const nlohmann::json& course, int done, int total)>;

// Reads the source once and writes every course (`options.All`) or those of `options.Courses`,
// each into a folder of `options.Out` named after its name and id, `options.Jobs` at once.
// Courses without holes are listed and skipped. Returns the summary (also written as
// report.json in `options.Out`); `done` hears of each course as it ends, from any thread but
// one at a time. Throws std::runtime_error when the source cannot be read or names no course.
nlohmann::json ImportCourses(const ImportOptions& options, const CourseDone& done);

// The report for a person: what went to which hole, what was left out and why.
std::string ReadableReport(const nlohmann::json& report);
// The courses of --list: a table, or JSON (id, name, holeLines, numberedHoleLines,
// fromHoleLines).
std::string CourseListing(const std::vector<ImportedCourseEntry>& courses, bool json);
// The summary of an import of several courses, as a table.
std::string ReadableSummary(const nlohmann::json& summary);

}  // namespace golfview::tools
