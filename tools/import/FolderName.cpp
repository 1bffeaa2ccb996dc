/*
 * Turns free text into a folder name in one pass over its bytes. Letters and digits are appended
 * at once, while anything else just marks a gap that becomes a hyphen when the next letter
 * arrives. "Öl & Gas" thus becomes "ol-gas".
 */
#include "FolderName.h"

#include <array>
#include <cstring>
#include <utility>

namespace golfview::tools::import {
namespace {

constexpr std::size_t kMaxLength = 60;

// The two-byte UTF-8 Latin letters by their base letters.
constexpr std::array<std::pair<const char*, const char*>, 30> kLatin = {{
    {"à", "a"},  {"á", "a"}, {"â", "a"}, {"ã", "a"}, {"ä", "a"}, {"å", "a"},
    {"æ", "ae"}, {"ç", "c"}, {"è", "e"}, {"é", "e"}, {"ê", "e"}, {"ë", "e"},
    {"ì", "i"},  {"í", "i"}, {"î", "i"}, {"ï", "i"}, {"ñ", "n"}, {"ò", "o"},
    {"ó", "o"},  {"ô", "o"}, {"õ", "o"}, {"ö", "o"}, {"ø", "o"}, {"ù", "u"},
    {"ú", "u"},  {"û", "u"}, {"ü", "u"}, {"ý", "y"}, {"ÿ", "y"}, {"ß", "ss"},
}};

}  // namespace

std::string FolderName(const std::string& text) {
    std::string out;
    bool gap = false;
    // Writing the hyphen this late merges a run of separators into one and keeps the name from
    // starting with one.
    auto add = [&](const char* letters) {
        if (gap && !out.empty()) out += '-';
        gap = false;
        out += letters;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            const char letter[2] = {static_cast<char>(c), 0};
            add(letter);
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            const char letter[2] = {static_cast<char>(c - 'A' + 'a'), 0};
            add(letter);
            ++i;
            continue;
        }
        if (c >= 0x80 && i + 1 < text.size()) {
            // Upper-case forms are one below their lower-case ones in the second byte.
            char pair[3] = {text[i], text[i + 1], 0};
            // Adds 0x20 to the second byte to reach the lower-case form: Ö is c3 96 and ö is c3
            // b6. 9f is left out because it is ß, already lower-case and in the table as it
            // stands.
            if (c == 0xc3 && static_cast<unsigned char>(pair[1]) >= 0x80 &&
                static_cast<unsigned char>(pair[1]) < 0xa0 &&
                static_cast<unsigned char>(pair[1]) != 0x9f) {
                pair[1] = static_cast<char>(static_cast<unsigned char>(pair[1]) + 0x20);
            }
            const char* base = nullptr;
            for (const auto& [letter, plain] : kLatin) {
                if (std::strcmp(letter, pair) == 0) base = plain;
            }
            if (base) {
                add(base);
                i += 2;
                continue;
            }
        }
        // The character counts as one gap however many bytes it has, since its continuation bytes
        // are skipped below.
        gap = true;
        ++i;
        // The rest of a character that has no plain form.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
    }
    // The text is pure ASCII by now, so the cut cannot split a character. It can leave a hyphen at
    // the end, which is why the trimming comes after it.
    if (out.size() > kMaxLength) out.resize(kMaxLength);
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

}  // namespace golfview::tools::import
