#pragma once

#include "CourseImport.h"
#include "Frame.h"
#include "Placement.h"
#include "Report.h"

#include <nlohmann/json.hpp>

#include <vector>

// Each set of holes into its course folder: layers, elevation and NOTICE.
namespace golfview::tools::import {

// What every folder of one import shares.
struct ImportRun {
    const ImportOptions& Options;
    const Feature& Outline;
    bool FromOpenStreetMap = false;
    const Frame& Metres;
    const Placement& Placed;
    nlohmann::json& Repairs;  // by feature id: made valid, inner rings left out
    PlacedIn& Where;
};

// Writes hole set `set` (its holes by number) and returns the folder's part of the report.
// `nested`: each set in a folder of its own below the output folder.
nlohmann::json WriteHoleSet(const ImportRun& run, int set, const std::vector<Hole*>& holes,
                            bool nested);

}  // namespace golfview::tools::import
