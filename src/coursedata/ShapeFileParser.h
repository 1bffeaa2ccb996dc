#pragma once

#include "coursedata/DecodeHelper.h"
#include "coursedata/ShapeFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace golfview {

namespace platform {
class DbfTable;
}

// The stream ended where more bytes were needed.
class EndOfStreamError : public std::runtime_error {
public:
    EndOfStreamError() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

// Reads an ESRI shapefile and its dBase table, plain or encrypted, into a ShapeFile. Every
// failure is logged as one line and gives none (or the records read before it).
class ShapeFileParser {
public:
    static constexpr std::int32_t expectedFileCode = 9994;

    // `privateKeyXml` is the viewer's key setting; `session` (optional) shares the unwrapped
    // course key between the files of one load.
    explicit ShapeFileParser(std::string_view privateKeyXml = {},
                             DecodeHelper::Session* session = nullptr)
        : _decoder(privateKeyXml), _session(session) {}

    std::unique_ptr<ShapeFile> Read(const std::string& fileName, std::string_view encryptedKey,
                                    std::string_view encryptedIV) const;

    // Parses a shapefile and its table already in memory; `fileName` names them in the log.
    std::unique_ptr<ShapeFile> ReadStreams(MemoryStream& shapes, MemoryStream& table,
                                           std::string_view fileName = {}) const;

    // A layer file larger than this is passed over unread.
    static constexpr std::uintmax_t kMaxLayerFileBytes = std::uintmax_t{256} << 20;

    static ShapeFileHeader ReadShapeFileHeader(MemoryStream& stream);
    // None for a shape type the reader does not take; throws EndOfStreamError when the stream
    // ends inside the record (or when its counts cannot fit in what is left of it).
    static std::optional<ShapeFileRecord> ReadShapeFileRecord(MemoryStream& stream);

    static void ReadPoint(MemoryStream& stream, ShapeFileRecord& record);
    static void ReadPointZ(MemoryStream& stream, ShapeFileRecord& record);
    static void ReadMultipoint(MemoryStream& stream, ShapeFileRecord& record);
    static void ReadPolygon(MemoryStream& stream, ShapeFileRecord& record);
    static void ReadPolygonZ(MemoryStream& stream, ShapeFileRecord& record);

    static std::int32_t ReadInt32_BE(MemoryStream& stream);
    static std::int32_t ReadInt32_LE(MemoryStream& stream);
    static double ReadDouble64_LE(MemoryStream& stream);

private:
    DecodeHelper _decoder;
    DecodeHelper::Session* _session;
};

}  // namespace golfview
