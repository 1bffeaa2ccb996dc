/*
 * Encodes shapes held in memory as the .shp, .shx, .dbf and .prj files of a layer. WriteShapefile
 * passes over the shapes once: Content encodes each record and widens the layer's box, while a
 * running offset feeds the index and ends up as the length of the main file. The headers carry
 * that length and box, so they are built after the loop, and nothing reaches the disk before each
 * shape has been checked and encoded. ShapefileLayers groups shapes by layer name and hands each
 * group to WriteShapefile.
 */
#include "coursedata/ShapefileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace golfview {
namespace {

class Buffer {
public:
    // Shapefiles mix byte orders: file code, lengths and record headers are big-endian, the rest
    // little-endian. Shifting makes the result independent of the host: 9994 (0x270A) becomes 00
    // 00 27 0A here and 0A 27 00 00 in Int.
    void BigInt(std::int32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<char>((v >> s) & 0xFF));
    }
    void Int(std::int32_t v) {
        for (int s = 0; s <= 24; s += 8) bytes.push_back(static_cast<char>((v >> s) & 0xFF));
    }
    // The bit pattern goes through an integer because a double cannot be shifted; the low byte
    // comes out first.
    void Double(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int s = 0; s < 64; s += 8) bytes.push_back(static_cast<char>((bits >> s) & 0xFF));
    }
    std::string bytes;
};

// Starts inside out, minimum above maximum, so the first Add sets both ends and Empty holds until
// then. The initialisers copy xMin and xMax, which must therefore stay declared first.
struct Box {
    double xMin = std::numeric_limits<double>::infinity(), yMin = xMin, zMin = xMin;
    double xMax = -std::numeric_limits<double>::infinity(), yMax = xMax, zMax = xMax;
    void Add(const ShapePoint& p) {
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        zMin = std::min(zMin, p.z);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
        zMax = std::max(zMax, p.z);
    }
    bool Empty() const { return xMin > xMax; }
};

bool HasZ(ShapeType type) {
    return type == ShapeType::PointZ || type == ShapeType::PolyLineZ || type == ShapeType::PolygonZ;
}

bool IsPoly(ShapeType type) {
    return type == ShapeType::Polygon || type == ShapeType::PolyLine ||
           type == ShapeType::PolygonZ || type == ShapeType::PolyLineZ;
}

bool IsPolygon(ShapeType type) { return type == ShapeType::Polygon || type == ShapeType::PolygonZ; }

// The content of one record, after the shape type, with the points it covers.
std::string Content(const ShapeToWrite& shape, Box& box) {
    Buffer b;
    // The type is part of the content, so it counts towards the record length.
    b.Int(static_cast<std::int32_t>(shape.Type));
    if (shape.Type == ShapeType::Point || shape.Type == ShapeType::PointZ) {
        const ShapePoint& p = shape.Points.at(0);
        box.Add(p);
        b.Double(p.x);
        b.Double(p.y);
        if (shape.Type == ShapeType::PointZ) {
            b.Double(p.z);
            b.Double(0.0);  // M
        }
        return b.bytes;
    }
    if (shape.Type == ShapeType::Multipoint) {
        // Two boxes grow together: `own` goes into this record, `box` gathers the whole layer for
        // the file headers.
        Box own;
        for (const auto& p : shape.Points) own.Add(p), box.Add(p);
        b.Double(own.xMin), b.Double(own.yMin), b.Double(own.xMax), b.Double(own.yMax);
        b.Int(static_cast<std::int32_t>(shape.Points.size()));
        for (const auto& p : shape.Points) b.Double(p.x), b.Double(p.y);
        return b.bytes;
    }
    // A copy, since closing the rings adds points and the caller's shape stays as it is.
    std::vector<std::vector<ShapePoint>> parts = shape.Parts;
    if (IsPolygon(shape.Type)) {
        for (auto& ring : parts) {
            // A ring of four distinct corners becomes five points; one that already ends where it
            // starts is left alone. This must come before counting, as the counts and part starts
            // include the closing point.
            if (!ring.empty() && !(ring.front() == ring.back())) ring.push_back(ring.front());
        }
    }
    Box own;
    std::int32_t count = 0;
    for (const auto& part : parts) {
        for (const auto& p : part) own.Add(p), box.Add(p), ++count;
    }
    b.Double(own.xMin), b.Double(own.yMin), b.Double(own.xMax), b.Double(own.yMax);
    b.Int(static_cast<std::int32_t>(parts.size()));
    b.Int(count);
    // Each part is located by the index of its first point in the joint list: rings of 5 and 4
    // points start at 0 and 5.
    std::int32_t start = 0;
    for (const auto& part : parts) {
        b.Int(start);
        start += static_cast<std::int32_t>(part.size());
    }
    for (const auto& part : parts) {
        for (const auto& p : part) b.Double(p.x), b.Double(p.y);
    }
    // Heights do not sit beside their x and y: their range and then all the values follow the
    // whole x/y list, in the same point order.
    if (HasZ(shape.Type)) {
        b.Double(own.zMin);
        b.Double(own.zMax);
        for (const auto& part : parts) {
            for (const auto& p : part) b.Double(p.z);
        }
    }
    return b.bytes;
}

// Gives the 100 bytes that open both .shp and .shx; `fileWords` is the length of the whole file,
// header included, in 16-bit words.
std::string Header(ShapeType type, std::int32_t fileWords, const Box& box) {
    Buffer b;
    b.BigInt(9994);
    for (int i = 0; i < 5; ++i) b.BigInt(0);
    b.BigInt(fileWords);
    b.Int(1000);
    b.Int(static_cast<std::int32_t>(type));
    // A layer without points would otherwise store the infinities the box starts with.
    const bool empty = box.Empty();
    b.Double(empty ? 0 : box.xMin), b.Double(empty ? 0 : box.yMin);
    b.Double(empty ? 0 : box.xMax), b.Double(empty ? 0 : box.yMax);
    b.Double(empty || !HasZ(type) ? 0 : box.zMin), b.Double(empty || !HasZ(type) ? 0 : box.zMax);
    b.Double(0), b.Double(0);
    return b.bytes;
}

// Replaces an existing file. The single check also catches a failed open, because the stream stays
// in its failed state through the write.
void Save(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();  // the last bytes leave the buffer here, and may fail to
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string Table(const std::vector<ShapeToWrite>& shapes) {
    std::string b(32, '\0');
    b[0] = 0x03;
    b[1] = 126, b[2] = 1, b[3] = 1;  // last update 2026-01-01
    const auto count = static_cast<std::uint32_t>(shapes.size());
    std::memcpy(&b[4], &count, 4);
    // 65 bytes: the table header, one field descriptor and the 0x0D that ends the descriptors.
    const std::uint16_t headerLength = 32 + 32 + 1;
    // A deletion flag and ten characters of number. The 10 must match the field width below and
    // the padding in the loop.
    const std::uint16_t recordLength = 1 + 10;
    std::memcpy(&b[8], &headerLength, 2);
    std::memcpy(&b[10], &recordLength, 2);
    std::string field(32, '\0');
    std::memcpy(field.data(), "HOLENO", 6);
    field[11] = 'N';
    field[16] = 10;
    b += field;
    b += '\x0D';
    for (const auto& shape : shapes) {
        std::string value = std::to_string(shape.HoleNumber);
        b += ' ';
        // Right-aligned to keep rows at a fixed length: hole 7 is nine spaces and a 7.
        b += std::string(10 - value.size(), ' ') + value;
    }
    b += '\x1A';
    return b;
}

}  // namespace

void WriteShapefile(const std::string& base, ShapeType fileType,
                    const std::vector<ShapeToWrite>& shapes) {
    Box box;
    std::string records;
    std::string index;
    // Counted in 16-bit words; the first record follows the 100-byte header.
    std::int32_t offsetWords = 50;
    std::int32_t number = 1;
    Buffer indexEntries;
    for (const auto& shape : shapes) {
        // The header names one type for the whole file.
        if (shape.Type != fileType)
            throw std::invalid_argument("a shape of another type than its file");
        if (!IsPoly(shape.Type) && shape.Points.empty())
            throw std::invalid_argument("a point shape without a point");
        const std::string content = Content(shape, box);
        // Content is made of 4- and 8-byte values, so halving is exact.
        const auto words = static_cast<std::int32_t>(content.size() / 2);
        Buffer head;
        head.BigInt(number++);
        head.BigInt(words);
        records += head.bytes + content;
        indexEntries.BigInt(offsetWords);
        indexEntries.BigInt(words);
        // Four words of record header plus the content. A Point has 20 bytes, or 10 words, so
        // records start at 50, 64 and 78; after two of them, 78 is also the file length.
        offsetWords += 4 + words;
    }
    Save(base + ".shp", Header(fileType, offsetWords, box) + records);
    // Each index entry is two 4-byte numbers, hence 4 words per shape.
    Save(base + ".shx", Header(fileType, 50 + 4 * static_cast<std::int32_t>(shapes.size()), box) +
                            indexEntries.bytes);
    Save(base + ".dbf", Table(shapes));
    // The coordinates are WGS 84 degrees; GIS tools read that from the .prj (ESRI's WKT form).
    Save(base + ".prj",
         "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
         "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
}

// The latest type given for a layer wins; mixed types are only noticed in Write, where
// WriteShapefile throws.
void ShapefileLayers::Add(const std::string& layer, ShapeType type, ShapeToWrite shape) {
    auto& entry = _layers[layer];
    entry.first = type;
    entry.second.push_back(std::move(shape));
}

// Goes in name order and stops at the first exception, leaving the layers already written on disk.
// The folder must exist.
void ShapefileLayers::Write(const std::string& folder) const {
    for (const auto& [name, entry] : _layers)
        WriteShapefile((std::filesystem::path(folder) / name).string(), entry.first, entry.second);
}

}  // namespace golfview
