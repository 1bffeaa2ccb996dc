#pragma once

#include "CourseImport.h"

#include <string>
#include <vector>

// The importer's calls as the import command reaches them. The importer and GDAL, with the
// many libraries GDAL pulls in, live in a module of their own that only that command loads, so
// no other command maps them.
namespace golfview::tools {

// Changes whenever the table's shape does: a module of another build is refused.
inline constexpr int kImporterEntryVersion = 1;

struct ImporterEntry {
    int Version;
    std::vector<ImportedCourseEntry> (*ListCourses)(const std::string& source);
    nlohmann::json (*ImportCourse)(const ImportOptions& options);
    nlohmann::json (*ImportCourses)(const ImportOptions& options, const CourseDone& done);
    std::string (*ReadableReport)(const nlohmann::json& report);
    std::string (*CourseListing)(const std::vector<ImportedCourseEntry>& courses, bool json);
    std::string (*ReadableSummary)(const nlohmann::json& summary);
};

// The module's one exported symbol.
inline constexpr const char* kImporterEntrySymbol = "golfview_importer_entry";

}  // namespace golfview::tools
