#pragma once

#include <cstdint>
#include <vector>

namespace golfview::platform {

using Bytes = std::vector<std::uint8_t>;

}  // namespace golfview::platform
