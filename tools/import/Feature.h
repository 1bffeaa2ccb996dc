#pragma once

#include "Gdal.h"

#include <map>
#include <optional>
#include <string>

// A mapped feature and what its OpenStreetMap tags make of it.
namespace golfview::tools::import {

enum class Kind { Outline, HoleLine, Tee, Green, Fairway, Bunker, Water, Path, Pin, Tree, Other };

struct Feature {
    std::string Id;
    std::map<std::string, std::string> Tags;
    GeometryPtr Geometry{nullptr, nullptr};  // longitude/latitude
    GeometryPtr Local{nullptr, nullptr};     // metres, in the course's frame
    Kind What = Kind::Other;
};

// The tag's value, or empty.
std::string Tag(const Feature& f, const std::string& key);

// OSM XML through GDAL keeps most tags in one hstore text: "key"=>"value","key"=>"value".
void ReadOtherTags(const std::string& text, std::map<std::string, std::string>& tags);

Kind KindOf(const Feature& f);
bool IsAreaKind(Kind k);
// The kind's name in the report's counts.
const char* KindName(Kind k);

// A point a feature is placed by: polygons by a point on their surface, lines by their start.
std::optional<OGRPoint> AnchorOf(const OGRGeometry& g);

// A line, or the first line of a multiline; none for other geometries.
const OGRLineString* LineOf(const OGRGeometry& g);

}  // namespace golfview::tools::import
