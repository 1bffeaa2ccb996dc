/*
 * Pins down how a preferences record is read from JSON text, how it is written back, and which
 * texts are refused. Parsing yields a pointer that is null for the JSON text null, holds a record
 * for an object, and is replaced by a JsonError when the text is malformed, too large or has a
 * value of the wrong type. The writing tests compare exact text, and the round trip then feeds
 * written text to the parser, so the two directions are held to one format.
 */
#include "viewstate/ViewPreferences.h"

#include "platform/io/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace golfview {
namespace {

// The coordinates carry 13 decimals, more than a float can hold, so they pass only if they stay
// doubles from the text to the record. Unit 2 must arrive as Meter.
TEST(ViewPreferencesTest, ReadsEveryKeyOfAFullRecord) {
    auto prefs = ParseViewPreferences(R"({
        "FilesPath": "/data/course", "EncryptedKey": "a2V5", "EncryptedIV": "aXY=",
        "HoleNumber": 7, "AutoZoomEnabled": true, "LayupPlanningEnabled": true,
        "GPSEnabled": true, "DistanceUnit": 2, "PinLatitude": 51.5012345678901,
        "PinLongitude": -0.1234567890123})");
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->FilesPath, "/data/course");
    EXPECT_EQ(prefs->EncryptedKey, "a2V5");
    EXPECT_EQ(prefs->EncryptedIV, "aXY=");
    EXPECT_EQ(prefs->HoleNumber, 7);
    EXPECT_TRUE(prefs->AutoZoomEnabled);
    EXPECT_TRUE(prefs->LayupPlanningEnabled);
    EXPECT_TRUE(prefs->GPSEnabled);
    EXPECT_EQ(prefs->DistanceUnit, DistanceUnitType::Meter);
    EXPECT_DOUBLE_EQ(prefs->PinLatitude, 51.5012345678901);
    EXPECT_DOUBLE_EQ(prefs->PinLongitude, -0.1234567890123);
}

// Comparing with a default record that differs in HoleNumber alone shows both that missing keys
// change nothing and that the unknown ones, nested values included, leave no trace.
TEST(ViewPreferencesTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    auto prefs =
        ParseViewPreferences(R"({"HoleNumber": 3, "Colour": "green", "Nested": {"a": [1]}})");
    ASSERT_TRUE(prefs);
    ViewPreferences expected;
    expected.HoleNumber = 3;
    EXPECT_EQ(*prefs, expected);
    EXPECT_FALSE(prefs->FilesPath.has_value());
    EXPECT_EQ(static_cast<int>(prefs->DistanceUnit), 0);
}

// A null record is an answer and not an error, with or without white space around it. Inside a
// record, a null text becomes unset while an empty text stays set and empty, so the two must not
// be merged.
TEST(ViewPreferencesTest, NullGivesNoRecordAndNullTextsAreUnset) {
    EXPECT_EQ(ParseViewPreferences("null"), nullptr);
    EXPECT_EQ(ParseViewPreferences("  null \n"), nullptr);
    auto prefs = ParseViewPreferences(R"({"FilesPath": null, "EncryptedKey": ""})");
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(prefs->FilesPath.has_value());
    EXPECT_EQ(prefs->EncryptedKey, "");
}

// With both spellings present the exact key gives 5. When neither spelling is exact, the later one
// counts, so 2 followed by 9 gives 9.
TEST(ViewPreferencesTest, KeysMatchExactlyFirstThenRegardlessOfCase) {
    auto prefs = ParseViewPreferences(R"({"holenumber": 4, "HoleNumber": 5, "gpsENABLED": true})");
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->HoleNumber, 5);
    EXPECT_TRUE(prefs->GPSEnabled);
    EXPECT_EQ(ParseViewPreferences(R"({"HOLENUMBER": 2, "holeNumber": 9})")->HoleNumber, 9);
    // A later duplicate wins, as it does for the reader.
    EXPECT_EQ(ParseViewPreferences(R"({"HoleNumber": 2, "HoleNumber": 6})")->HoleNumber, 6);
}

// A whole number written as 3.0 is accepted for an integer, and -2147483648 is the lowest value
// that fits. A unit outside the named ones, such as 7, is kept as it is rather than refused.
TEST(ViewPreferencesTest, NumbersConvertWhereTheyFit) {
    EXPECT_EQ(ParseViewPreferences(R"({"HoleNumber": 3.0})")->HoleNumber, 3);
    EXPECT_EQ(ParseViewPreferences(R"({"HoleNumber": -2147483648})")->HoleNumber, INT32_MIN);
    EXPECT_DOUBLE_EQ(ParseViewPreferences(R"({"PinLatitude": 12})")->PinLatitude, 12.0);
    EXPECT_EQ(static_cast<int>(ParseViewPreferences(R"({"DistanceUnit": 7})")->DistanceUnit), 7);
}

// The cases go from malformed text, through roots that are no object, to members of the wrong
// type. 2147483648 is one more than a 32-bit integer holds. Null is refused for numbers although
// it is accepted for texts.
TEST(ViewPreferencesTest, InvalidTextAndWrongTypesAreErrors) {
    const char* cases[] = {
        "",
        "{",
        "{HoleNumber: 1}",
        R"({"HoleNumber": 1} trailing)",
        "[1, 2]",
        "42",
        R"("text")",
        R"({"HoleNumber": "1"})",
        R"({"HoleNumber": 1.5})",
        R"({"HoleNumber": 2147483648})",
        R"({"HoleNumber": null})",
        R"({"GPSEnabled": 1})",
        R"({"AutoZoomEnabled": "true"})",
        R"({"FilesPath": 12})",
        R"({"EncryptedIV": ["a"]})",
        R"({"DistanceUnit": "Meter"})",
        R"({"PinLongitude": "1.0"})",
        R"({"PinLatitude": null})",
    };
    for (const char* text : cases) {
        // The text is streamed into the assertion because a failure inside the loop would
        // otherwise not tell which case it was.
        EXPECT_THROW(ParseViewPreferences(text), platform::JsonError) << text;
    }
}

// A record of tens of thousands of members took seconds (ordered inserts are quadratic): too
// many members, or more than 64 KiB, are refused before the work grows.
TEST(ViewPreferencesTest, HugeRecordsAreRefused) {
    std::string many = "{";
    // Builds {"k0":1,"k1":1,...} with a comma before every member but the first. This text is past
    // both limits at once, so the two below test each limit alone.
    for (int i = 0; i < 80000; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    many += "}";
    EXPECT_THROW(ParseViewPreferences(many), platform::JsonError);
    std::string members = "{";
    // 300 members take 2291 bytes, far below 64 KiB, so only the limit on their number can refuse
    // this record. The size assertion guards that premise.
    for (int i = 0; i < 300; ++i) members += (i ? ",\"" : "\"") + std::to_string(i) + "\":1";
    members += "}";
    ASSERT_LT(members.size(), 64u * 1024u);
    EXPECT_THROW(ParseViewPreferences(members), platform::JsonError);
    // One member with 71680 characters: here only the size can be the reason for refusal.
    const std::string longText = R"({"FilesPath": ")" + std::string(70 * 1024, 'a') + R"("})";
    EXPECT_THROW(ParseViewPreferences(longText), platform::JsonError);
    // A record with a long path and every key still reads.
    const std::string ok = R"({"FilesPath": ")" + std::string(4000, 'a') + R"(", "HoleNumber": 3})";
    EXPECT_EQ(ParseViewPreferences(ok)->HoleNumber, 3);
}

// The exact text fixes the key order, null for texts that are unset, the unit as a number, and
// doubles in short form: 0.1 must not come out with a tail of digits.
TEST(ViewPreferencesTest, WritesAllTenKeysInPropertyOrder) {
    ViewPreferences prefs;
    prefs.EncryptedKey = "k";
    prefs.HoleNumber = 9;
    prefs.GPSEnabled = true;
    prefs.DistanceUnit = DistanceUnitType::Yard;
    prefs.PinLatitude = 0.1;
    prefs.PinLongitude = -33.25;
    EXPECT_EQ(WriteViewPreferences(prefs),
              R"({"FilesPath":null,"EncryptedKey":"k","EncryptedIV":null,"HoleNumber":9,)"
              R"("AutoZoomEnabled":false,"LayupPlanningEnabled":false,"GPSEnabled":true,)"
              R"("DistanceUnit":1,"PinLatitude":0.1,"PinLongitude":-33.25})");
}

TEST(ViewPreferencesTest, WrittenRecordsReadBackUnchanged) {
    ViewPreferences prefs;
    // Backslashes and quotes must be escaped on writing and restored on reading, and the two bytes
    // of the UTF-8 letter must pass unchanged.
    prefs.FilesPath = "C:\\courses\\\"quoted\" \xC3\xA9";
    // Set but empty: if it were written as null it would come back unset and the records would
    // differ.
    prefs.EncryptedIV = "";
    prefs.HoleNumber = -1;
    prefs.AutoZoomEnabled = true;
    prefs.LayupPlanningEnabled = true;
    prefs.DistanceUnit = DistanceUnitType::Meter;
    prefs.PinLatitude = 51.50123456789012;
    prefs.PinLongitude = 1e-300;
    auto back = ParseViewPreferences(WriteViewPreferences(prefs));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, prefs);
    // The integrity record's MAC is written only when it is set, after the ten.
    prefs.IntegrityMAC = "7ae1";
    const std::string written = WriteViewPreferences(prefs);
    EXPECT_THAT(written, ::testing::EndsWith(R"(,"IntegrityMAC":"7ae1"})"));
    back = ParseViewPreferences(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, prefs);
}

}  // namespace
}  // namespace golfview
