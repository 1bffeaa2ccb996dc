#include "platform/base/Memory.h"

// Any C library header defines the C library's own macros; without one, __GLIBC__ is not yet
// defined here and the trim would silently be left out.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace golfview::platform {

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace golfview::platform
