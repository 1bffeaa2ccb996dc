/*
 * Builds one course's import report as JSON and renders reports, course lists and run summaries as
 * text. ReportHead creates the report object; AccountFor, NoteLinesEndingHere and AddRepairs then
 * each set their own keys in it, so their order among themselves is free. ReadableReport comes
 * last: it reads "features", "leftOut" and "repaired" without testing for them, so AccountFor and
 * AddRepairs must have run. NoticeText works from its arguments alone. The functions return text
 * or fill JSON, and writing it out is left to the caller.
 */
#include "Report.h"

#include "CourseImport.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace golfview::tools {
namespace import {
namespace {

// Only "id" is certain to be there. The url, golf and name keys are left out when empty, so a
// reader has to test for them, as ReadableReport does for "url".
nlohmann::json FeatureJson(const Feature& f) {
    nlohmann::json j{{"id", f.Id}};
    if (const auto url = OsmUrl(f.Id); !url.empty()) j["url"] = url;
    if (const auto g = Tag(f, "golf"); !g.empty()) j["golf"] = g;
    if (const auto n = Tag(f, "name"); !n.empty()) j["name"] = n;
    return j;
}

}  // namespace

nlohmann::json ReportHead(const std::string& source, const Feature& outline) {
    nlohmann::json report;
    // Keeps the file name alone, so the directories of the machine that ran the import stay out of
    // the report: "/data/in/area.osm" becomes "area.osm".
    report["source"] = std::filesystem::path(source).filename().string();
    report["course"] = {{"id", outline.Id}, {"name", Tag(outline, "name")}};
    // An array from the start, so that ReadableReport can loop over it even when no folder is
    // added.
    report["folders"] = nlohmann::json::array();
    return report;
}

// Each entry of the course takes exactly one of two ways, placed or left out, so the "placed" and
// "leftOut" counts summed over the kinds equal "features".
void AccountFor(const std::vector<const Feature*>& course, const Placement& placement,
                const PlacedIn& placedIn, bool oneHoleSet, nlohmann::json& report) {
    nlohmann::json leftOut = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::object();
    int features = 0;
    for (const Feature* f : course) {
        ++features;
        const std::string kind = KindName(f->What);
        // Both counters start at 0 when a kind is first met, so a kind with nothing left out still
        // shows a 0 there.
        if (!counts.contains(kind)) counts[kind] = {{"placed", 0}, {"leftOut", 0}};
        std::optional<std::string> why;
        // A reason recorded in the placement wins, even if the feature also stands in placedIn.
        // Only a feature found in neither gets one of the general reasons below.
        if (const auto it = placement.LeftOut.find(f); it != placement.LeftOut.end()) {
            why = it->second;
        } else if (!placedIn.count(f)) {
            why =
                oneHoleSet ? "belongs to another hole set" : "lies beyond every hole of its folder";
        }
        if (why) {
            nlohmann::json j = FeatureJson(*f);
            j["why"] = *why;
            leftOut.push_back(j);
            counts[kind]["leftOut"] = counts[kind].value("leftOut", 0) + 1;
        } else {
            counts[kind]["placed"] = counts[kind].value("placed", 0) + 1;
        }
    }
    nlohmann::json changes = nlohmann::json::array();
    for (const Change& c : placement.Changes) {
        nlohmann::json j = FeatureJson(*c.About);
        j["what"] = c.What;
        changes.push_back(std::move(j));
    }
    nlohmann::json planted = nlohmann::json::object();
    // The tree count is a double and can be huge. Capping it at 1e18 keeps the cast within long
    // long, which ends near 9.2e18; a larger value would make the conversion undefined.
    for (const auto& [f, trees] : placement.Planted)
        planted[f->Id] = {{"trees", static_cast<long long>(std::min(trees.first, 1e18))},
                          {"nearHoles", trees.second}};
    report["features"] = features;
    report["counts"] = counts;
    report["leftOut"] = leftOut;
    report["changes"] = changes;
    // Present only when something was planted, so a reader must test for the key first.
    if (!planted.empty()) report["planted"] = planted;
}

void NoteLinesEndingHere(const std::vector<std::pair<const Feature*, std::string>>& lines,
                         nlohmann::json& report) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [line, why] : lines) {
        nlohmann::json j = FeatureJson(*line);
        j["why"] = why;
        out.push_back(std::move(j));
    }
    // Set even when the list is empty; ReadableReport then prints no section for it.
    report["holeLinesEndingHere"] = out;
}

void AddRepairs(const nlohmann::json& repairs, nlohmann::json& report) {
    nlohmann::json out = repairs;
    // items() gives access to the values of the copy itself, so the url lands in what is stored
    // below. Each value must be a JSON object for the key to be added.
    for (auto& [id, what] : out.items()) {
        if (const auto url = OsmUrl(id); !url.empty()) what["url"] = url;
    }
    report["repaired"] = out;
}

std::string NoticeText(const std::string& source, bool osm, const std::string& attribution,
                       const std::string& courseName, const std::string& courseId) {
    std::string text = fmt::format("Course: {} ({})\nMade by golfview import from {}\n\n",
                                   courseName.empty() ? "unnamed" : courseName, courseId,
                                   std::filesystem::path(source).filename().string());
    // A given attribution replaces the OpenStreetMap text even when the source is OpenStreetMap;
    // the two are never combined.
    if (!attribution.empty()) {
        text += attribution + "\n";
    } else if (osm) {
        text +=
            "Data (c) OpenStreetMap contributors, available under the Open Database License "
            "(ODbL) 1.0\n(https://opendatacommons.org/licenses/odbl/). This course folder is a "
            "derived database:\nit stays under the ODbL, and anything made from it credits "
            "\"(c) OpenStreetMap contributors\".\n";
    } else {
        text +=
            "The source's licence and attribution were not given (golfview import "
            "--attribution).\n";
    }
    return text;
}

}  // namespace import

// Indexing a const JSON object requires the key to exist, so optional keys are guarded with
// contains() and the rest are taken as given. A get<>() on a value of the wrong type throws.
std::string ReadableReport(const nlohmann::json& report) {
    std::string out = fmt::format(
        "Course {} \"{}\" from {}: {} features\n", report["course"]["id"].get<std::string>(),
        report["course"]["name"].get<std::string>(), report["source"].get<std::string>(),
        report["features"].get<int>());
    for (const auto& folder : report["folders"]) {
        out +=
            fmt::format("folder {}: {} holes, elevation {}\n", folder["folder"].get<std::string>(),
                        folder["holes"].size(), folder["elevation"]["from"].get<std::string>());
        for (const auto& hole : folder["holes"]) {
            // A hole without the key counts as 0, so the lists may be omitted from the JSON when
            // they are empty.
            auto count = [&](const char* key) { return hole.contains(key) ? hole[key].size() : 0; };
            // The folder's own number is printed only where it differs: hole 20 as the second of
            // its folder reads "hole 20 (..., the folder's hole 2)", while hole 2 of the first
            // folder gets no addition.
            const int number = hole["number"].get<int>();
            const int inFolder = hole["numberInFolder"].get<int>();
            out += fmt::format(
                "  hole {:>2} (line {}, number by {}{}): {} tees, {} greens, {} "
                "fairways, {} bunkers, {} trees\n",
                number, hole["line"].get<std::string>(), hole["numberedBy"].get<std::string>(),
                number == inFolder ? std::string()
                                   : fmt::format(", the folder's hole {}", inFolder),
                count("tees"), count("greens"), count("fairways"), count("bunkers"),
                count("trees"));
            if (hole.contains("warnings")) {
                for (const auto& w : hole["warnings"])
                    out += "    warning: " + w.get<std::string>() + "\n";
            }
        }
        if (folder.contains("warnings")) {
            for (const auto& w : folder["warnings"])
                out += "  warning: " + w.get<std::string>() + "\n";
        }
    }
    if (report.contains("changes") && !report["changes"].empty()) {
        out += fmt::format("changes to the mapping: {}\n", report["changes"].size());
        for (const auto& c : report["changes"]) {
            out += fmt::format("  {}{}: {}\n", c["id"].get<std::string>(),
                               c.contains("url") ? " " + c["url"].get<std::string>() : "",
                               c["what"].get<std::string>());
        }
    }
    // Groups the left-out features by the exact text of their reason: three with the same text
    // give one line with the count 3. The map prints the reasons in alphabetical order.
    std::map<std::string, int> reasons;
    for (const auto& f : report["leftOut"]) reasons[f["why"].get<std::string>()]++;
    out += fmt::format("left out: {} features\n", report["leftOut"].size());
    for (const auto& [why, n] : reasons) out += fmt::format("  {:>4}  {}\n", n, why);
    if (report.contains("holeLinesEndingHere") && !report["holeLinesEndingHere"].empty()) {
        out += fmt::format("hole lines ending here that belong elsewhere: {}\n",
                           report["holeLinesEndingHere"].size());
        for (const auto& l : report["holeLinesEndingHere"]) {
            out += fmt::format("  {}{}: {}\n", l["id"].get<std::string>(),
                               l.contains("url") ? " " + l["url"].get<std::string>() : "",
                               l["why"].get<std::string>());
        }
    }
    if (!report["repaired"].empty())
        out += fmt::format("repaired: {} features (made valid or inner rings left out)\n",
                           report["repaired"].size());
    return out;
}

std::string CourseListing(const std::vector<ImportedCourseEntry>& courses, bool json) {
    if (json) {
        // The ordered variant keeps the keys as written here, id first; plain nlohmann::json would
        // sort them by name.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& c : courses) {
            list.push_back({{"id", c.Id},
                            {"name", c.Name},
                            {"holeLines", c.HoleLines},
                            {"numberedHoleLines", c.NumberedHoleLines},
                            {"fromHoleLines", c.FromLines}});
        }
        return list.dump(1) + "\n";
    }
    // The header and the rows share the same widths, so change them together. Widths are minimums:
    // a longer id is not cut but pushes its row to the right. The name comes last because it has
    // no fixed length.
    std::string out = fmt::format("{:<18} {:>5} {:>8}  {}\n", "id", "holes", "numbered", "name");
    for (const auto& c : courses) {
        out += fmt::format("{:<18} {:>5} {:>8}  {}\n", c.Id, c.HoleLines, c.NumberedHoleLines,
                           c.Name.empty() ? "(no name)" : c.Name);
    }
    return out;
}

std::string ReadableSummary(const nlohmann::json& summary) {
    std::string out = fmt::format("{:<8} {:>5}  {:<24} {}\n", "status", "holes", "id", "course");
    for (const auto& c : summary["courses"]) {
        const std::string status = c["status"];
        // A course without a hole count shows "-", which keeps it apart from one that has 0 holes.
        const std::string holes = c.contains("holes") ? std::to_string(c["holes"].get<int>()) : "-";
        std::string name = c["name"].get<std::string>();
        if (name.empty()) name = "(no name)";
        std::string line =
            fmt::format("{:<8} {:>5}  {:<24} {}", status, holes, c["id"].get<std::string>(), name);
        // A written course must carry "folder", which is read untested. For other statuses the
        // reason is optional, and without one the line ends at the name.
        if (status == "written") {
            line += "  -> " + c["folder"].get<std::string>();
        } else if (c.contains("why")) {
            line += "  (" + c["why"].get<std::string>() + ")";
        }
        out += line + "\n";
    }
    // The first number is the length of the list, while the other three are taken from the summary
    // as they stand, not counted again from the statuses above.
    out += fmt::format("{} courses: {} written, {} skipped, {} failed\n", summary["courses"].size(),
                       summary["written"].get<int>(), summary["skipped"].get<int>(),
                       summary["failed"].get<int>());
    return out;
}

}  // namespace golfview::tools
