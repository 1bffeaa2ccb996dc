#pragma once

#include "coursedata/CourseCard.h"
#include "coursedata/GreenHeights.h"
#include "coursedata/ShapeFile.h"
#include "geo/ProjectionHelper.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace golfview {

// Base names of a course's layer files, and of its elevation file.
namespace CourseShapeName {
inline constexpr std::string_view Perimeter = "perimeter";
inline constexpr std::string_view Fairway = "fairway";
inline constexpr std::string_view Green = "green";
inline constexpr std::string_view Bunker = "bunker";
inline constexpr std::string_view Teebox = "teebox";
inline constexpr std::string_view Greencenter = "greencenter";
inline constexpr std::string_view Water = "water";
inline constexpr std::string_view Path = "path";
inline constexpr std::string_view Bridge = "bridge";
inline constexpr std::string_view Sand = "sand";
inline constexpr std::string_view TreePoints = "3dtreepoint";
// Unlike the layer names above, this one includes its extension, so nothing should be appended to
// it.
inline constexpr std::string_view ElevationFileName = "elevation_data.json";
}  // namespace CourseShapeName

// A record list that may be absent (no file of that layer) as opposed to empty.
using OptionalRecords = std::optional<RecordList>;

struct HoleShapeInfo {
    // Absence is a null pointer here, not an empty optional as in the fields below, so test it
    // before use.
    std::shared_ptr<ShapeFile> HoleShape;
    OptionalRecords PerimeterShapeRecords;
    OptionalRecords FairwayShapeRecords;
    OptionalRecords GreenShapeRecords;
    OptionalRecords BunkerShapeRecords;
    OptionalRecords TeeboxShapeRecords;
    OptionalRecords GreenCenterShapeRecords;
    OptionalRecords TreePointShapeRecords;
    std::optional<std::vector<ShapePoint>> HeightPoints;
};

// A layer or hole file that the course has but the load could not use (refused, unreadable,
// damaged), and the holes it would have fed.
struct LostCourseFile {
    std::string Path;
    std::string Why;  // the first line its read logged
    std::int32_t FirstHole = 1;
    std::int32_t LastHole = 18;
    bool Outline = false;  // the hole's own outline file (FirstHole = LastHole)
};

struct CourseShapeInfo {
    OptionalRecords PerimeterShapeRecords;
    OptionalRecords BunkerShapeRecords;
    OptionalRecords FairwayShapeRecords;
    OptionalRecords GreenShapeRecords;
    OptionalRecords TeeboxShapeRecords;
    OptionalRecords GreenCenterRecords;
    OptionalRecords TreePointsRecords;
    OptionalRecords SandShapeRecords;
    OptionalRecords WaterShapeRecords;
    OptionalRecords PathShapeRecords;
    OptionalRecords BridgeShapeRecords;
    GeoFrame BasePoint;
    std::optional<std::vector<ShapePoint>> HeightPoints;
    float MinHeightValue = 0.0f;
    std::map<std::int32_t, HoleShapeInfo> HoleItems;
    // The water records (positions in WaterShapeRecords) the course's facts call lateral: staked
    // red, not yellow. Read only when the loader is asked to (CourseShapeDataLoader::ReadFacts).
    std::set<std::size_t> LateralWater;
    // The scorecard of a course of one folder, from the same file and read with its facts.
    std::optional<CourseCard> Card;
    // The fine heights over the greens, read only when the loader is asked to
    // (CourseShapeDataLoader::ReadGreenHeights); none when the course has none.
    std::optional<GreenHeights> FineGreenHeights;
    // Why the course's green heights file could not be used (it names the file).
    std::string GreenHeightsError;
    bool GreenHeightsRead = false;  // whether the file was looked for
    std::vector<LostCourseFile> LostFiles;

    // The files lost that hole `hole` would have used, in the order they were read.
    std::vector<const LostCourseFile*> LostFilesOf(std::int32_t hole) const {
        std::vector<const LostCourseFile*> lost;
        for (const LostCourseFile& file : LostFiles) {
            if (file.FirstHole <= hole && hole <= file.LastHole) lost.push_back(&file);
        }
        return lost;
    }
};

}  // namespace golfview
