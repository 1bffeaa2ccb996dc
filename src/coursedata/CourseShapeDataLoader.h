#pragma once

#include "coursedata/CourseShapeInfo.h"
#include "coursedata/DecodeHelper.h"
#include "platform/crypto/Secret.h"
#include "platform/engine/Component.h"
#include "platform/engine/SingleInstance.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace golfview {

// Turns a course folder into a CourseShapeInfo: every layer's records, the base point, the
// elevation grid, and the records of each hole.
class CourseShapeDataLoader : public platform::Component,
                              public platform::SingleInstance<CourseShapeDataLoader> {
public:
    // The viewer's private key setting.
    platform::SecretString PrivateKey;
    // Also read the course's facts (CourseFacts, beside each water.shp) into LateralWater, and
    // its card into Card: the golfer's view sets it. A facts file that cannot be read is passed
    // over with a log line.
    bool ReadFacts = false;
    // Also read the fine heights over the greens (green_heights.json) into FineGreenHeights:
    // the elevation aids set it. A file that cannot be used is logged and left out.
    bool ReadGreenHeights = false;

    // None when the course cannot be loaded: a missing folder, an unusable elevation file, no
    // perimeter point, or a perimeter too large for the grid; for a packed course also an
    // integrity record that cannot be relied on (changed, not the one expected, missing where
    // one is expected) or that lists files the folder lacks. The reason is logged as one line.
    // Layer and hole files that are there but cannot be used are in the result's LostFiles.
    // `trueShape` gives the course's world frame true east-west lengths (see GeoFrame).
    std::shared_ptr<CourseShapeInfo> LoadCourseShapeData(const std::string& path,
                                                         std::string_view encryptedKey,
                                                         std::string_view encryptedIV,
                                                         bool useElevation, bool trueShape = false);
    // The MAC of the integrity record the host expects the course in `path` to have (the
    // IntegrityMAC that pack printed), for every load of it with this wrapped key and IV from now
    // on; none forgets it. Such a load refuses a course whose record is missing or another.
    void ExpectIntegrityMac(const std::string& path, std::string_view encryptedKey,
                            std::string_view encryptedIV, std::optional<std::string> mac);
    // Whether a layer file's base name (lower case) is one the loader reads: a layer name, or a
    // hole outline h1 to h`holeFiles` (18 in a flat folder, 9 in front and back).
    static bool IsLayerName(std::string_view name, int holeFiles);

    std::vector<std::shared_ptr<ShapeFile>> GetShapeFiles(const std::string& path,
                                                          std::string_view encryptedKey,
                                                          std::string_view encryptedIV);
    void LoadBack9Records(const std::string& path, std::string_view encryptedKey,
                          std::string_view encryptedIV, CourseShapeInfo& courseData,
                          std::map<int, std::shared_ptr<ShapeFile>>& holeHFiles);

private:
    // The facts of `folder`, whose water records are those of the course's from `first` to
    // `end`, added to the course's. `cardToo`: the course card (CourseCard) is read from the same
    // file into the course's Card.
    void AddFacts(const std::string& folder, std::size_t first, std::size_t end, bool cardToo,
                  CourseShapeInfo& course) const;
    // Whether the course's record (or its absence) may be relied on; logs why not.
    static bool IntegrityHolds(const std::string& path, DecodeHelper::Session& session,
                               const std::optional<std::string>& expectedMac);

    DecodeHelper::Session* _session = nullptr;
    // Layer files found but not read, by the load under way.
    std::vector<LostCourseFile> _lost;
    // Folder, wrapped key and IV of a load, to the record MAC expected.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> _expectedMacs;
};

}  // namespace golfview
