/*
 * Fills one constant table with the importer's functions and returns its address through an
 * unmangled, exported C function, so a loader can find it by name.
 */
#include "Entry.h"

namespace {

constexpr golfview::tools::ImporterEntry kEntry = {
    golfview::tools::kImporterEntryVersion, &golfview::tools::ListCourses,
    &golfview::tools::ImportCourse,         &golfview::tools::ImportCourses,
    &golfview::tools::ReadableReport,       &golfview::tools::CourseListing,
    &golfview::tools::ReadableSummary,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const golfview::tools::ImporterEntry*
golfview_importer_entry() {
    return &kEntry;
}
