#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golfview::platform {

// Writes an RGBA8 picture as PNG; rows from the top, or from the bottom (as GL reads them back).
// Put in place as every output file is (FileInPlace): an existing file only with `replace`,
// never through a link; false with the reason when any write failed.
bool WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& rgba, bool bottomUp, bool replace,
                  std::string& error);

// Turns rows read from the bottom (GL's order) into rows from the top, in place.
void FlipRows(std::uint8_t* rgba, int width, int height);

}  // namespace golfview::platform
