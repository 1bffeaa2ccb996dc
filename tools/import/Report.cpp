#include "Report.h"

#include "CourseImport.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

namespace golfview::tools {
namespace import {
namespace {

nlohmann::json FeatureJson(const Feature& f) {
    nlohmann::json j{{"id", f.Id}};
    if (const auto g = Tag(f, "golf"); !g.empty()) j["golf"] = g;
    if (const auto n = Tag(f, "name"); !n.empty()) j["name"] = n;
    return j;
}

}  // namespace

nlohmann::json ReportHead(const std::string& source, const Feature& outline) {
    nlohmann::json report;
    report["source"] = std::filesystem::path(source).filename().string();
    report["course"] = {{"id", outline.Id}, {"name", Tag(outline, "name")}};
    report["folders"] = nlohmann::json::array();
    return report;
}

void AccountFor(const std::vector<const Feature*>& course, const Placement& placement,
                const PlacedIn& placedIn, bool oneHoleSet, nlohmann::json& report) {
    nlohmann::json leftOut = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::object();
    int features = 0;
    for (const Feature* f : course) {
        ++features;
        const std::string kind = KindName(f->What);
        if (!counts.contains(kind)) counts[kind] = {{"placed", 0}, {"leftOut", 0}};
        std::optional<std::string> why;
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
    report["features"] = features;
    report["counts"] = counts;
    report["leftOut"] = leftOut;
}

std::string NoticeText(const std::string& source, bool osm, const std::string& attribution,
                       const std::string& courseName, const std::string& courseId) {
    std::string text = fmt::format("Course: {} ({})\nMade by golfview import from {}\n\n",
                                   courseName.empty() ? "unnamed" : courseName, courseId,
                                   std::filesystem::path(source).filename().string());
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
            auto count = [&](const char* key) { return hole.contains(key) ? hole[key].size() : 0; };
            out += fmt::format(
                "  hole {:>2} (line {}, number by {}): {} tees, {} greens, {} "
                "fairways, {} bunkers, {} trees\n",
                hole["number"].get<int>(), hole["line"].get<std::string>(),
                hole["numberedBy"].get<std::string>(), count("tees"), count("greens"),
                count("fairways"), count("bunkers"), count("trees"));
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
    std::map<std::string, int> reasons;
    for (const auto& f : report["leftOut"]) reasons[f["why"].get<std::string>()]++;
    out += fmt::format("left out: {} features\n", report["leftOut"].size());
    for (const auto& [why, n] : reasons) out += fmt::format("  {:>4}  {}\n", n, why);
    if (!report["repaired"].empty())
        out += fmt::format("repaired: {} features (made valid or inner rings left out)\n",
                           report["repaired"].size());
    return out;
}

}  // namespace golfview::tools
