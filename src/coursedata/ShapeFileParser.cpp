#include "coursedata/ShapeFileParser.h"

#include "platform/base/Log.h"
#include "platform/io/DbfTable.h"
#include "platform/io/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace golfview {
namespace {

// Scratch for assembling numbers; one per thread rather than one per process.
thread_local std::array<std::uint8_t, 4> intBytes;
thread_local std::array<std::uint8_t, 8> doubleBytes;

// A record read whole (the stream is still in step after it) whose content cannot be used: it is
// left out and reading goes on.
struct UnusableRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void CheckFinite(const ShapeFileRecord& record) {
    auto finite = [](const ShapePoint& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    // Course coordinates are degrees: beyond the earth's they are damage, and work over them
    // (the elevation grid's steps) would never end.
    auto onEarth = [](const ShapePoint& p) {
        return std::fabs(p.x) <= 180.0 && std::fabs(p.y) <= 90.0;
    };
    bool ok = std::all_of(record.Points.begin(), record.Points.end(), finite);
    bool earth = std::all_of(record.Points.begin(), record.Points.end(), onEarth);
    for (const ShapePart& part : record.Parts) {
        ok = ok && std::all_of(part.Points.begin(), part.Points.end(), finite);
        earth = earth && std::all_of(part.Points.begin(), part.Points.end(), onEarth);
    }
    if (!ok) throw UnusableRecord("a coordinate is not a finite number");
    if (!earth) throw UnusableRecord("a coordinate lies beyond the earth's degrees");
}

std::uint8_t ReadByte(MemoryStream& stream) {
    if (stream.Position >= stream.Data.size()) throw EndOfStreamError();
    return stream.Data[stream.Position++];
}

std::size_t BytesLeft(const MemoryStream& stream) {
    return stream.Position < stream.Data.size() ? stream.Data.size() - stream.Position : 0;
}

void Skip(MemoryStream& stream, std::int64_t bytes) {
    // Moving past the end is allowed, as for a memory stream; the next read then ends.
    stream.Position += static_cast<std::size_t>(std::min<std::int64_t>(
        bytes, static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()) * 4));
}

// Counts from the file must fit in what is left of the stream before anything is allocated for
// them; otherwise the record counts as cut off by the end of the stream. (A record whose length
// says less than its counts is read by its counts: see ReadShapeFileRecord.)
void CheckFits(const MemoryStream& stream, std::int64_t numParts, std::int64_t numPoints,
               std::int64_t fixedWords, std::int64_t wordsPerPoint) {
    if (numParts < 0 || numPoints < 0) throw EndOfStreamError();
    const std::int64_t words = fixedWords + 2 * numParts + wordsPerPoint * numPoints;
    const std::int64_t bytesAhead = 2 * (words - 22);  // what follows the two counts
    if (bytesAhead > static_cast<std::int64_t>(BytesLeft(stream))) throw EndOfStreamError();
}

void ReadBox(MemoryStream& stream, ShapeFileRecord& record) {
    record.XMin = ShapeFileParser::ReadDouble64_LE(stream);
    record.YMin = ShapeFileParser::ReadDouble64_LE(stream);
    record.XMax = ShapeFileParser::ReadDouble64_LE(stream);
    record.YMax = ShapeFileParser::ReadDouble64_LE(stream);
}

void BuildParts(const std::vector<std::int32_t>& starts, const std::vector<ShapePoint>& points,
                ShapeFileRecord& record) {
    const auto count = static_cast<std::int64_t>(points.size());
    // Starts that go back (or a first past 0) would copy the points into part after part.
    if (!starts.empty() && starts.front() != 0)
        throw UnusableRecord("its first part does not start at point 0");
    for (std::size_t i = 1; i < starts.size(); ++i) {
        if (starts[i] < starts[i - 1])
            throw UnusableRecord(fmt::format("the start of part {} goes back", i));
    }
    record.Parts.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int64_t start = starts[i];
        const bool last = i + 1 == starts.size();
        const std::int64_t end = last ? count : starts[i + 1];
        ShapePart part;
        for (std::int64_t j = start; j < end; ++j) {
            if (j < 0 || j >= count) {
                throw std::out_of_range(fmt::format(
                    "Part {0} of record {1} reaches point {2}, beyond the {3} points read", i,
                    record.RecordNumber, j, count));
            }
            const ShapePoint& point = points[static_cast<std::size_t>(j)];
            if (!part.Points.empty() && point == part.Points.front()) continue;
            part.Points.push_back(point);
        }
        record.Parts.push_back(std::move(part));
    }
}

struct PolyHeader {
    std::vector<std::int32_t> starts;
    std::vector<ShapePoint> points;
};

PolyHeader ReadPolyPoints(MemoryStream& stream, ShapeFileRecord& record, std::int64_t fixedWords,
                          std::int64_t wordsPerPoint) {
    ReadBox(stream, record);
    const std::int32_t numParts = ShapeFileParser::ReadInt32_LE(stream);
    const std::int32_t numPoints = ShapeFileParser::ReadInt32_LE(stream);
    CheckFits(stream, numParts, numPoints, fixedWords, wordsPerPoint);
    PolyHeader poly;
    poly.starts.resize(static_cast<std::size_t>(numParts));
    for (auto& start : poly.starts) start = ShapeFileParser::ReadInt32_LE(stream);
    poly.points.resize(static_cast<std::size_t>(numPoints));
    for (auto& point : poly.points) {
        point.x = ShapeFileParser::ReadDouble64_LE(stream);
        point.y = ShapeFileParser::ReadDouble64_LE(stream);
    }
    return poly;
}

// The hole number of a HOLENO value: none when the text is empty, blank, starts with NUL or is
// not an integer; an error when the column holds decimals or the integer exceeds 32 bits.
std::optional<std::int32_t> HoleNumberOf(const platform::DbfTable::Column& column,
                                         std::string_view raw) {
    if (raw.empty() || raw.front() == '\0') return std::nullopt;
    const auto first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = raw.find_last_not_of(' ');
    std::string_view text = raw.substr(first, last - first + 1);
    const bool integerColumn = column.Type == 'N' && column.Decimals == 0;
    if (!integerColumn) {
        throw std::invalid_argument(fmt::format(
            "The HOLENO value '{0}' is not a 32-bit integer (column type {1} with {2} decimals)",
            text, column.Type, column.Decimals));
    }
    if (text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc{} && end == text.data() + text.size() &&
         (value < std::numeric_limits<std::int32_t>::min() ||
          value > std::numeric_limits<std::int32_t>::max()))) {
        throw std::overflow_error(
            fmt::format("The HOLENO value '{0}' is too large for a 32-bit integer", text));
    }
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t ShapeFileParser::ReadInt32_BE(MemoryStream& stream) {
    for (auto& b : intBytes) b = ReadByte(stream);
    return static_cast<std::int32_t>(
        (std::uint32_t{intBytes[0]} << 24) | (std::uint32_t{intBytes[1]} << 16) |
        (std::uint32_t{intBytes[2]} << 8) | std::uint32_t{intBytes[3]});
}

std::int32_t ShapeFileParser::ReadInt32_LE(MemoryStream& stream) {
    for (auto& b : intBytes) b = ReadByte(stream);
    return static_cast<std::int32_t>(
        (std::uint32_t{intBytes[3]} << 24) | (std::uint32_t{intBytes[2]} << 16) |
        (std::uint32_t{intBytes[1]} << 8) | std::uint32_t{intBytes[0]});
}

double ShapeFileParser::ReadDouble64_LE(MemoryStream& stream) {
    for (auto& b : doubleBytes) b = ReadByte(stream);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | doubleBytes[static_cast<std::size_t>(i)];
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ShapeFileHeader ShapeFileParser::ReadShapeFileHeader(MemoryStream& stream) {
    ShapeFileHeader header;
    header.FileCode = ReadInt32_BE(stream);
    if (header.FileCode != expectedFileCode) {
        throw std::runtime_error(
            fmt::format("Invalid FileCode encountered. Expecting {0}.", expectedFileCode));
    }
    for (int i = 0; i < 5; ++i) ReadInt32_BE(stream);
    header.FileLength = ReadInt32_BE(stream);
    header.Version = ReadInt32_LE(stream);
    header.ShapeType = ReadInt32_LE(stream);
    header.XMin = ReadDouble64_LE(stream);
    header.YMin = ReadDouble64_LE(stream);
    header.XMax = ReadDouble64_LE(stream);
    header.YMax = ReadDouble64_LE(stream);
    if (header.ShapeType == static_cast<std::int32_t>(ShapeType::PointZ) ||
        header.ShapeType == static_cast<std::int32_t>(ShapeType::PolygonZ)) {
        ReadDouble64_LE(stream);
        ReadDouble64_LE(stream);
    }
    if (std::abs(header.XMax - header.XMin) < 1.0) {
        header.XMin -= 5.0;
        header.XMax += 5.0;
    }
    if (std::abs(header.YMax - header.YMin) < 1.0) {
        header.YMin -= 5.0;
        header.YMax += 5.0;
    }
    stream.Position = ShapeFileHeader::Length;
    return header;
}

void ShapeFileParser::ReadPoint(MemoryStream& stream, ShapeFileRecord& record) {
    const double x = ReadDouble64_LE(stream);
    const double y = ReadDouble64_LE(stream);
    record.Points.push_back({x, y, 0.0});
    record.XMin = record.XMax = x;
    record.YMin = record.YMax = y;
    record.ZMin = record.ZMax = 0.0;
}

void ShapeFileParser::ReadPointZ(MemoryStream& stream, ShapeFileRecord& record) {
    const double x = ReadDouble64_LE(stream);
    const double y = ReadDouble64_LE(stream);
    const double z = ReadDouble64_LE(stream);
    // A measure, when the record has one, is passed over with the rest of the record.
    record.Points.push_back({x, y, z});
    record.XMin = record.XMax = x;
    record.YMin = record.YMax = y;
    record.ZMin = record.ZMax = z;
}

void ShapeFileParser::ReadMultipoint(MemoryStream& stream, ShapeFileRecord& record) {
    ReadBox(stream, record);
    const std::int32_t numPoints = ReadInt32_LE(stream);
    if (numPoints < 0 ||
        16 * std::int64_t{numPoints} > static_cast<std::int64_t>(BytesLeft(stream)))
        throw EndOfStreamError();
    record.Points.reserve(static_cast<std::size_t>(numPoints));
    for (std::int32_t i = 0; i < numPoints; ++i) {
        const double x = ReadDouble64_LE(stream);
        const double y = ReadDouble64_LE(stream);
        record.Points.push_back({x, y, 0.0});
    }
    record.ZMin = record.ZMax = 0.0;
}

void ShapeFileParser::ReadPolygon(MemoryStream& stream, ShapeFileRecord& record) {
    PolyHeader poly = ReadPolyPoints(stream, record, 22, 8);
    BuildParts(poly.starts, poly.points, record);
}

void ShapeFileParser::ReadPolygonZ(MemoryStream& stream, ShapeFileRecord& record) {
    PolyHeader poly = ReadPolyPoints(stream, record, 30, 12);
    record.ZMin = ReadDouble64_LE(stream);
    record.ZMax = ReadDouble64_LE(stream);
    for (auto& point : poly.points) point.z = ReadDouble64_LE(stream);
    BuildParts(poly.starts, poly.points, record);
}

std::optional<ShapeFileRecord> ShapeFileParser::ReadShapeFileRecord(MemoryStream& stream) {
    ShapeFileRecord record;
    record.RecordNumber = ReadInt32_BE(stream);
    record.ContentLength = ReadInt32_BE(stream);
    const std::size_t content = stream.Position;
    // The record ends where its length says whenever that lies at or past its shape (a measure
    // or padding after the shape is passed over); a length that says less is read by the
    // shape's counts, and the next record follows the shape. The whole record is passed before
    // its content is judged, so an unusable one leaves the stream in step.
    auto passRest = [&] {
        const std::int64_t end =
            static_cast<std::int64_t>(content) + 2 * std::int64_t{record.ContentLength};
        const auto here = static_cast<std::int64_t>(stream.Position);
        if (end > here) Skip(stream, end - here);
    };
    bool known = true;
    try {
        record.ShapeType = ReadInt32_LE(stream);
        switch (static_cast<ShapeType>(record.ShapeType)) {
            case ShapeType::NullShape:
                break;
            case ShapeType::Point:
                ReadPoint(stream, record);
                break;
            case ShapeType::PointZ:
                ReadPointZ(stream, record);
                break;
            case ShapeType::Multipoint:
                ReadMultipoint(stream, record);
                break;
            case ShapeType::PolyLine:
            case ShapeType::Polygon:
                ReadPolygon(stream, record);
                break;
            case ShapeType::PolyLineZ:
            case ShapeType::PolygonZ:
                ReadPolygonZ(stream, record);
                break;
            default:
                // A type this reader does not take is passed over by its length, which must at
                // least hold the type.
                if (record.ContentLength < 2) throw EndOfStreamError();
                known = false;
                break;
        }
        if (known) CheckFinite(record);
    } catch (const UnusableRecord&) {
        passRest();
        throw;
    }
    passRest();
    if (!known) return std::nullopt;
    return record;
}

std::unique_ptr<ShapeFile> ShapeFileParser::ReadStreams(MemoryStream& shapes, MemoryStream& table,
                                                        std::string_view fileName) const {
    const std::string name = fileName.empty() ? std::string("the layer") : std::string(fileName);
    std::string tableName =
        fileName.empty() ? std::string("the layer's table") : std::string(fileName);
    if (tableName.size() >= 4 && tableName.compare(tableName.size() - 4, 4, ".shp") == 0)
        tableName.replace(tableName.size() - 4, 4, ".dbf");
    bool tableRead = false;
    std::unique_ptr<ShapeFile> file;
    bool headerRead = false;
    try {
        if (shapes.Length() == 0 || table.Length() == 0) return nullptr;
        platform::DbfTable dbf(table.Data);
        tableRead = true;
        file = std::make_unique<ShapeFile>();
        shapes.Position = 0;
        file->FileHeader = ReadShapeFileHeader(shapes);
        headerRead = true;
        const std::optional<int> holeColumn = dbf.FindColumn("HOLENO");
        // The header's length (in 16-bit words) against the file's: a cut or padded file says so.
        const std::int64_t declared = 2 * std::int64_t{file->FileHeader.FileLength};
        if (declared != static_cast<std::int64_t>(shapes.Length())) {
            platform::AppLog().Write(fmt::format("{}: its header says {} bytes, the file has {}",
                                                 name, declared, shapes.Length()));
        }
        std::int64_t recordNumber = 0;
        while (true) {
            std::optional<ShapeFileRecord> record;
            ++recordNumber;
            const std::size_t start = shapes.Position;
            try {
                record = ReadShapeFileRecord(shapes);
                const auto taken = static_cast<std::int64_t>(shapes.Position - start) - 8;
                if (record && taken > 2 * std::int64_t{record->ContentLength}) {
                    platform::AppLog().Write(fmt::format(
                        "{}: record {} says it is {} bytes long, its shape takes {}; read by its "
                        "counts",
                        name, recordNumber, 2 * std::int64_t{record->ContentLength}, taken));
                }
            } catch (const EndOfStreamError&) {
                // Only a record that begins exactly at the end is no record at all.
                if (start != shapes.Length()) {
                    platform::AppLog().Write(fmt::format(
                        "{}: record {} cannot be read to its end (the file is cut off, "
                        "or its counts do not fit what is left); the {} before it are kept",
                        name, recordNumber, recordNumber - 1));
                }
                break;
            } catch (const UnusableRecord& e) {
                platform::AppLog().Write(
                    fmt::format("{}: record {} is left out: {}", name, recordNumber, e.what()));
                if (holeColumn) dbf.NextRow();  // its row goes with it
                continue;
            }
            if (!holeColumn) {
                if (record)
                    file->Records.push_back(std::make_shared<ShapeFileRecord>(std::move(*record)));
                continue;
            }
            // One row per record in the shapefile, also for one the reader passed over.
            const bool rowCame = dbf.NextRow();
            if (!record) continue;
            if (rowCame) {
                const auto& column = dbf.Columns()[static_cast<std::size_t>(*holeColumn)];
                if (auto hole = HoleNumberOf(column, dbf.RawValue(*holeColumn))) {
                    record->HoleNumber = *hole;
                }
            }
            file->Records.push_back(std::make_shared<ShapeFileRecord>(std::move(*record)));
        }
        if (holeColumn && dbf.EndedEarly()) {
            platform::AppLog().Write(
                fmt::format("{}: the table ends after {} rows, before the {} its header counts",
                            tableName, dbf.RowsRead(), dbf.RowCount()));
        }
    } catch (const std::exception& e) {
        platform::AppLog().Write(e.what());
        // The failure's own text stays as it is (some are fixed); the file follows on its own line.
        if (!fileName.empty()) platform::AppLog().Write("in " + (tableRead ? name : tableName));
        // A failure in the header or the table's header gives none; one among the records keeps
        // those read before it.
        if (!headerRead) file.reset();
    }
    return file;
}

std::unique_ptr<ShapeFile> ShapeFileParser::Read(const std::string& fileName,
                                                 std::string_view encryptedKey,
                                                 std::string_view encryptedIV) const {
    // Only the extension changes: a folder may have ".shp" in its name.
    std::string tableName = fileName;
    if (tableName.size() >= 4 && tableName.compare(tableName.size() - 4, 4, ".shp") == 0)
        tableName.replace(tableName.size() - 4, 4, ".dbf");
    for (const std::string& path : {fileName, tableName}) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) continue;  // reading it says why
        if (size == 0) {
            platform::AppLog().Write(fmt::format("The layer file {} is empty", path));
            return nullptr;
        }
        if (size > kMaxLayerFileBytes) {
            platform::AppLog().Write(fmt::format(
                "The layer file {} is larger than 256 MiB; it is passed over unread", path));
            return nullptr;
        }
    }
    auto blank = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    };
    std::unique_ptr<MemoryStream> shapes;
    std::unique_ptr<MemoryStream> table;
    try {
        if (blank(encryptedKey) || blank(encryptedIV)) {
            auto open = [](const std::string& path) {
                platform::FileRead read = platform::ReadWholeFile(path);
                if (!read.Data) throw std::runtime_error(read.Error);
                auto stream = std::make_unique<MemoryStream>();
                stream->Data = std::move(*read.Data);
                return stream;
            };
            shapes = open(fileName);
            table = open(tableName);
        } else {
            // A packed course with an integrity record: each file is checked before it is read.
            const bool checked = _session != nullptr && _session->Integrity &&
                                 _session->Matches(encryptedKey, encryptedIV);
            int vouched = 0;
            if (checked) {
                for (const std::string& path : {fileName, tableName}) {
                    platform::FileRead read = platform::ReadWholeFile(path, kMaxLayerFileBytes);
                    if (!read.Data) continue;  // decoding it says why
                    if (const auto why = _session->Integrity->Mismatch(path, *read.Data,
                                                                       _session->MacKey().Get())) {
                        platform::AppLog().Write(*why + "; it is left out");
                        return nullptr;
                    }
                    ++vouched;
                }
            }
            bool shapesWhole = false, tableWhole = false;
            shapes =
                _decoder.DecodeStream(fileName, encryptedKey, encryptedIV, _session, &shapesWhole);
            table =
                _decoder.DecodeStream(tableName, encryptedKey, encryptedIV, _session, &tableWhole);
            // Bytes the record vouches for that do not decrypt were packed wrong or with another
            // key: what came before the failure is no part of the course to show.
            if (vouched == 2 && !(shapesWhole && tableWhole)) {
                platform::AppLog().Write(fmt::format(
                    "{} matches the course's integrity.json but does not decrypt to its end; it "
                    "is left out",
                    shapesWhole ? tableName : fileName));
                return nullptr;
            }
        }
    } catch (const std::exception& e) {
        platform::AppLog().Write(e.what());
        return nullptr;
    }
    return ReadStreams(*shapes, *table, fileName);
}

}  // namespace golfview
