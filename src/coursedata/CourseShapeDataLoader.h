#pragma once

#include "coursedata/CourseShapeInfo.h"
#include "coursedata/DecodeHelper.h"
#include "platform/crypto/Secret.h"
#include "platform/engine/Component.h"
#include "platform/engine/SingleInstance.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace golfview {

// Turns a course folder into a CourseShapeInfo: every layer's records, the base point, the
// elevation grid, and the records of each hole.
class CourseShapeDataLoader : public platform::Component,
                              public platform::SingleInstance<CourseShapeDataLoader> {
public:
    // The viewer's private key setting.
    platform::SecretString PrivateKey;
    // Also read the course's facts (CourseFacts, beside each water.shp) into LateralWater: the
    // golfer's view sets it. A facts file that cannot be read is passed over with a log line.
    bool ReadFacts = false;

    // None when the course cannot be loaded: a missing folder, an unusable elevation file, no
    // perimeter point, or a perimeter too large for the grid; the reason is logged as one line.
    // `trueShape` gives the course's world frame true east-west lengths (see GeoFrame).
    std::shared_ptr<CourseShapeInfo> LoadCourseShapeData(const std::string& path,
                                                         std::string_view encryptedKey,
                                                         std::string_view encryptedIV,
                                                         bool useElevation, bool trueShape = false);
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
    // `end`, added to the course's.
    void AddFacts(const std::string& folder, std::size_t first, std::size_t end,
                  CourseShapeInfo& course) const;

    DecodeHelper::Session* _session = nullptr;
};

}  // namespace golfview
