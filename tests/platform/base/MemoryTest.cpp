#include "platform/base/Memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

// Only the C library's own heap can be trimmed: not a sanitizer's.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define GOLFVIEW_OWN_HEAP 1
#include <malloc.h>
#include <unistd.h>
#endif

namespace golfview::platform {
namespace {

#if defined(GOLFVIEW_OWN_HEAP)
long ResidentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}
#endif

// A build's working memory, freed, must leave the process's resident set: a host would
// otherwise count it as the viewer's for as long as it runs.
TEST(MemoryTest, FreedMemoryGoesBackToTheSystem) {
#if !defined(GOLFVIEW_OWN_HEAP)
    GTEST_SKIP() << "only the C library's own heap can be trimmed";
#else
    // Blocks below the mapping threshold live in the heap; the small one allocated after them
    // keeps the heap's end from being cut back on its own when they are freed.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    constexpr std::size_t kBlock = 1 << 20;
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i) {
        blocks.push_back(std::malloc(kBlock));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, kBlock);
    }
    void* last = std::malloc(64);
    for (void* block : blocks) std::free(block);
    const long freed = ResidentBytes();
    ReleaseFreeMemory();
    EXPECT_LT(ResidentBytes(), freed - (32l << 20));
    std::free(last);
#endif
}

// A stage's own peak: memory touched and freed shows in the peak until it is started again from
// what is resident then.
TEST(MemoryTest, ThePeakHoldsWhatWasTouchedUntilItIsReset) {
    const auto before = ReadProcessMemory();
    if (!before || !ResetPeakMemory()) GTEST_SKIP() << "the system tells no resident memory";
    EXPECT_LE(before->Resident, before->Peak);
    constexpr std::size_t kBytes = 64 << 20;
    {
        // Mapped and unmapped directly: a sanitizer's allocator would keep freed heap resident.
        void* touched =
            mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(touched, MAP_FAILED);
        std::memset(touched, 1, kBytes);
        ASSERT_EQ(munmap(touched, kBytes), 0);
    }
    const auto after = ReadProcessMemory();
    ASSERT_TRUE(after);
    EXPECT_GE(after->Peak, after->Resident + kBytes / 2);
    ASSERT_TRUE(ResetPeakMemory());
    const auto reset = ReadProcessMemory();
    ASSERT_TRUE(reset);
    EXPECT_LT(reset->Peak, after->Peak - kBytes / 2);
}

}  // namespace
}  // namespace golfview::platform
