/*
 * Distance units with fixed numbers; zero is neither of them.
 */
#pragma once

#include <cstdint>

namespace golfview {

enum class DistanceUnitType : std::int32_t { Yard = 1, Meter = 2 };

}  // namespace golfview
