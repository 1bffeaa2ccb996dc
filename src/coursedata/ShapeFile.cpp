/*
 * Formats records, headers and layers as text, and works out a layer's box from its records'
 * boxes.
 */
#include "coursedata/ShapeFile.h"

#include <fmt/format.h>

#include <algorithm>

namespace golfview {

std::string ShapeFileRecord::ToString() const {
    return fmt::format("ShapeFileRecord: RecordNumber={0}, ContentLength={1}, ShapeType={2}",
                       RecordNumber, ContentLength, ShapeType);
}

std::string ShapeFileHeader::ToString() const {
    return fmt::format(
        "ShapeFileHeader: FileCode={0}, FileLength={1}, Version={2}, ShapeType={3}, xMin={4}, "
        "xMax={5}, yMin={6}, yMax={7}, zMin={8}, zMax={9}",
        FileCode, FileLength, Version, ShapeType, XMin, XMax, YMin, YMax, ZMin, ZMax);
}

std::string ShapeFile::ToString() const {
    return fmt::format("ShapeFile {0} : {1}", Name, FileHeader.ToString());
}

// Call it again after Records or FileHeader changes, as the box is not kept in step. No record
// pointer may be null.
void ShapeFile::UpdateMinValues() {
    XMin = FileHeader.XMin;
    YMin = FileHeader.YMin;
    ZMin = 0.0;
    XMax = FileHeader.XMax;
    YMax = FileHeader.YMax;
    ZMax = 0.0;
    if (Records.empty()) return;
    // Records' boxes replace the header's, which the parser widens by 5 on each side when a span
    // is under 1: 10.2 to 10.4 becomes 5.2 to 15.4. Starting from zeros instead would pull that
    // XMin to 0.
    const ShapeFileRecord& first = *Records.front();
    XMin = first.XMin;
    YMin = first.YMin;
    ZMin = first.ZMin;
    XMax = first.XMax;
    YMax = first.YMax;
    ZMax = first.ZMax;
    for (const auto& record : Records) {
        XMin = std::min(XMin, record->XMin);
        YMin = std::min(YMin, record->YMin);
        ZMin = std::min(ZMin, record->ZMin);
        XMax = std::max(XMax, record->XMax);
        YMax = std::max(YMax, record->YMax);
        ZMax = std::max(ZMax, record->ZMax);
    }
}

}  // namespace golfview
