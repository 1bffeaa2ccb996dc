/*
 * Builds a CourseShapeInfo from a course folder, which is either flat with eighteen holes or split
 * into a front and a back nine. LoadCourseShapeData drives it: it sets up the key session, checks
 * the integrity record, reads layers and facts, then elevation and green heights, and last cuts
 * the course's lists into holes. The helpers share _session, set for the length of one load, and
 * _lost, which collects unreadable layer files until TakeLost moves them to the course. A failed
 * integrity check, missing reference point or failed elevation read gives null, while a lost layer
 * or facts file leaves a course that still loads.
 */
#include "coursedata/CourseShapeDataLoader.h"

#include "coursedata/CourseFacts.h"
#include "coursedata/ElevationGrid.h"
#include "coursedata/ShapeFileParser.h"
#include "platform/base/Log.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace golfview {
namespace {

using LayerSlot = OptionalRecords CourseShapeInfo::*;

// Layers in the order the loader fills them.
const std::array<std::pair<std::string_view, LayerSlot>, 11> kLayers = {{
    {CourseShapeName::Perimeter, &CourseShapeInfo::PerimeterShapeRecords},
    {CourseShapeName::Fairway, &CourseShapeInfo::FairwayShapeRecords},
    {CourseShapeName::Green, &CourseShapeInfo::GreenShapeRecords},
    {CourseShapeName::Bunker, &CourseShapeInfo::BunkerShapeRecords},
    {CourseShapeName::Teebox, &CourseShapeInfo::TeeboxShapeRecords},
    {CourseShapeName::Greencenter, &CourseShapeInfo::GreenCenterRecords},
    {CourseShapeName::Water, &CourseShapeInfo::WaterShapeRecords},
    {CourseShapeName::Path, &CourseShapeInfo::PathShapeRecords},
    {CourseShapeName::Bridge, &CourseShapeInfo::BridgeShapeRecords},
    {CourseShapeName::TreePoints, &CourseShapeInfo::TreePointsRecords},
    {CourseShapeName::Sand, &CourseShapeInfo::SandShapeRecords},
}};

// Compares exactly, relying on the lower-case names GetShapeFiles sets. If "Green.shp" and
// "green.shp" both exist, the one listed first wins; null when there is none.
std::shared_ptr<ShapeFile> Pick(const std::vector<std::shared_ptr<ShapeFile>>& files,
                                std::string_view name) {
    for (const auto& file : files) {
        if (file->Name == name) return file;
    }
    return nullptr;
}

// The number counts within the folder, so "h1" in the back folder is hole 10 of the course.
std::string HoleFileName(int hole) { return fmt::format("h{0}", hole); }

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What a read that gave no file logged, as one text: its first lines, the first named.
std::string WhyLost(const platform::LogCapture& lines, const std::string& filePath) {
    if (lines.Lines().empty()) return filePath + " could not be read";
    constexpr std::size_t kLines = 3;
    // The first line is taken with its description and at most two more follow, so five logged
    // lines still give a short reason.
    std::string why = lines.Described(0);
    for (std::size_t i = 1, kept = 1; i < lines.Lines().size() && kept < kLines; ++i) {
        // The reader's own line that names the file it failed in adds nothing here.
        if (lines.Lines()[i] == "in " + filePath) continue;
        why += "; " + lines.Lines()[i];
        ++kept;
    }
    return why;
}

// Layers drawn from the course's lists on every hole, not split by hole number.
bool CourseWide(std::string_view layer) {
    return layer == CourseShapeName::Water || layer == CourseShapeName::Path ||
           layer == CourseShapeName::Bridge || layer == CourseShapeName::Sand;
}

// Gives the files lost from one folder (those of `lost` from `from` on) the holes they would have
// fed: a hole file its hole, a layer the folder's holes (`first` to `last`; hole files there are
// numbered from `first`), a course-wide layer every hole.
void TakeLost(std::vector<LostCourseFile>& lost, std::size_t from, int first, int last,
              CourseShapeInfo& course) {
    for (std::size_t i = from; i < lost.size(); ++i) {
        LostCourseFile file = std::move(lost[i]);
        std::string base = std::filesystem::path(file.Path).filename().string();
        // The name is cut and lower-cased just as GetShapeFiles does it, so that it compares equal
        // to the layer names.
        base = LowerCase(base.substr(0, base.find(".shp")));
        // GetShapeFiles accepts up to "h18" in any folder, as it does not know which part of the
        // course it reads. Here the real range is known: a lost "h12" in a folder of nine holes
        // would have fed no hole, so it is dropped.
        if (!CourseShapeDataLoader::IsLayerName(base, last - first + 1)) continue;
        file.FirstHole = first;
        file.LastHole = last;
        for (int n = 1; n <= last - first + 1; ++n) {
            if (base == HoleFileName(n)) {
                // In the back folder, where first is 10, a lost "h3" gives 10 + 3 - 1 = hole 12.
                file.FirstHole = file.LastHole = first + n - 1;
                file.Outline = true;
            }
        }
        if (CourseWide(base)) {
            file.FirstHole = 1;
            file.LastHole = 18;
        }
        course.LostFiles.push_back(std::move(file));
    }
    // The entries kept were moved from and the others dropped, so all from this folder go. The
    // calls below pass 0, which leaves the list empty for the next folder.
    lost.resize(from);
}

// Keeps two cases apart: no value when the course lacks the layer, an empty list when it has the
// layer but nothing for this hole. The records are shared with the course's list, not copied.
OptionalRecords OfHole(const OptionalRecords& course, int hole) {
    if (!course) return std::nullopt;
    RecordList out;
    for (const auto& record : *course) {
        if (record->HoleNumber == hole) out.push_back(record);
    }
    return out;
}

// Both ends count as inside, and a NaN is inside nothing.
bool Inside(double value, double low, double high) { return low <= value && value <= high; }

// Needs a hole file that is not null, since its extent chooses the fairways and height points. The
// other layers are chosen by hole number alone.
HoleShapeInfo BuildHole(const CourseShapeInfo& course, int hole,
                        const std::shared_ptr<ShapeFile>& h) {
    HoleShapeInfo info;
    info.HoleShape = h;
    info.PerimeterShapeRecords = OfHole(course.PerimeterShapeRecords, hole);
    if (course.FairwayShapeRecords) {
        const RecordList numbered = *OfHole(course.FairwayShapeRecords, hole);
        // With no fairway of this number the field is left unset; with some that all lie outside
        // the hole's box it becomes an empty list.
        if (!numbered.empty()) {
            RecordList inside;
            for (const auto& r : numbered) {
                // All four edges must lie within the hole's box, so a fairway that reaches past it
                // is left out whole, not clipped.
                if (Inside(r->XMin, h->XMin, h->XMax) && Inside(r->XMax, h->XMin, h->XMax) &&
                    Inside(r->YMin, h->YMin, h->YMax) && Inside(r->YMax, h->YMin, h->YMax)) {
                    inside.push_back(r);
                }
            }
            info.FairwayShapeRecords = std::move(inside);
        }
    }
    info.GreenShapeRecords = OfHole(course.GreenShapeRecords, hole);
    info.BunkerShapeRecords = OfHole(course.BunkerShapeRecords, hole);
    info.TeeboxShapeRecords = OfHole(course.TeeboxShapeRecords, hole);
    info.GreenCenterShapeRecords = OfHole(course.GreenCenterRecords, hole);
    info.TreePointShapeRecords = OfHole(course.TreePointsRecords, hole);
    if (course.HeightPoints) {
        std::vector<ShapePoint> points;
        // Height points carry no hole number here, so position decides; where the boxes of two
        // holes overlap, both get the point.
        for (const auto& p : *course.HeightPoints) {
            if (Inside(p.x, h->XMin, h->XMax) && Inside(p.y, h->YMin, h->YMax)) points.push_back(p);
        }
        info.HeightPoints = std::move(points);
    }
    return info;
}

void SetLayers(CourseShapeInfo& course, const std::vector<std::shared_ptr<ShapeFile>>& files) {
    for (const auto& [name, slot] : kLayers) {
        // A layer without a file keeps its list unset, which OfHole and LoadBack9Records tell
        // apart from an empty one.
        if (auto file = Pick(files, name)) course.*slot = file->Records;
    }
}

}  // namespace

std::vector<std::shared_ptr<ShapeFile>> CourseShapeDataLoader::GetShapeFiles(
    const std::string& path, std::string_view encryptedKey, std::string_view encryptedIV) {
    std::vector<std::shared_ptr<ShapeFile>> files;
    // A missing folder gives an empty list and no log line; the callers check for the folder
    // first.
    if (!platform::IsDirectory(path)) return files;
    const ShapeFileParser parser(PrivateKey.View(), _session);
    // A layer's name on something that is no file would otherwise vanish without a word.
    for (const std::string& name : platform::ListOtherEntries(path)) {
        const auto ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
        if (ext == ".shp" || ext == ".dbf") {
            const std::string line = fmt::format(
                "The layer file {} is not a regular file (a folder, pipe, device or "
                "broken link); it is passed over",
                platform::JoinPath(path, name));
            platform::AppLog().Write(line);
            // Only the .shp counts as a lost layer; a .dbf that is no regular file is logged and
            // nothing more.
            if (ext == ".shp" && IsLayerName(LowerCase(name.substr(0, name.size() - 4)), 18))
                _lost.push_back({platform::JoinPath(path, name), line});
        }
    }
    for (const std::string& name : platform::ListFiles(path)) {
        // The ending is compared exactly, so "H1.SHP" is not read, while the part before it may be
        // in either case.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".shp") != 0) continue;
        std::string base = LowerCase(name.substr(0, name.find(".shp")));
        const std::string filePath = platform::JoinPath(path, name);
        const platform::Log::Subject about(platform::AppLog(), filePath);
        // Has to be in place before the read, as WhyLost makes its reason from the lines logged in
        // between. A new capture for each file keeps their lines apart.
        const platform::LogCapture lines(platform::AppLog());
        std::unique_ptr<ShapeFile> file = parser.Read(filePath, encryptedKey, encryptedIV);
        if (!file) {
            // A layer the course has but cannot show: the hole built without it says so.
            if (IsLayerName(base, 18)) _lost.push_back({filePath, WhyLost(lines, filePath)});
            // One unreadable file does not end the load; the rest of the folder is still read.
            continue;
        }
        file->Name = std::move(base);
        file->UpdateMinValues();
        files.push_back(std::move(file));
    }
    return files;
}

void CourseShapeDataLoader::LoadBack9Records(
    const std::string& path, std::string_view encryptedKey, std::string_view encryptedIV,
    CourseShapeInfo& courseData, std::map<int, std::shared_ptr<ShapeFile>>& holeHFiles) {
    const std::string back = platform::JoinPath(path, "back");
    // A course of nine holes has no back folder; holes 10 to 18 then get no entry in holeHFiles.
    if (!platform::IsDirectory(back)) return;
    const auto files = GetShapeFiles(back, encryptedKey, encryptedIV);
    for (const auto& [name, slot] : kLayers) {
        auto file = Pick(files, name);
        if (!file) continue;
        OptionalRecords& list = courseData.*slot;
        // A layer that only the back nine has still needs a list to append to.
        if (!list) list = RecordList{};
        // Back nine records are numbered from 1, so hole 3 becomes 12. The number is changed in
        // the record itself, so each record must pass through here only once.
        for (const auto& record : file->Records) {
            // A number too large for the back nine's nine more matches no hole either way.
            if (record->HoleNumber <= std::numeric_limits<std::int32_t>::max() - 9)
                record->HoleNumber += 9;
            // Appending keeps the front nine's records first. AddFacts relies on that: water
            // record k of the back folder stands at the front's count plus k.
            list->push_back(record);
        }
    }
    // A hole without a file is stored as null, which the last loop of LoadCourseShapeData skips.
    for (int n = 1; n <= 9; ++n) holeHFiles[n + 9] = Pick(files, HoleFileName(n));
}

// The span from first up to, not including, end is where this folder's water records stand in the
// course's joined list. Failures are logged and go no further, so the course loads without these
// facts.
void CourseShapeDataLoader::AddFacts(const std::string& folder, std::size_t first, std::size_t end,
                                     bool cardToo, CourseShapeInfo& course) const {
    const std::string file = platform::JoinPath(folder, std::string(CourseFacts::kFileName));
    if (!platform::IsRegularFile(file)) return;
    const platform::Log::Subject about(platform::AppLog(), file);
    try {
        // The bound is 1 << 20 bytes, or 1 MiB.
        const platform::FileRead read = platform::ReadWholeFile(file, std::uintmax_t{1} << 20);
        if (!read.Data) throw std::runtime_error(read.Error);
        // A packed course vouches for every file it holds, this one too.
        if (_session != nullptr && _session->Integrity) {
            // A mismatch costs only the card and the facts, as the throw ends in the catch below;
            // for the elevation file it refuses the whole course.
            if (const auto why =
                    _session->Integrity->Mismatch(file, *read.Data, _session->MacKey().Get()))
                throw std::runtime_error(*why);
        }
        // A view into the bytes just read, valid only while `read` lives, which is to the end of
        // this block.
        const std::string_view text(reinterpret_cast<const char*>(read.Data->data()),
                                    read.Data->size());
        if (cardToo) {
            std::string error;
            course.Card = ParseCourseCard(text, error);
            if (!course.Card) {
                platform::AppLog().Write(
                    fmt::format("{} is not a course card ({}); it is passed over", file, error));
                // One line tells of a file that is no JSON at all.
                if (!nlohmann::ordered_json::accept(text)) return;
            }
        }
        // The same text is parsed again, independently of the card: a file refused as a card, say
        // for its version, can still give its lateral water.
        const CourseFacts facts = CourseFacts::Parse(text);
        for (const std::size_t record : facts.LateralWater) {
            // The file counts from 0 within its own folder. With 4 water records in front and 3 in
            // back, first is 4 and end is 7: back record 2 becomes 6, and record 3 is ignored.
            // Comparing before adding also keeps a huge number from overflowing the sum.
            if (record < end - first) course.LateralWater.insert(first + record);
        }
    } catch (const std::exception& e) {
        platform::AppLog().Write(
            fmt::format("The course facts {} are passed over, all its water taken as staked "
                        "yellow: {}",
                        file, e.what()));
    }
}

void CourseShapeDataLoader::ExpectIntegrityMac(const std::string& path,
                                               std::string_view encryptedKey,
                                               std::string_view encryptedIV,
                                               std::optional<std::string> mac) {
    // The load finds the MAC by these same three strings, compared exactly, so this has to be
    // called before it and with the path spelled the same way.
    const std::tuple<std::string, std::string, std::string> load{path, std::string(encryptedKey),
                                                                 std::string(encryptedIV)};
    if (mac) {
        _expectedMacs[load] = std::move(*mac);
    } else {
        // Giving no MAC withdraws one set earlier for the same course.
        _expectedMacs.erase(load);
    }
}

bool CourseShapeDataLoader::IntegrityHolds(const std::string& path, DecodeHelper::Session& session,
                                           const std::optional<std::string>& expectedMac) {
    const std::shared_ptr<const CourseIntegrity>& record = session.Integrity;
    if (!record) {
        if (!expectedMac) return true;  // a pack from before records, as it always loaded
        platform::AppLog().Write(fmt::format(
            "{} is missing, but the host gave the course's IntegrityMAC: it was removed, or this "
            "is not the course packed; the course is refused",
            platform::JoinPath(path, CourseIntegrity::kFileName)));
        return false;
    }
    // The record itself is checked before its entries are used to look for missing files.
    if (const auto why =
            record->Untrusted(CourseIntegrity::RecordKey(session.Key().Get()).Get(), expectedMac)) {
        platform::AppLog().Write(*why);
        return false;
    }
    const std::vector<std::string> missing = record->Missing();
    if (missing.empty()) return true;
    constexpr std::size_t kNamed = 6;
    std::string names;
    // At most six files are named: with eight missing, six are listed, followed by "and 2 more".
    for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i)
        names += (i == 0 ? "" : ", ") + missing[i];
    if (missing.size() > kNamed) names += fmt::format(" and {} more", missing.size() - kNamed);
    platform::AppLog().Write(
        fmt::format("{} {} listed in the course's {} but missing; the course is refused", names,
                    missing.size() == 1 ? "is" : "are", CourseIntegrity::kFileName));
    return false;
}

// Expects the name in lower case and without its ending. With holeFiles 9, "h9" is a layer name
// and "h10" is not.
bool CourseShapeDataLoader::IsLayerName(std::string_view name, int holeFiles) {
    for (const auto& [layer, slot] : kLayers) {
        if (name == layer) return true;
    }
    for (int n = 1; n <= holeFiles; ++n) {
        if (name == HoleFileName(n)) return true;
    }
    return false;
}

namespace {

// An empty text counts as blank too, since all_of is true for an empty range.
bool Blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::shared_ptr<CourseShapeInfo> CourseShapeDataLoader::LoadCourseShapeData(
    const std::string& path, std::string_view encryptedKey, std::string_view encryptedIV,
    bool useElevation, bool trueShape) {
    // One unwrap of the course key for all of its files; wiped when the load ends.
    DecodeHelper::Session session(PrivateKey.View(), std::string(encryptedKey),
                                  std::string(encryptedIV));
    _session = &session;
    // The destructor runs on every return and on an exception, so _session never points to the
    // local session after the load has ended.
    struct ClearSession {
        DecodeHelper::Session*& slot;
        ~ClearSession() { slot = nullptr; }
    } clear{_session};

    // Entries can be left from an earlier load that an exception ended before TakeLost ran.
    _lost.clear();

    if (!platform::IsDirectory(path)) {
        platform::AppLog().Write(fmt::format("The course folder '{}' does not exist", path));
        return nullptr;
    }
    // Both texts are needed; with either one blank no integrity record is loaded.
    const bool encrypted = !Blank(encryptedKey) && !Blank(encryptedIV);
    const auto expected =
        _expectedMacs.find({path, std::string(encryptedKey), std::string(encryptedIV)});
    const std::optional<std::string> expectedMac =
        expected == _expectedMacs.end() ? std::nullopt : std::optional(expected->second);
    if (!encrypted && expectedMac) {
        // The record's MACs are keyed by the course key: without it nothing can be checked.
        platform::AppLog().Write(fmt::format(
            "An IntegrityMAC was given for the course in '{}' without its EncryptedKey and "
            "EncryptedIV, so its {} cannot be checked; the course is refused",
            path, CourseIntegrity::kFileName));
        return nullptr;
    }
    if (encrypted) {
        try {
            // Set before any layer is read, because the facts, elevation and green height steps
            // each look at session.Integrity to decide whether to check their file.
            session.Integrity = CourseIntegrity::Load(path);
            if (!IntegrityHolds(path, session, expectedMac)) return nullptr;
        } catch (const std::exception& e) {
            platform::AppLog().Write(e.what());
            return nullptr;
        }
    }
    auto course = std::make_shared<CourseShapeInfo>();
    std::map<int, std::shared_ptr<ShapeFile>> holeFiles;
    const std::string front = platform::JoinPath(path, "front");
    // Captures the course by reference and counts when called, so it gives the front's water
    // before the back nine is appended and the total afterwards.
    auto waterCount = [&course] {
        return course->WaterShapeRecords ? course->WaterShapeRecords->size() : std::size_t{0};
    };
    // A "front" folder decides the layout: layer files lying directly in the course folder are
    // then not read.
    if (platform::IsDirectory(front)) {
        const auto files = GetShapeFiles(front, encryptedKey, encryptedIV);
        // Must run before the back folder is read, as both folders report through _lost but stand
        // for different holes.
        TakeLost(_lost, 0, 1, 9, *course);
        SetLayers(*course, files);
        for (int n = 1; n <= 9; ++n) holeFiles[n] = Pick(files, HoleFileName(n));
        // Taken before LoadBack9Records appends to the same list, as it marks where the back
        // nine's water begins.
        const std::size_t frontWater = waterCount();
        LoadBack9Records(path, encryptedKey, encryptedIV, *course, holeFiles);
        TakeLost(_lost, 0, 10, 18, *course);
        if (ReadFacts) {
            AddFacts(front, 0, frontWater, false, *course);
            AddFacts(platform::JoinPath(path, "back"), frontWater, waterCount(), false, *course);
        }
    } else {
        const auto files = GetShapeFiles(path, encryptedKey, encryptedIV);
        TakeLost(_lost, 0, 1, 18, *course);
        SetLayers(*course, files);
        for (int n = 1; n <= 18; ++n) holeFiles[n] = Pick(files, HoleFileName(n));
        // Only a flat course has its scorecard read here; the two nines pass false and give just
        // their water facts.
        if (ReadFacts) AddFacts(path, 0, waterCount(), true, *course);
    }

    // A course without a perimeter layer goes in as an empty list, and the test for finite
    // coordinates below then turns it away.
    course->BasePoint = GeoFrame::At(
        Elevation::GetBaseReferencePoint(course->PerimeterShapeRecords.value_or(RecordList{})),
        trueShape);
    if (!std::isfinite(course->BasePoint.x) || !std::isfinite(course->BasePoint.y)) {
        platform::AppLog().Write(fmt::format(
            "The course in '{}' has no perimeter point, so it has no reference point", path));
        return nullptr;
    }
    if (useElevation) {
        const std::string elevation =
            platform::JoinPath(path, std::string(CourseShapeName::ElevationFileName));
        const platform::Log::Subject about(platform::AppLog(), elevation);
        if (session.Integrity && platform::IsRegularFile(elevation)) {
            try {
                // The bound is 64 << 20 bytes, or 64 MiB.
                platform::FileRead read =
                    platform::ReadWholeFile(elevation, std::uintmax_t{64} << 20);
                if (read.Data) {
                    if (const auto why = session.Integrity->Mismatch(elevation, *read.Data,
                                                                     session.MacKey().Get())) {
                        platform::AppLog().Write(*why);
                        return nullptr;
                    }
                }
            } catch (const std::exception& e) {
                platform::AppLog().Write(e.what());
                return nullptr;
            }
        }
        try {
            course->HeightPoints =
                Elevation::GetCourseHPoints(course->PerimeterShapeRecords, elevation);
        } catch (const std::exception& e) {
            platform::AppLog().Write(e.what());
            return nullptr;
        }
        // HeightPoints has a value here, since a failure to read it returned above.
        course->MinHeightValue = Elevation::MinHeightValue(*course->HeightPoints);
    }
    if (ReadGreenHeights) {
        // Set before the attempt, so it says that a read was tried; GreenHeightsError tells
        // whether it failed.
        course->GreenHeightsRead = true;
        try {
            // A packed course's file is trusted only as its integrity record vouches for it.
            std::function<std::optional<std::string>(const std::string&, const platform::Bytes&)>
                vouch;
            if (session.Integrity) {
                // Holds the session by reference, so it may be called only while this load runs.
                vouch = [&session](const std::string& file, const platform::Bytes& data) {
                    return session.Integrity->Mismatch(file, data, session.MacKey().Get());
                };
            }
            // The qualifier is needed because the member ReadGreenHeights, tested above, hides the
            // function of the same name. Without an integrity record vouch stays an empty
            // function.
            course->FineGreenHeights = golfview::ReadGreenHeights(path, vouch);
        } catch (const std::exception& e) {
            // Unlike an elevation failure this keeps the course, with the reason stored beside it.
            course->GreenHeightsError = e.what();
            platform::AppLog().Write(e.what());
        }
    }
    // Comes last, since BuildHole picks from the finished lists, the height points among them.
    for (int n = 1; n <= 18; ++n) {
        auto it = holeFiles.find(n);
        // Covers both a hole never entered, as with no back folder, and one whose file was not
        // found. Such a hole gets no item, even if layers hold records with its number.
        if (it == holeFiles.end() || !it->second) continue;
        course->HoleItems.emplace(n, BuildHole(*course, n, it->second));
    }
    return course;
}

}  // namespace golfview
