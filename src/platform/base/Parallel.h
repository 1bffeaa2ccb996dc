#pragma once

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace golfview::platform {

// Runs work(begin, end) over [0, count) cut into contiguous ranges, one per thread, and waits for
// them all; a thread takes at least `least` items. For independent rows of a grid: each range
// must touch only its own outputs, and the work must not throw.
inline void ParallelFor(int count, const std::function<void(int begin, int end)>& work,
                        int least = 1) {
    if (count <= 0) return;
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Past eight threads the start-up costs more than the rows they would take.
    const int threads = std::clamp(std::min(hardware, count / std::max(1, least)), 1, 8);
    if (threads == 1) {
        work(0, count);
        return;
    }
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    const int step = (count + threads - 1) / threads;
    for (int begin = step; begin < count; begin += step)
        pool.emplace_back(
            [&work, begin, end = std::min(count, begin + step)] { work(begin, end); });
    work(0, std::min(count, step));
}

}  // namespace golfview::platform
