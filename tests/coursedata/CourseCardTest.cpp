/*
 * Checks that scorecard JSON becomes a card whose holes are looked up by number, and that text
 * which is not a valid card is refused with a telling message. ParseCourseCard gives back a value
 * that tests as false on failure and puts the reason in the error string, so the tests look at
 * both. One test reads a sound card field by field, the other runs a table of broken ones.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "coursedata/CourseCard.h"

#include <string>

namespace golfview {
namespace {

using ::testing::HasSubstr;

// Hole 2 mixes nulls with a length written as the integer 140, so the reader must take null as
// unset and a whole number as a length. The lateralWater key must not make the card fail.
constexpr const char* kCard = R"({"version": 1, "course": {"name": "Limburg", "id": "way/59038300"},
  "holes": [
    {"hole": 1, "par": 4, "handicap": 7, "name": "The Pond", "lengthMetres": 352.1,
     "lengthYards": 385.1, "tees": []},
    {"hole": 2, "par": null, "handicap": null, "name": null, "lengthMetres": 140,
     "lengthYards": null, "tees": [{"name": "white"}]}
  ],
  "lateralWater": [3]})";

TEST(CourseCardTest, ReadsEachHoleAndLeavesWhatTheCardOmitsUnset) {
    std::string error;
    const auto card = ParseCourseCard(kCard, error);
    ASSERT_TRUE(card) << error;
    EXPECT_EQ(card->Name, "Limburg");
    EXPECT_EQ(card->Id, "way/59038300");
    ASSERT_NE(card->Hole(1), nullptr);
    EXPECT_EQ(card->Hole(1)->Par, 4);
    EXPECT_EQ(card->Hole(1)->Handicap, 7);
    EXPECT_EQ(card->Hole(1)->Name, "The Pond");
    EXPECT_FLOAT_EQ(card->Hole(1)->LengthMetres.value_or(0), 352.1f);
    EXPECT_FLOAT_EQ(card->Hole(1)->LengthYards.value_or(0), 385.1f);
    ASSERT_NE(card->Hole(2), nullptr);
    EXPECT_FALSE(card->Hole(2)->Par);
    EXPECT_FALSE(card->Hole(2)->Name);
    EXPECT_FALSE(card->Hole(2)->LengthYards);
    EXPECT_FLOAT_EQ(card->Hole(2)->LengthMetres.value_or(0), 140.0f);
    EXPECT_EQ(card->Hole(3), nullptr);
}

TEST(CourseCardTest, RefusesWhatIsNoCardOfItsVersion) {
    // The reason is only a part of the expected message. For faults inside a hole it often holds
    // the zero-based list index, so holes[0] is the first entry whatever its hole number is.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"{", "parse error"},
        {"[]", "not a JSON object"},
        {R"({"holes": []})", "version"},
        {R"({"version": 2, "holes": []})", "version"},
        {R"({"version": 1})", "list of holes"},
        {R"({"version": 1, "holes": {}})", "list of holes"},
        {R"({"version": 1, "holes": [4]})", "holes[0] is not an object"},
        {R"({"version": 1, "holes": [{"par": 4}]})", "holes[0] has no hole number"},
        {R"({"version": 1, "holes": [{"hole": 1, "par": "4"}]})", "holes[0].par"},
        {R"({"version": 1, "holes": [{"hole": 1, "par": 4.5}]})", "holes[0].par"},
        {R"({"version": 1, "holes": [{"hole": 1, "lengthYards": -3}]})", "lengthYards"},
        {R"({"version": 1, "holes": [{"hole": 1, "lengthMetres": "x"}]})", "lengthMetres"},
        {R"({"version": 1, "holes": [{"hole": 1, "name": 5}]})", "holes[0].name"},
        {R"({"version": 1, "holes": [{"hole": 1}, {"hole": 1}]})", "hole 1 is listed twice"},
        {R"({"version": 1, "course": [], "holes": []})", "course is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseCourseCard(c.text, error));
        EXPECT_THAT(error, HasSubstr(c.reason));
    }
}

}  // namespace
}  // namespace golfview
