#pragma once

#include "import/Entry.h"

namespace golfview::tools {

// The importer module, loaded on first use from beside this program (the build tree) or from
// its installed folder relative to it; never from a search path. Throws std::runtime_error
// naming the module when it cannot be loaded.
const ImporterEntry& Importer();

}  // namespace golfview::tools
