#pragma once

#include "platform/base/Math.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace golfview::platform {

// Ear-clipping triangulation of a simple ring given in order (either orientation, closed or
// open). Returns indices into `ring`, three per triangle, each triangle wound clockwise in
// (x, y) with y pointing up (east, north), so that its front faces a camera looking straight
// down. Fewer than three points give nothing. Rings of more than 80 points are searched through
// a z-order index. A ring that cannot be clipped completely (one that crosses itself) gives the
// triangles found; the work is bounded, so it always returns. A ring with a point that is not
// finite gives nothing.
std::vector<std::uint32_t> Triangulate(std::span<const Vector2> ring);

inline bool AllFinite(std::span<const Vector2> ring) {
    for (const Vector2& p : ring)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

}  // namespace golfview::platform
