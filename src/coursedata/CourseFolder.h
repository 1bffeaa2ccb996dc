#pragma once

#include <string>

namespace golfview {

// Whether a course folder (flat, or its front nine) holds packed layer files and no plain ones:
// a plain shapefile opens with the file code 9994, a packed one with ciphertext.
bool LooksEncrypted(const std::string& folder);

}  // namespace golfview
