#pragma once

#include "CourseImport.h"
#include "Frame.h"
#include "Placement.h"
#include "Report.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Each set of holes into its course folder: layers, course facts, elevation and NOTICE.
namespace golfview::tools::import {

// What every folder of one import shares.
struct ImportRun {
    const ImportOptions& Options;
    const std::string& Out;  // the folder the course goes to
    const Feature& Outline;
    bool FromOpenStreetMap = false;
    const Frame& Metres;
    const Placement& Placed;
    nlohmann::json& Repairs;  // by feature id: made valid, inner rings left out
    PlacedIn& Where;
};

// Writes a hole set and returns the folder's part of the report. `nested`: each set in a folder
// of its own (named after it) below the output folder.
nlohmann::json WriteHoleSet(const ImportRun& run, const HoleSet& set, bool nested);

}  // namespace golfview::tools::import
