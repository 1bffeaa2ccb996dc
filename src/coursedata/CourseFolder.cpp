/*
 * Sorts a course folder's .shp files into plain and packed by their first four bytes, looking in
 * the folder and in its "front" subfolder.
 */
#include "coursedata/CourseFolder.h"

#include "platform/io/FileSystem.h"

#include <filesystem>
#include <fstream>

namespace golfview {

bool LooksEncrypted(const std::string& folder) {
    namespace fs = std::filesystem;
    bool plain = false, packed = false;
    for (const fs::path& dir : {fs::path(folder), fs::path(folder) / "front"}) {
        if (!platform::IsDirectory(dir.string())) continue;
        for (const std::string& name : platform::ListFiles(dir.string())) {
            if (fs::path(name).extension() != ".shp") continue;
            std::ifstream in(dir / name, std::ios::binary);
            unsigned char code[4] = {};
            in.read(reinterpret_cast<char*>(code), 4);
            // The bytes 00 00 27 0A are 9994 in big-endian order. A file shorter than four bytes
            // counts as packed.
            const bool isPlain = in.gcount() == 4 && code[0] == 0 && code[1] == 0 &&
                                 code[2] == 0x27 && code[3] == 0x0A;
            (isPlain ? plain : packed) = true;
        }
    }
    // One plain file is enough for false, and so is a folder without .shp files.
    return packed && !plain;
}

}  // namespace golfview
