#pragma once

#include "golfview/golfview.h"

namespace golfview {

class Viewer;

// The C++ viewer behind a C API handle, for in-process test hosts; null for a null handle.
Viewer* ViewerOf(gv_viewer* viewer);

}  // namespace golfview
