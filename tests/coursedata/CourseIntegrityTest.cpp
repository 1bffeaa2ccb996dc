// A packed course's integrity record as the loader relies on it: each way of tampering with the
// record or the files it lists, loaded with the record's MAC that the host was given and without.
#include "coursedata/CourseIntegrity.h"
#include "coursedata/CourseShapeDataLoader.h"

#include "demo/CourseGenerator.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"
#include "support/PackedCourse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace golfview {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::WriteBytes;

// Gives repeatable bytes without a random source: byte i is step * i + 11, cut to eight bits. Step
// 7 starts 11, 18, 25 and step 3 starts 11, 14, 17, so two steps give different keys of the same
// length.
platform::Bytes Pattern(std::size_t size, int step) {
    platform::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(step * i + 11);
    return bytes;
}

// The ordered JSON type keeps the keys in file order, so a record that is read, edited and written
// back differs only where the test changed it, apart from layout.
nlohmann::ordered_json ReadRecord(const fs::path& folder) {
    std::ifstream in(folder / CourseIntegrity::kFileName);
    return nlohmann::ordered_json::parse(in);
}

// The stream is a temporary, so the file is flushed and closed when the statement ends. A load
// that follows at once sees the whole record.
void WriteRecordJson(const fs::path& folder, const nlohmann::ordered_json& record) {
    std::ofstream(folder / CourseIntegrity::kFileName, std::ios::trunc) << record.dump(1);
}

// Changes one bit of the middle byte and keeps the file's length, so only a check of the content
// can notice it. The file must not be empty, since the index would then lie outside the data.
void FlipBit(const fs::path& file) {
    platform::Bytes data = ReadBytes(file);
    data[data.size() / 2] ^= 0x10;
    WriteBytes(file, data);
}

// Packs one course for the whole suite, because key generation and packing are slow to repeat, and
// gives each test its own engine and loader. Tests must damage only copies of the packed folder,
// as later tests copy from it again.
class CourseIntegrityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the folder name keeps test processes that run side by side from
        // deleting each other's courses.
        root =
            fs::path(::testing::TempDir()) / ("golfview-integrity-" + std::to_string(::getpid()));
        demo::CourseOptions options;
        options.Holes = 2;
        options.ElevationPoints = 300;
        options.Seed = 3;
        demo::WriteCourse((root / "plain").string(), options);
        // Only the seed changes, so the second course has the same set of files and can lend a
        // green layer to the first.
        options.Seed = 4;
        demo::WriteCourse((root / "another").string(), options);
        pair = new platform::RsaKeyPair(platform::GenerateRsaKeyPair());
        wrappedKey = platform::Base64Encode(platform::RsaOaepEncrypt(key, pair->PublicPem));
        wrappedIV = platform::Base64Encode(platform::RsaOaepEncrypt(iv, pair->PublicPem));
        // The MAC handed back here stands for what a host is told about the pack. It is kept for
        // the whole suite and never worked out again after a copy is damaged, which is how a
        // freshly written record can be told from the packed one.
        packedMac =
            testing::PackCourse((root / "plain").string(), (root / "packed").string(), key, iv);
    }
    static void TearDownTestSuite() {
        delete pair;
        fs::remove_all(root);
    }

    // The loader exists only once the entry scene has been loaded, so Instance() is used after
    // that. The private key must be set before a load, as the course key and IV are handed over
    // wrapped with the matching public key.
    CourseIntegrityTest() : scope(engine), log(engine.GetLog()) {
        engine.RegisterScene(0, "Entry", [](platform::Scene& scene) {
            scene.CreateRoot("loader").AddComponent<CourseShapeDataLoader>();
        });
        engine.LoadEntryScene(0);
        CourseShapeDataLoader::Instance()->PrivateKey = pair->PrivateXml;
    }

    // A fresh copy of the packed course.
    static fs::path Copy(const std::string& name) {
        const fs::path copy = root / name;
        // The folder is cleared first because a plain recursive copy reports an error when a
        // target file already exists, and files from an earlier use of the name would otherwise
        // stay behind.
        fs::remove_all(copy);
        fs::copy(root / "packed", copy, fs::copy_options::recursive);
        return copy;
    }
    // Sets the expectation before the load, where an absent MAC withdraws an earlier one for this
    // folder and key. The log is cleared in between, so the lines a test reads afterwards come
    // from this load alone.
    std::shared_ptr<CourseShapeInfo> Load(const fs::path& folder,
                                          const std::optional<std::string>& mac) {
        CourseShapeDataLoader* loader = CourseShapeDataLoader::Instance();
        loader->ExpectIntegrityMac(folder.string(), wrappedKey, wrappedIV, mac);
        log.Clear();
        return loader->LoadCourseShapeData(folder.string(), wrappedKey, wrappedIV, true);
    }

    static inline fs::path root;
    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite, so it is null
    // outside that span.
    static inline platform::RsaKeyPair* pair = nullptr;
    static inline const platform::Bytes key = Pattern(32, 7);
    static inline const platform::Bytes iv = Pattern(16, 5);
    static inline std::string wrappedKey, wrappedIV, packedMac;
    // The order of these three members matters, since members are built in the order they are
    // declared: the scope and the log capture both refer to the engine, and are destroyed before
    // it.
    platform::Engine engine;
    platform::Engine::Scope scope;
    platform::LogCapture log;
};

enum class Outcome {
    Whole,    // loaded, nothing logged, nothing lost
    Lost,     // loaded without the files named (its LostFiles), each for the reason given
    Refused,  // not loaded; the first line (the host's reason) names the files and says why
};
// How the names are compared depends on the outcome. For Lost they must be the full list of lost
// files in sorted order, for Refused each must appear with its folder in the first log line, and
// for Whole neither names nor reason are looked at.
struct Expect {
    Outcome outcome;
    std::vector<std::string> named;
    std::string why;
};

TEST_F(CourseIntegrityTest, EveryTamperingIsRefusedByNameWithTheRecordsMac) {
    const Expect whole{Outcome::Whole, {}, ""};
    const Expect changed{Outcome::Refused, {"integrity.json"}, "does not match its own MAC"};
    const Expect mismatch{Outcome::Lost, {}, "does not match the course's integrity.json"};
    const Expect stale{
        Outcome::Refused, {"integrity.json"}, "is not the record the IntegrityMAC given names"};
    const Expect oldRecord{Outcome::Refused, {"integrity.json"}, "version 1"};
    // Takes the expectation by value, so filling in the names leaves the shared template unchanged
    // for other rows.
    auto lost = [](Expect e, std::vector<std::string> named) {
        e.named = std::move(named);
        return e;
    };
    // Moves the three parts of a layer together. To exchange two layers, callers go through a
    // third name, because renaming straight onto an existing file would replace it.
    auto rename = [](const fs::path& folder, const std::string& from, const std::string& to) {
        for (const char* ext : {".shp", ".dbf", ".prj"})
            fs::rename(folder / (from + ext), folder / (to + ext));
    };
    // The damage runs once for each of the two expectations, on a different copy each time, so it
    // must not count on being called just once.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        Expect withMac;
        Expect withoutMac;
    };
    const std::vector<Case> cases = {
        {"the pack as it was packed", [](const fs::path&) {}, whole, whole},
        {"the record deleted",
         [](const fs::path& p) { fs::remove(p / CourseIntegrity::kFileName); },
         {Outcome::Refused, {"integrity.json"}, "is missing"},
         whole},
        {"an entry of the record edited",
         [](const fs::path& p) {
             auto record = ReadRecord(p);
             std::string mac = record["files"]["green.dbf"];
             // Swaps the first digit for one that is sure to differ: '0' becomes '1' and anything
             // else becomes '0'. The entry keeps the shape of a MAC, so the refusal has to come
             // from the record's own MAC and not from a malformed entry.
             mac[0] = mac[0] == '0' ? '1' : '0';
             record["files"]["green.dbf"] = mac;
             WriteRecordJson(p, record);
         },
         changed, changed},
        {"the bunkers cut from the record and the folder",
         [](const fs::path& p) {
             // With the bunkers gone from both places, comparing the list with the folder finds
             // nothing missing. Only the record's own MAC shows that the list was cut.
             auto record = ReadRecord(p);
             for (const char* ext : {".shp", ".dbf", ".prj"}) {
                 record["files"].erase(std::string("bunker") + ext);
                 fs::remove(p / (std::string("bunker") + ext));
             }
             WriteRecordJson(p, record);
         },
         changed, changed},
        {"green and bunker swapped with their entries",
         [&](const fs::path& p) {
             rename(p, "green", "swap");
             rename(p, "bunker", "green");
             rename(p, "swap", "bunker");
             // The entries follow their files to the new names, so the list looks consistent
             // again. The edited record still fails its own MAC, which was not renewed.
             auto record = ReadRecord(p);
             for (const char* ext : {".shp", ".dbf", ".prj"}) {
                 std::swap(record["files"][std::string("green") + ext],
                           record["files"][std::string("bunker") + ext]);
             }
             WriteRecordJson(p, record);
         },
         changed, changed},
        {"green and bunker swapped, the record as it was",
         [&](const fs::path& p) {
             // The record is untouched here, so its own MAC holds and the course loads. The two
             // layers no longer fit the entries under their names, and each is reported once,
             // under its .shp name.
             rename(p, "green", "swap");
             rename(p, "bunker", "green");
             rename(p, "swap", "bunker");
         },
         lost(mismatch, {"bunker.shp", "green.shp"}), lost(mismatch, {"bunker.shp", "green.shp"})},
        {"the bunkers missing",
         [](const fs::path& p) {
             fs::remove(p / "bunker.shp");
             fs::remove(p / "bunker.dbf");
         },
         {Outcome::Refused, {"bunker.shp", "bunker.dbf"}, "listed in the course's integrity.json"},
         {Outcome::Refused, {"bunker.shp", "bunker.dbf"}, "but missing"}},
        {"hole 2 missing",
         [](const fs::path& p) {
             fs::remove(p / "h2.shp");
             fs::remove(p / "h2.dbf");
         },
         {Outcome::Refused, {"h2.shp"}, "but missing"},
         {Outcome::Refused, {"h2.shp"}, "but missing"}},
        {"the elevation file missing",
         [](const fs::path& p) { fs::remove(p / "elevation_data.json"); },
         {Outcome::Refused, {"elevation_data.json"}, "but missing"},
         {Outcome::Refused, {"elevation_data.json"}, "but missing"}},
        {"another green packed with the course's key and recorded afresh",
         [](const fs::path& p) {
             // Encrypting with the course's own key and IV and then writing a new record gives a
             // folder that agrees with itself. Without the host's MAC it therefore loads whole;
             // with it, the record is seen to be another one.
             for (const char* ext : {".shp", ".dbf"}) {
                 const std::string name = std::string("green") + ext;
                 WriteBytes(p / name,
                            platform::AesCbcEncrypt(ReadBytes(root / "another" / name), key, iv));
             }
             testing::WriteRecord(p.string(), key);
         },
         stale, whole},
        {"the record of another pack",
         [](const fs::path& p) {
             const fs::path other = root / "other-pack";
             // This case runs twice, so the second pack is removed before it is made again. Its
             // record is written under a different key, and so fails its own MAC when checked with
             // this course's key.
             fs::remove_all(other);
             testing::PackCourse((root / "plain").string(), other.string(), Pattern(32, 3), iv);
             fs::copy_file(other / CourseIntegrity::kFileName, p / CourseIntegrity::kFileName,
                           fs::copy_options::overwrite_existing);
         },
         changed, changed},
        {"a flipped bit in green.dbf", [](const fs::path& p) { FlipBit(p / "green.dbf"); },
         lost(mismatch, {"green.shp"}), lost(mismatch, {"green.shp"})},
        {"green.dbf recorded as sound but with bad padding",
         [](const fs::path& p) {
             // The last block's padding byte becomes 0 through the block before it.
             const std::size_t plainSize = ReadBytes(root / "plain" / "green.dbf").size();
             platform::Bytes data = ReadBytes(p / "green.dbf");
             // In CBC mode a change to a ciphertext byte changes the byte 16 places later in the
             // decrypted text by the same bits. For a plain size of 100 the padding value is 16 -
             // 4 = 12 and the encrypted size 112; byte 95 is changed by 12, so the last byte
             // decrypts to 12 ^ 12 = 0, which is no valid padding.
             data[data.size() - 17] ^= static_cast<std::uint8_t>(16 - plainSize % 16);
             WriteBytes(p / "green.dbf", data);
             // Writing the record after the damage makes the entry match the damaged bytes, so the
             // check of the file passes and only the decryption fails.
             testing::WriteRecord(p.string(), key);
         },
         stale,
         {Outcome::Lost,
          {"green.shp"},
          "green.dbf matches the course's integrity.json but does not decrypt to its end"}},
        {"a record of version 1",
         [](const fs::path& p) { testing::WriteVersion1Record(p.string(), key); }, oldRecord,
         whole},
        {"a record of version 1 and a flipped bit in green.dbf",
         [](const fs::path& p) {
             // The record must be written before the bit is flipped. The other way round it would
             // list the damaged bytes as sound and the mismatch would not show.
             testing::WriteVersion1Record(p.string(), key);
             FlipBit(p / "green.dbf");
         },
         oldRecord, lost(mismatch, {"green.shp"})},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool withMac : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << (withMac ? ", with the MAC" : ", without the MAC"));
            // The counter rises with each run, not with each case, so the third case uses case-4
            // with the MAC and case-5 without it.
            const fs::path folder = Copy("case-" + std::to_string(n++));
            c.damage(folder);
            const auto course = Load(folder, withMac ? std::optional(packedMac) : std::nullopt);
            const Expect& expect = withMac ? c.withMac : c.withoutMac;
            switch (expect.outcome) {
                case Outcome::Whole:
                    // A failed ASSERT leaves the whole test function, so later cases do not run;
                    // the captured log lines are printed to show why the load failed.
                    ASSERT_TRUE(course) << ::testing::PrintToString(log.Lines());
                    EXPECT_TRUE(course->LostFiles.empty());
                    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
                    EXPECT_EQ(course->HoleItems.size(), 2u);
                    break;
                case Outcome::Lost: {
                    ASSERT_TRUE(course) << ::testing::PrintToString(log.Lines());
                    std::vector<std::string> named;
                    for (const LostCourseFile& file : course->LostFiles) {
                        named.push_back(fs::path(file.Path).filename().string());
                        EXPECT_THAT(file.Why, HasSubstr(expect.why));
                    }
                    // The lost files are sorted before the comparison, so the test does not depend
                    // on the order in which the loader noted them.
                    std::sort(named.begin(), named.end());
                    EXPECT_EQ(named, expect.named);
                    break;
                }
                case Outcome::Refused:
                    EXPECT_FALSE(course);
                    // The log must hold a line before its first one is read below, as indexing an
                    // empty list is undefined.
                    ASSERT_FALSE(log.Lines().empty());
                    EXPECT_THAT(log.Lines()[0], HasSubstr(expect.why));
                    for (const std::string& name : expect.named)
                        EXPECT_THAT(log.Lines()[0], HasSubstr((folder / name).string()));
                    break;
            }
        }
    }
}

// The MAC a host was given is matched in either case, and only by loads of that folder with that
// key: another load's expectation does not spill over, and forgetting it restores the plain rule.
TEST_F(CourseIntegrityTest, TheExpectedMacBelongsToItsLoad) {
    const fs::path folder = Copy("expectations");
    std::string upper = packedMac;
    // The character is taken as unsigned because std::toupper is undefined for negative values
    // other than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_TRUE(Load(folder, upper)) << ::testing::PrintToString(log.Lines());

    // With the record gone, a load succeeds only if no MAC is expected for it. That makes the
    // missing record a probe for whether an expectation applies in the steps below.
    fs::remove(folder / CourseIntegrity::kFileName);
    EXPECT_TRUE(Load(folder, std::nullopt));
    CourseShapeDataLoader* loader = CourseShapeDataLoader::Instance();
    // One expectation differs from the load in its folder and the other in its IV, so neither may
    // apply. The load is then called directly, because the helper would first set an expectation
    // of its own.
    loader->ExpectIntegrityMac((root / "elsewhere").string(), wrappedKey, wrappedIV, packedMac);
    loader->ExpectIntegrityMac(folder.string(), wrappedKey, "another IV", packedMac);
    EXPECT_TRUE(loader->LoadCourseShapeData(folder.string(), wrappedKey, wrappedIV, true));
    EXPECT_FALSE(Load(folder, packedMac));
    // An expectation without the key to check it by refuses the course.
    loader->ExpectIntegrityMac((root / "plain").string(), "", "", packedMac);
    log.Clear();
    EXPECT_FALSE(loader->LoadCourseShapeData((root / "plain").string(), "", "", true));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_THAT(log.Lines()[0], HasSubstr("cannot be checked"));
    // Withdrawing the expectation lets the very load that was just refused succeed, so the refusal
    // came from the expectation and not from the folder.
    loader->ExpectIntegrityMac((root / "plain").string(), "", "", std::nullopt);
    EXPECT_TRUE(loader->LoadCourseShapeData((root / "plain").string(), "", "", true));
}

// A record's entry holds for its own file name only, and a record is read by its version: a
// version this viewer does not know, or a version 2 without its own MAC, is refused by name.
TEST_F(CourseIntegrityTest, RecordsBindNamesAndTellTheirVersion) {
    const fs::path folder = Copy("records");
    // Two keys are derived from the course key: this one checks the entries of single files, while
    // RecordKey serves the MAC over the record itself.
    const platform::SecretBytes macKey = CourseIntegrity::MacKey(key);
    const auto record = CourseIntegrity::Load(folder.string());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Version(), 2);
    const platform::Bytes green = ReadBytes(folder / "green.shp");
    // The same bytes are checked under two names. Mismatch gives nothing when they fit and a
    // reason when they do not, so the failure under the bunker name shows that an entry covers the
    // name as well as the content.
    EXPECT_EQ(record->Mismatch((folder / "green.shp").string(), green, macKey.Get()), std::nullopt);
    EXPECT_NE(record->Mismatch((folder / "bunker.shp").string(), green, macKey.Get()),
              std::nullopt);
    EXPECT_EQ(record->Untrusted(CourseIntegrity::RecordKey(key).Get(), packedMac), std::nullopt);
    // No MAC from a host is given here, so the complaint must come from the record's own MAC
    // failing under the wrong key.
    EXPECT_NE(record->Untrusted(CourseIntegrity::RecordKey(Pattern(32, 3)).Get(), std::nullopt),
              std::nullopt);

    struct Case {
        const char* what;
        std::function<void(nlohmann::ordered_json&)> edit;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"version 3", [](auto& r) { r["version"] = 3; }, "of version 3"},
        {"no own MAC", [](auto& r) { r.erase("recordMac"); }, "has no recordMac"},
        {"an entry that is no MAC", [](auto& r) { r["files"]["green.shp"] = "abc"; }, "no MAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is read anew from the unedited folder for each case, so the edits do not add
        // up.
        auto json = ReadRecord(folder);
        c.edit(json);
        const fs::path edited = Copy(std::string("record-") + c.what);
        WriteRecordJson(edited, json);
        // Reading is expected to throw, and getting past the call counts as a failure. The loader
        // is tried on the same folder afterwards and must turn the same fault into a refused load.
        try {
            CourseIntegrity::Load(edited.string());
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr((edited / CourseIntegrity::kFileName).string()));
            EXPECT_THAT(e.what(), HasSubstr(c.why));
        }
        EXPECT_FALSE(Load(edited, std::nullopt));
    }
}

// The holes a lost file would have fed: a layer of a split course's front nine holes 1 to 9, of
// its back nine 10 to 18, a course-wide layer every hole, an outline file its own hole only.
TEST_F(CourseIntegrityTest, ALostFileBelongsToTheHolesItWouldHaveFed) {
    demo::CourseOptions options;
    options.Holes = 18;
    options.Split = true;
    options.ElevationPoints = 300;
    const fs::path split = root / "split";
    demo::WriteCourse(split.string(), options);
    // The files are overwritten and not deleted, because the loader must find them and fail to
    // read them for them to count as lost.
    std::ofstream(split / "front" / "green.shp", std::ios::trunc) << "no shapefile";
    std::ofstream(split / "back" / "fairway.shp", std::ios::trunc) << "no shapefile";
    std::ofstream(split / "back" / "water.shp", std::ios::trunc) << "no shapefile";
    std::ofstream(split / "back" / "h3.shp", std::ios::trunc) << "no shapefile";
    const auto course =
        CourseShapeDataLoader::Instance()->LoadCourseShapeData(split.string(), "", "", false);
    ASSERT_TRUE(course);
    // Builds sorted labels from folder, file name and the outline flag, so one comparison covers
    // all three. The folder is needed because both halves use the same file names.
    auto lostOf = [&](int hole) {
        std::vector<std::string> names;
        for (const LostCourseFile* file : course->LostFilesOf(hole)) {
            names.push_back(fs::path(file->Path).parent_path().filename().string() + "/" +
                            fs::path(file->Path).filename().string() +
                            (file->Outline ? " (outline)" : ""));
            EXPECT_THAT(file->Why, HasSubstr(file->Path));
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    using V = std::vector<std::string>;
    // The broken water file lies in the back folder but is listed for hole 1 too, since water is a
    // course-wide layer. Holes 9 and 10 then test both sides of the border between the halves.
    EXPECT_EQ(lostOf(1), (V{"back/water.shp", "front/green.shp"}));
    EXPECT_EQ(lostOf(9), (V{"back/water.shp", "front/green.shp"}));
    EXPECT_EQ(lostOf(10), (V{"back/fairway.shp", "back/water.shp"}));
    // The third outline of the back folder is hole 9 + 3 = 12, so this hole alone lists it besides
    // the two layers.
    EXPECT_EQ(lostOf(12), (V{"back/fairway.shp", "back/h3.shp (outline)", "back/water.shp"}));
    // A number past the last hole gets an empty list, even though a course-wide file was lost.
    EXPECT_EQ(lostOf(19), V{});
}

}  // namespace
}  // namespace golfview
