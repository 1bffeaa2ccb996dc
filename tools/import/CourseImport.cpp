#include "CourseImport.h"

#include "FolderWriter.h"
#include "Frame.h"
#include "HoleFolders.h"
#include "Membership.h"
#include "Placement.h"
#include "Report.h"
#include "Source.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

namespace golfview::tools {
namespace {

using namespace import;

ImportedCourseEntry EntryOf(const Feature& outline, const std::vector<Feature*>& members) {
    ImportedCourseEntry entry{outline.Id, Tag(outline, "name"), 0, 0};
    for (const Feature* f : members) {
        if (f->What != Kind::HoleLine) continue;
        ++entry.HoleLines;
        if (NumberOf(*f)) ++entry.NumberedHoleLines;
    }
    return entry;
}

// The course's features, each brought into its frame.
std::vector<const Feature*> InFrame(const std::vector<Feature*>& members, const Frame& frame) {
    std::vector<const Feature*> course;
    for (Feature* f : members) {
        f->Local = frame.ToLocal(*f->Geometry);
        course.push_back(f);
    }
    return course;
}

}  // namespace

std::vector<ImportedCourseEntry> ListCourses(const std::string& sourcePath) {
    Source source = ReadSource(sourcePath);
    const auto members = Members(source);
    std::vector<ImportedCourseEntry> list;
    for (const Feature* o : Outlines(source)) list.push_back(EntryOf(*o, members.at(o)));
    return list;
}

nlohmann::json ImportCourse(const ImportOptions& options) {
    Source source = ReadSource(options.Source);
    const auto members = Members(source);
    const Feature& outline = ChooseOutline(source, options.Source, options.Course);
    const Frame frame(*outline.Geometry);
    const std::vector<const Feature*> course = InFrame(members.at(&outline), frame);
    Placement placement = Place(course);
    if (placement.Holes.empty()) {
        throw std::runtime_error(fmt::format("{}: the course {} has no hole line (golf=hole)",
                                             options.Source, outline.Id));
    }
    const auto sets = HoleSets(placement.Holes);
    if (options.HoleSet != 0 && !sets.count(options.HoleSet)) {
        throw std::runtime_error(fmt::format("the course {} has no hole set {} (it has {})",
                                             outline.Id, options.HoleSet, sets.size()));
    }
    const bool nested = options.HoleSet == 0 && sets.size() > 1;

    nlohmann::json report = ReportHead(options.Source, outline);
    nlohmann::json repairs = nlohmann::json::object();
    PlacedIn placedIn;
    const ImportRun run{options, outline, source.FromOpenStreetMap, frame, placement,
                        repairs, placedIn};
    for (const auto& [set, holes] : sets) {
        if (options.HoleSet != 0 && set != options.HoleSet) continue;
        report["folders"].push_back(WriteHoleSet(run, set, holes, nested));
    }
    AccountFor(course, placement, placedIn, options.HoleSet != 0, report);
    report["repaired"] = repairs;
    WriteText(std::filesystem::path(options.Out) / "report.json", report.dump(1) + "\n");
    return report;
}

}  // namespace golfview::tools
