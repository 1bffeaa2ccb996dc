/*
 * Converts between UTF-16 units and UTF-8 bytes one code point at a time, and carries the results
 * across JNI. Malformed input never fails a conversion; it turns into replacement characters. The
 * Append helpers do not check what they are given, so the two decoding loops must pass them only
 * valid code points or the replacement. ToUtf8 and ToJavaString put the JNI string calls around
 * those loops.
 */
#include "JavaText.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Beyond U+FFFF the 20 bits left after subtracting 0x10000 are split ten and ten: U+1F600 leaves
// 0xF600, giving D83D and DE00.
void AppendUtf16(std::vector<jchar>& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<jchar>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<jchar>(0xD800 | (c >> 10)));
        out.push_back(static_cast<jchar>(0xDC00 | (c & 0x3FF)));
    }
}

bool IsHigh(jchar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(jchar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Utf8FromUtf16(const jchar* units, std::size_t count) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const jchar unit = units[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as lone. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (IsHigh(unit) && i + 1 < count && IsLow(units[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                                (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else if (IsHigh(unit) || IsLow(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<jchar> Utf16FromUtf8(std::string_view text) {
    std::vector<jchar> out;
    // Enough for any input: four bytes give at most two units, and a replacement uses up at least
    // one byte.
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t lead = byte(i);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The sequence's length and the range of its second byte (the rest are 80..BF), which
        // rule out overlong forms, surrogates and code points beyond U+10FFFF.
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        // The lead byte is always consumed, which keeps the outer loop moving even when length is
        // 0. A byte that does not fit is left to be read again as a lead: E2 82 41 gives one
        // U+FFFD, then 'A'.
        std::size_t taken = 1;
        while (length != 0 && taken < length && i + taken < text.size()) {
            const std::uint8_t next = byte(i + taken);
            if (next < low || next > high) break;
            c = (c << 6) | (next & 0x3F);
            // Only the second byte has a narrowed range; later ones take the full 80..BF.
            low = 0x80;
            high = 0xBF;
            ++taken;
        }
        AppendUtf16(out, length != 0 && taken == length ? c : kReplacement);
        i += taken;
    }
    return out;
}

std::string ToUtf8(JNIEnv* env, jstring text) {
    const jsize length = text ? env->GetStringLength(text) : 0;
    if (length <= 0) return {};
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    std::string out = Utf8FromUtf16(units.data(), units.size());
    // Through a volatile pointer: a plain fill of memory about to be freed may be left out.
    for (volatile jchar* unit = units.data(); unit != units.data() + units.size(); ++unit)
        *unit = 0;
    return out;
}

jstring ToJavaString(JNIEnv* env, std::string_view text) {
    const std::vector<jchar> units = Utf16FromUtf8(text);
    // An empty vector's data() may be null, so NewString gets a real address along with the length
    // 0.
    static const jchar kNone = 0;
    return env->NewString(units.empty() ? &kNone : units.data(), static_cast<jsize>(units.size()));
}
