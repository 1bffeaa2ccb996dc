/*
 * Turns one set of holes into a course folder on disk and returns the JSON account of it for the
 * report. WriteHoleSet first works out each hole's box and their union, then fills the layer
 * writers hole by hole, then adds water, paths and out-of-bounds lines by nearest hole. The layers
 * go to disk after that, followed by the course facts, the elevation grid with the NOTICE, and the
 * green heights when there is a raster. On the way each step adds to the shared `run.Where`, which
 * records where a feature was placed.
 */
#include "HoleFolders.h"

#include "CourseFacts.h"
#include "FolderWriter.h"
#include "GreenGrid.h"
#include "HeightSampling.h"

#include "coursedata/CourseShapeInfo.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace golfview::tools::import {
namespace fs = std::filesystem;
namespace {

// --layout split: holes 1-9 of a set in front/, the rest in back/.
constexpr int kFrontNine = 9;

// The writers of one set: its folder, or its front and back nines.
class SetWriters {
public:
    SetWriters(const ImportRun& run, bool split)
        : _front(run.Metres, run.Repairs), _back(run.Metres, run.Repairs), _split(split) {}

    // The writer of a hole and its number in that folder.
    std::pair<FolderWriter*, int> Of(int numberInSet) {
        // Numbers start again at 1 in the back nine: with a split, hole 9 stays 9 in the front and
        // hole 12 becomes 3 in the back.
        if (_split && numberInSet > kFrontNine) return {&_back, numberInSet - kFrontNine};
        return {&_front, numberInSet};
    }
    // The index of a record of `writer`'s layer among the layer's records as the viewer reads
    // them: the front nine's, then the back nine's.
    int ViewerIndex(const FolderWriter* writer, std::string_view layer, int record) const {
        // Right only once the front nine has all its records of the layer, since their count is
        // the offset: with 4 water records in front, record 2 of the back is 6.
        return writer == &_back ? _front.Records(layer) + record : record;
    }
    void Write(const fs::path& root) const {
        // Without a split, Of never hands out the back writer, so leaving it unwritten loses
        // nothing.
        if (_split) {
            _front.Write(root / "front");
            _back.Write(root / "back");
        } else {
            _front.Write(root);
        }
    }

private:
    FolderWriter _front, _back;
    bool _split;
};

void WriteGreen(const ImportRun& run, const Hole& h, const Feature& green, FolderWriter& writer,
                int n, nlohmann::json& hole) {
    writer.Area(CourseShapeName::Green, green, n);
    const auto pin = h.PinOfGreen.find(&green);
    // Null when the hole has no pin for this green; the centre is then reported as coming from the
    // centroid.
    const Feature* pinFeature = pin == h.PinOfGreen.end() ? nullptr : pin->second;
    const OGRPoint c = CentreOf(green, pinFeature);
    writer.Point(CourseShapeName::Greencenter, c.getX(), c.getY(), n, ShapeType::Point);
    // The layers are given metres, the report longitude and latitude.
    const ShapePoint centre = run.Metres.ToDegrees(c.getX(), c.getY());
    hole["greenCentres"].push_back(
        {{"from", pinFeature ? pinFeature->Id : "centroid"}, {"lonLat", {centre.x, centre.y}}});
    if (pinFeature) run.Where[pinFeature].push_back(hole["line"].get<std::string>());
}

// A hole mapped as its line alone still measures and shows where it goes.
void WriteStandIns(const ImportRun& run, const Hole& h, FolderWriter& writer, int n,
                   nlohmann::json& hole) {
    if (h.Tees.empty()) {
        const StandIn tee = TeeStandIn(h);
        writer.Area(CourseShapeName::Teebox, tee.Shape, n);
        hole["warnings"].push_back(tee.Warning);
    }
    if (h.Greens.empty()) {
        const StandIn green = GreenStandIn(h);
        writer.Area(CourseShapeName::Green, green.Shape, n);
        writer.Point(CourseShapeName::Greencenter, h.End.getX(), h.End.getY(), n, ShapeType::Point);
        const ShapePoint end = run.Metres.ToDegrees(h.End.getX(), h.End.getY());
        hole["greenCentres"].push_back({{"from", "line end"}, {"lonLat", {end.x, end.y}}});
        hole["warnings"].push_back(green.Warning);
    }
}

// Three numbers meet here: `h.Number` is the course's, `inSet` the set's and `n` the one in the
// writer's own folder. Hole 12 of a split set is written under `n` 3 but reported with
// numberInFolder 12.
nlohmann::json WriteHole(const ImportRun& run, const std::string& folderName, const Hole& h,
                         int inSet, const Box& box, FolderWriter& writer, int n) {
    writer.Rectangle(CourseShapeName::Perimeter, box, n);
    writer.Rectangle(fmt::format("h{}", n), box, n);
    nlohmann::json hole{{"number", h.Number},
                        {"numberInFolder", inSet},
                        {"numberedBy", h.NumberedBy},
                        {"line", h.Line->Id}};
    const std::string placedAt = fmt::format("{}:{}", folderName, h.Number);
    auto note = [&](const Feature* f, const char* list) {
        hole[list].push_back(f->Id);
        // `run` is const, but its `Where` is a reference, so the shared record can still grow
        // here.
        run.Where[f].push_back(placedAt);
    };
    for (const LineOfPlay& l : h.Lines) {
        run.Where[l.Line].push_back(placedAt);
        // Compared by address: the first line is the hole's own and already reported under "line";
        // the others were merged for their tees.
        if (&l != &h.Lines.front()) hole["mergedLines"].push_back(l.Line->Id);
        if (l.TurnedRound) hole["turnedRound"].push_back(l.Line->Id);
    }
    if (!h.Loop.empty()) hole["loop"] = h.Loop;
    for (const std::string& w : h.Warnings) hole["warnings"].push_back(w);
    for (const Feature* f : h.Tees) {
        writer.Area(CourseShapeName::Teebox, *f, n);
        note(f, "tees");
    }
    for (const Feature* f : h.Greens) {
        WriteGreen(run, h, *f, writer, n, hole);
        note(f, "greens");
    }
    for (const Feature* f : h.Fairways) {
        writer.Area(CourseShapeName::Fairway, *f, n);
        note(f, "fairways");
    }
    for (const Feature* f : h.Bunkers) {
        writer.Area(CourseShapeName::Bunker, *f, n);
        note(f, "bunkers");
    }
    // Many trees can come from one feature: a wood of 30 planted trees gives 30 points, but its id
    // is noted once.
    std::set<const Feature*> trees;
    for (const TreeAt& t : h.Trees) {
        writer.Point(CourseShapeName::TreePoints, t.X, t.Y, n, ShapeType::PointZ);
        if (trees.insert(t.From).second) note(t.From, "trees");
    }
    WriteStandIns(run, h, writer, n, hole);
    return hole;
}

// The folder number of the hole whose line lies nearest the feature; the first hole on ties.
int NearestLine(const std::vector<Hole*>& holes, const Feature& f) {
    // `holes` must not be empty.
    int nearest = holes.front()->InFolder;
    double best = INFINITY;
    const Box box = Box::Of(*f.Local);
    for (const Hole* h : holes) {
        // The gap between the boxes is taken as the least distance possible, so a hole that cannot
        // beat the best is skipped before the costlier measurement: with 40 m found, a box 55 m
        // away is passed over.
        if (box.Gap(Box::Of(*LineOf(*h))) >= best) continue;
        const double d = f.Local->Distance(LineOf(*h));
        if (d < best) {
            best = d;
            nearest = h->InFolder;
        }
    }
    return nearest;
}

// Water, paths and out-of-bounds lines belong to the course: each folder takes those over its
// holes, each under the hole whose line is nearest. Returns the lateral water's records, as
// the viewer reads the water layer.
std::vector<int> WriteCourseWide(const ImportRun& run, const std::string& folderName,
                                 const std::vector<Hole*>& holes, const Box& setBox,
                                 SetWriters& writers, nlohmann::json& folder) {
    // Kept as writer and record until every feature is placed, because a later one may still add
    // to the front nine's water and shift the back nine's indices.
    std::vector<std::pair<FolderWriter*, int>> lateral;
    for (const auto* list : {&run.Placed.Water, &run.Placed.Paths, &run.Placed.OutOfBounds}) {
        for (const Feature* f : *list) {
            Box b;
            b.Add(*f->Local);
            // Tested against the whole set's box, so a feature lying across the boxes of two sets
            // is written to both folders.
            if (!b.Overlaps(setBox)) continue;
            auto [writer, n] = writers.Of(NearestLine(holes, *f));
            if (f->What == Kind::Water) {
                const auto record = writer->Area(CourseShapeName::Water, *f, n);
                if (record && Tag(*f, "golf") == "lateral_water_hazard")
                    lateral.emplace_back(writer, *record);
            } else if (f->What == Kind::Path) {
                writer->Line(CourseShapeName::Path, *f, n);
            } else {
                writer->Line(kOutOfBoundsLayer, *f, n);
            }
            run.Where[f].push_back(folderName + ":course");
            folder["courseWide"].push_back(f->Id);
        }
    }
    std::vector<int> records;
    for (const auto& [writer, record] : lateral)
        records.push_back(writers.ViewerIndex(writer, CourseShapeName::Water, record));
    // Features come in mapped order, not by nine, so a back nine index may precede a front one.
    std::sort(records.begin(), records.end());
    return records;
}

// The folder's elevation grid over its holes and its NOTICE.
void WriteGround(const ImportRun& run, const fs::path& root, const Box& setBox,
                 nlohmann::json& folder) {
    const ImportOptions& options = run.Options;
    // One grid covers the whole set and lies in its root, even when the layers are split into
    // front and back.
    const Heights heights =
        SampleHeights(run.Metres.ToDegrees(setBox), options.Dem, options.Height);
    WriteText(root / CourseShapeName::ElevationFileName, heights.Json);
    WriteText(root / "NOTICE",
              NoticeText(options.Source, run.FromOpenStreetMap, options.Attribution,
                         Tag(run.Outline, "name"), run.Outline.Id));
    // This assignment replaces the whole object, so the keys added below must come after it.
    folder["elevation"] = {
        {"from", options.Dem.empty() ? "flat" : fs::path(options.Dem).filename().string()},
        {"points", heights.Nodes}};
    // Reported even when zero; the count takes in nodes on no-data cells as well as those beyond
    // the raster's edge.
    if (!options.Dem.empty()) folder["elevation"]["outsideRaster"] = heights.OutsideRaster;
    if (!options.Dem.empty() && heights.OutsideRaster > 0) {
        folder["warnings"].push_back(fmt::format(
            "{} grid points lie outside the raster or on its no-data value; the viewer takes "
            "the nearest measured height there",
            heights.OutsideRaster));
    } else if (options.Dem.empty()) {
        folder["elevation"]["height"] = options.Height;
    }
}

}  // namespace

nlohmann::json WriteHoleSet(const ImportRun& run, const HoleSet& set, bool nested) {
    const fs::path out(run.Out);
    const fs::path root = nested ? out / set.Name : out;
    const std::string folderName = nested ? set.Name : std::string(".");
    nlohmann::json folder{{"folder", folderName}, {"holes", nlohmann::json::array()}};
    if (!set.Loops.empty()) folder["loops"] = set.Loops;
    Box setBox;
    std::map<const Hole*, Box> boxes;
    // `setBox` must be complete before the course-wide features are chosen by it; the single boxes
    // are kept for the holes' perimeters.
    for (const Hole* h : set.Holes) setBox.Add(boxes[h] = HoleBox(*h));
    // Nine holes or fewer stay in one folder even when a split is asked for, as the back nine
    // would be empty.
    const bool split = run.Options.Split && set.Holes.size() > kFrontNine;
    SetWriters writers(run, split);
    for (const Hole* h : set.Holes) {
        auto [writer, n] = writers.Of(h->InFolder);
        folder["holes"].push_back(
            WriteHole(run, folderName, *h, h->InFolder, boxes[h], *writer, n));
    }
    // Runs before the layers are written, as it still adds records to them, and before the course
    // facts, which need the lateral water's indices.
    const std::vector<int> lateral =
        WriteCourseWide(run, folderName, set.Holes, setBox, writers, folder);
    writers.Write(root);
    WriteText(root / kCourseFactsFile, CourseFacts(run.Outline, set, lateral).dump(1) + "\n");
    WriteGround(run, root, setBox, folder);
    if (!run.Options.Dem.empty()) folder["greenHeights"] = WriteGreenHeights(run, set, root);
    if (split) folder["layout"] = "split";
    return folder;
}

}  // namespace golfview::tools::import
