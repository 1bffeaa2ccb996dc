// Where the line to the green crosses a hazard's outline.
#include "position/Carries.h"

#include <gtest/gtest.h>

namespace golfview::position {
namespace {

using platform::Vector3;

// A square ring from lo to hi on both axes.
std::vector<Vector3> Square(float lo, float hi) {
    // The corners run round the square in order at height 0, and the first is not repeated at the
    // end.
    return {{lo, 0, lo}, {hi, 0, lo}, {hi, 0, hi}, {lo, 0, hi}};
}

TEST(CarriesTest, CrossedSpanTable) {
    const std::vector<std::vector<Vector3>> square{Square(10, 20)};
    // The same with an island from 14 to 16 in its middle.
    const std::vector<std::vector<Vector3>> holed{Square(10, 20), Square(14, 16)};
    // The expected span holds the entry and exit as fractions of the way from a to b, and nullopt
    // means that no crossing is reported.
    struct Case {
        const char* name;
        const std::vector<std::vector<Vector3>>* rings;
        Vector3 a, b;
        std::optional<std::pair<float, float>> span;
    };
    // Straight through, z runs from 0 to 40 and meets the square at 10 and 20, giving 10/40 = 0.25
    // and 20/40 = 0.5. The island's edges at 14 and 16 don't shorten that span. When the line ends
    // on the island at 15, the exit is the island's near edge, 14/15. A line that starts or ends
    // within the hazard itself has no span.
    const Case cases[] = {
        {"straight through", &square, {15, 0, 0}, {15, 0, 40}, {{0.25f, 0.5f}}},
        {"through the island too", &holed, {15, 0, 0}, {15, 0, 40}, {{0.25f, 0.5f}}},
        {"diagonally", &square, {0, 0, 0}, {30, 0, 30}, {{1.0f / 3.0f, 2.0f / 3.0f}}},
        {"beside it", &square, {25, 0, 0}, {25, 0, 40}, std::nullopt},
        {"stopping short", &square, {15, 0, 0}, {15, 0, 8}, std::nullopt},
        {"from inside it", &square, {15, 0, 12}, {15, 0, 40}, std::nullopt},
        {"to a green inside it", &square, {15, 0, 0}, {15, 0, 12}, std::nullopt},
        {"to a green on the island",
         &holed,
         {15, 0, 0},
         {15, 0, 15},
         {{10.0f / 15.0f, 14.0f / 15.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto span = CrossedSpan(*c.rings, c.a, c.b);
        ASSERT_EQ(span.has_value(), c.span.has_value());
        // The assertion above has shown that both are empty here, so there are no ends to compare.
        if (!span) continue;
        EXPECT_NEAR(span->first, c.span->first, 1e-5f);
        EXPECT_NEAR(span->second, c.span->second, 1e-5f);
    }
}

}  // namespace
}  // namespace golfview::position
