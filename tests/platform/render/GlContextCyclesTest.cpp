// Renderers made and dropped one after another, as a host makes and drops off-screen viewers:
// each keeps nothing of the process once it is gone.
#include "platform/render/GlRenderer.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace golfview::platform {
namespace {

// The process's resident memory in bytes, once the allocator has handed back what is free: the
// renderer's threads leave freed memory in arenas of their own, whose share of the resident set
// shifts with the process's layout (the libraries it loads) though nothing is kept.
long long ResidentBytes() {
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

bool MakeAndDrop(int width, int height) {
    std::string error;
    std::unique_ptr<GlRenderer> gl = GlRenderer::CreateHeadless(width, height, error);
    return gl != nullptr;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressChecks = true;
#else
constexpr bool kAddressChecks = false;
#endif
#if defined(GOLFVIEW_TESTS_EMULATED)
constexpr bool kEmulated = true;
#else
constexpr bool kEmulated = false;
#endif

TEST(GlContextCyclesTest, MakingAndDroppingRenderersKeepsMemoryFlat) {
    if (kAddressChecks) {
        GTEST_SKIP() << "the address checker keeps freed memory aside; resident memory tells "
                        "nothing";
    }
    if (kEmulated) {
        GTEST_SKIP() << "an emulator's code cache grows with the load of the machine; resident "
                        "memory tells nothing";
    }
    // The first renderers load the driver and fill its caches: that is paid once.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(MakeAndDrop(64, 64));
    const long long before = ResidentBytes();
    constexpr int kCycles = 300;
    for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(MakeAndDrop(64, 64));
    const long long grown = ResidentBytes() - before;
    // Kept memory of 15 KB a cycle would be 4.5 MB; allocator noise stays far below 1.5 MB.
    EXPECT_LT(grown, 1536 * 1024) << grown / kCycles << " bytes a cycle";
}

}  // namespace
}  // namespace golfview::platform
