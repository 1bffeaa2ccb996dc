#pragma once

#include "Feature.h"
#include "Placement.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

// The import's report (report.json) and each folder's NOTICE.
namespace golfview::tools::import {

// Where each feature went: "FOLDER:HOLE" or "FOLDER:course".
using PlacedIn = std::map<const Feature*, std::vector<std::string>>;

// The report before its folders: the source's file name and the course.
nlohmann::json ReportHead(const std::string& source, const Feature& outline);

// Accounts for every feature of the course: counted by kind as placed or left out, each left
// out with its reason and each change of the mapping (a line turned round, lines merged, ...)
// with what was done, both with the feature's address. `oneHoleSet` says that the import wrote
// one set of holes alone.
void AccountFor(const std::vector<const Feature*>& course, const Placement& placement,
                const PlacedIn& placedIn, bool oneHoleSet, nlohmann::json& report);

// The hole lines that end inside the course's outline but belong elsewhere, each with its
// address and why, as the report's "holeLinesEndingHere".
void NoteLinesEndingHere(const std::vector<std::pair<const Feature*, std::string>>& lines,
                         nlohmann::json& report);

// The repaired geometries (by feature id: made valid, inner rings left out), each with its
// address, as the report's "repaired".
void AddRepairs(const nlohmann::json& repairs, nlohmann::json& report);

// The course, the source and the licence its data comes under.
std::string NoticeText(const std::string& source, bool osm, const std::string& attribution,
                       const std::string& courseName, const std::string& courseId);

}  // namespace golfview::tools::import
