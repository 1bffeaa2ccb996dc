#pragma once

// Byte-level builders for shapefile and dBase content that no ordinary writer produces (lying
// counts, unknown shape types, cut-off records). Well-formed fixtures come from pyshp instead.

#include "coursedata/DecodeHelper.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace golfview::testing {

class ShapeBytes {
public:
    explicit ShapeBytes(std::int32_t shapeType = 5, double xMin = 10, double yMin = 50,
                        double xMax = 10.5, double yMax = 50.5) {
        BigInt(9994);
        for (int i = 0; i < 5; ++i) BigInt(0);
        BigInt(0);
        Int(1000);
        Int(shapeType);
        Double(xMin);
        Double(yMin);
        Double(xMax);
        Double(yMax);
        for (int i = 0; i < 4; ++i) Double(0);
    }
    ShapeBytes& BigInt(std::int32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> s));
        return *this;
    }
    ShapeBytes& Int(std::int32_t v) {
        for (int s = 0; s <= 24; s += 8) bytes.push_back(static_cast<std::uint8_t>(v >> s));
        return *this;
    }
    ShapeBytes& Double(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int s = 0; s < 64; s += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> s));
        return *this;
    }
    ShapeBytes& RecordHeader(std::int32_t number, std::int32_t contentWords) {
        return BigInt(number).BigInt(contentWords);
    }
    // A polygon record with the given part starts and points; `extraWords` of padding follow.
    ShapeBytes& Polygon(std::int32_t number, const std::vector<std::int32_t>& starts,
                        const std::vector<std::pair<double, double>>& points, int extraWords = 0) {
        const auto words =
            static_cast<std::int32_t>(22 + 2 * starts.size() + 8 * points.size()) + extraWords;
        RecordHeader(number, words).Int(5);
        Double(0).Double(0).Double(1).Double(1);
        Int(static_cast<std::int32_t>(starts.size())).Int(static_cast<std::int32_t>(points.size()));
        for (auto s : starts) Int(s);
        for (auto [x, y] : points) Double(x).Double(y);
        for (int i = 0; i < extraWords; ++i) bytes.push_back(0), bytes.push_back(0);
        return *this;
    }
    ShapeBytes& Point(std::int32_t number, double x, double y) {
        return RecordHeader(number, 10).Int(1).Double(x).Double(y);
    }
    // The bytes with the header's FileLength (16-bit words, big-endian) saying their length.
    MemoryStream Stream() const {
        MemoryStream stream{bytes, 0};
        if (stream.Data.size() >= 28) {
            const auto words = static_cast<std::uint32_t>(stream.Data.size() / 2);
            for (int i = 0; i < 4; ++i)
                stream.Data[24 + i] = static_cast<std::uint8_t>(words >> (24 - 8 * i));
        }
        return stream;
    }

    std::vector<std::uint8_t> bytes;
};

// A dBase III table with one numeric column HOLENO (width 10, no decimals) and these values
// (written right-aligned; an empty text gives blanks).
inline MemoryStream HoleTable(const std::vector<std::string>& values,
                              const char* column = "HOLENO") {
    std::vector<std::uint8_t> b(32, 0);
    b[0] = 0x03;
    const auto count = static_cast<std::uint32_t>(values.size());
    std::memcpy(&b[4], &count, 4);
    const std::uint16_t headerLength = 32 + 32 + 1;
    const std::uint16_t recordLength = 1 + 10;
    std::memcpy(&b[8], &headerLength, 2);
    std::memcpy(&b[10], &recordLength, 2);
    std::vector<std::uint8_t> field(32, 0);
    std::memcpy(field.data(), column, std::strlen(column));
    field[11] = 'N';
    field[16] = 10;
    b.insert(b.end(), field.begin(), field.end());
    b.push_back(0x0D);
    for (const auto& v : values) {
        b.push_back(' ');
        std::string text(10 - std::min<std::size_t>(10, v.size()), ' ');
        text += v.substr(0, 10);
        b.insert(b.end(), text.begin(), text.end());
    }
    b.push_back(0x1A);
    return MemoryStream{b, 0};
}

}  // namespace golfview::testing
