#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Course folders from mapped golf features (OpenStreetMap tags, read through GDAL/OGR) and,
// optionally, heights from an elevation raster. The rules that decide which feature goes to
// which hole are in docs/IMPORT.md; every feature inside the chosen course's outline ends in the
// report, either placed or left out with its reason.
namespace golfview::tools {

struct ImportedCourseEntry {
    std::string Id;  // as "way/123", "relation/45"
    std::string Name;
    int HoleLines = 0;
    int NumberedHoleLines = 0;
};

struct ImportOptions {
    std::string Source;
    std::string Course;  // an id or a name from the list
    std::string Out;
    int HoleSet = 0;     // 0: every set; else only that set (1 for holes 1-18, 2 for 19-36, ...)
    bool Split = false;  // front and back nines in folders of their own
    std::string Dem;     // an elevation raster, or empty for flat ground
    double Height = 0.0;
    std::string Attribution;  // replaces the attribution the source's kind implies
};

// The courses of a source: each outline (leisure=golf_course) with the hole lines inside it.
// Throws std::runtime_error naming the file when it cannot be read.
std::vector<ImportedCourseEntry> ListCourses(const std::string& source);

// Writes the course folders and returns the report (also written as report.json beside them).
// Throws std::runtime_error with a reason naming the file or the course.
nlohmann::json ImportCourse(const ImportOptions& options);

// The report for a person: what went to which hole, what was left out and why.
std::string ReadableReport(const nlohmann::json& report);

}  // namespace golfview::tools
