/*
 * Runs DecodeHelper against files encrypted beforehand, once with the "aes128" manifest section
 * and once with "aes256". The fixture reads the private key, the section's folder and its wrapped
 * key and IV, and each test passes these to DecodeStream, then compares the stream with the plain
 * file and the captured log with what should have been said. Two kinds of failure are kept apart:
 * trouble with the file is logged and leaves a short or empty stream, while a key or IV that
 * cannot be unwrapped throws and logs nothing. Strict Base64 decoding is checked on its own at the
 * end.
 */
#include "coursedata/DecodeHelper.h"

#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "support/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace golfview {
namespace {

using platform::Bytes;
using testing::FixturePath;
using ::testing::HasSubstr;
using testing::ReadText;
using ::testing::StartsWith;

Bytes FileBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return Bytes(text.begin(), text.end());
}

// The parameter names a manifest section. Members are initialised in the order they are declared,
// so key must stay above helper, which is built from it. GoogleTest makes a new fixture for each
// test, so no log lines carry over from one test to another.
class DecodeHelperTest : public ::testing::TestWithParam<const char*> {
protected:
    DecodeHelperTest()
        : key(ReadText(FixturePath("key.xml"))),
          manifest(testing::FixtureManifest()[GetParam()]),
          helper(key) {}

    std::string Encrypted(const std::string& name) const {
        return manifest["folder"].get<std::string>() + "/" + name;
    }
    std::string WrappedKey() const { return manifest["key"]; }
    std::string WrappedIV() const { return manifest["iv"]; }

    std::string key;
    nlohmann::json manifest;
    DecodeHelper helper;
    platform::LogCapture log;
};

TEST_P(DecodeHelperTest, DecryptsFilesEncryptedByTheOpenSslCommandLine) {
    for (const char* name : {"polygons.shp", "polygons.dbf", "block48.bin"}) {
        auto stream = helper.DecodeStream(Encrypted(name), WrappedKey(), WrappedIV());
        ASSERT_TRUE(stream);
        // The stream comes back rewound, so a reader can start at the first byte without seeking.
        EXPECT_EQ(stream->Position, 0u);
        EXPECT_EQ(stream->Data, FileBytes(FixturePath(name))) << name;
    }
    // 48 plain bytes were stored as 64 (a whole block of padding) and come back as 48.
    EXPECT_EQ(std::filesystem::file_size(Encrypted("block48.bin")), 64u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_P(DecodeHelperTest, AMissingFileIsLoggedAndGivesAnEmptyStream) {
    auto stream = helper.DecodeStream(Encrypted("missing.shp"), WrappedKey(), WrappedIV());
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Length(), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], StartsWith("DecryptFileStream Exception "));
    EXPECT_THAT(log.Lines()[0], HasSubstr("missing.shp"));
}

TEST_P(DecodeHelperTest, UnwrapFailuresReachTheCallerUnlogged) {
    // A key wrapped for another RSA key is well-formed Base64 and fails only in the RSA step,
    // hence CryptoError and not Base64Error.
    EXPECT_THROW(helper.DecodeStream(Encrypted("polygons.shp"),
                                     manifest["otherKey"].get<std::string>(), WrappedIV()),
                 platform::CryptoError);
    EXPECT_THROW(helper.DecodeStream(Encrypted("polygons.shp"), "not base64!", WrappedIV()),
                 platform::Base64Error);
    // "QUJD" is valid Base64 for the three bytes "ABC", so it passes the decoding and fails as an
    // RSA block.
    EXPECT_THROW(helper.DecodeStream(Encrypted("polygons.shp"), WrappedKey(), "QUJD"),
                 platform::CryptoError);
    // The cut-off key is built outside EXPECT_THROW: the constructor has to accept it, and the
    // error appears only when a stream is decoded.
    DecodeHelper wrongKey(ReadText(FixturePath("key.xml")).substr(0, 200));
    EXPECT_THROW(wrongKey.DecodeStream(Encrypted("polygons.shp"), WrappedKey(), WrappedIV()),
                 platform::CryptoError);
    // The key's elements under another root are no key.
    std::string renamed = ReadText(FixturePath("key.xml"));
    for (const char* tag : {"<RSAKeyValue>", "</RSAKeyValue>"}) {
        const auto at = renamed.find(tag);
        ASSERT_NE(at, std::string::npos);
        renamed.replace(at, std::string(tag).size(), tag[1] == '/' ? "</Other>" : "<Other>");
    }
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand; ADD_FAILURE
    // covers the path where nothing is thrown.
    try {
        DecodeHelper(renamed).DecodeStream(Encrypted("polygons.shp"), WrappedKey(), WrappedIV());
        ADD_FAILURE() << "a key under another root was taken";
    } catch (const platform::CryptoError& e) {
        EXPECT_THAT(e.what(), HasSubstr("not <RSAKeyValue>"));
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_P(DecodeHelperTest, DamagedCiphertextKeepsWhatWasDecryptedBeforeIt) {
    const Bytes plain = FileBytes(FixturePath("polygons.shp"));
    Bytes cipher = FileBytes(Encrypted("polygons.shp"));
    // The parameter is part of the name so that the two variants do not overwrite each other's
    // damaged file.
    const std::string damaged = FixturePath(std::string("damaged-") + GetParam() + ".shp");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes badPadding = cipher;
    badPadding[badPadding.size() - 1] ^= 0x5A;  // the last block no longer ends in valid padding
    // Padded ciphertext is a multiple of 16 bytes long, so taking 5 away leaves an incomplete last
    // block: 64 bytes, for example, would become 59, three blocks and 11 bytes over.
    Bytes truncated(cipher.begin(), cipher.end() - 5);
    for (const Case& c : {Case{"bad padding", badPadding}, Case{"truncated", truncated}}) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is decrypted below.
        std::ofstream(damaged, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<long>(c.bytes.size()));
        log.Clear();
        auto stream = helper.DecodeStream(damaged, WrappedKey(), WrappedIV());
        ASSERT_EQ(log.Lines().size(), 1u) << c.what;
        EXPECT_THAT(log.Lines()[0], StartsWith("DecryptFileStream Exception ")) << c.what;
        // Up to two 16-byte blocks may be lost at the damaged end. The subtraction is unsigned, so
        // the fixture must hold at least 32 bytes.
        ASSERT_GE(stream->Length(), plain.size() - 32) << c.what;
        EXPECT_TRUE(std::equal(stream->Data.begin(), stream->Data.end(), plain.begin())) << c.what;
    }
}

TEST_P(DecodeHelperTest, KeyLengthPicksTheAesVariantAndOddLengthsFail) {
    // Two hex digits make one byte, so 32 digits give a 16-byte AES-128 key and 64 digits a
    // 32-byte AES-256 key. This raw key goes straight to DecryptFileStream, with no RSA
    // unwrapping.
    const Bytes aesKey = [&] {
        Bytes k;
        const std::string hex = manifest["keyHex"];
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            k.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return k;
    }();
    Bytes iv(16);
    for (int i = 0; i < 16; ++i) iv[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    MemoryStream out;
    DecodeHelper::DecryptFileStream(Encrypted("block48.bin"), out, aesKey, iv);
    EXPECT_EQ(out.Length(), 48u);
    EXPECT_TRUE(log.Lines().empty());

    MemoryStream wrong;
    // 20 bytes is no AES key length and an 8-byte IV is half a block. Both calls share one stream,
    // so its zero length shows that neither wrote anything, and each leaves its own log line.
    DecodeHelper::DecryptFileStream(Encrypted("block48.bin"), wrong, Bytes(20, 1), iv);
    DecodeHelper::DecryptFileStream(Encrypted("block48.bin"), wrong, aesKey, Bytes(8, 1));
    EXPECT_EQ(wrong.Length(), 0u);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_P(DecodeHelperTest, ASessionUnwrapsOnceAndRepeatsItsFailure) {
    DecodeHelper::Session session(key, WrappedKey(), WrappedIV());
    // The count is taken after the session is built and compared as a difference. The expected 2,
    // one operation for the key and one for the IV, therefore also shows that the constructor does
    // not unwrap: the first DecodeStream does, and the other four reuse its result.
    const auto before = platform::RsaPrivateOperationCount();
    for (int i = 0; i < 5; ++i) {
        auto stream =
            helper.DecodeStream(Encrypted("polygons.shp"), WrappedKey(), WrappedIV(), &session);
        EXPECT_EQ(stream->Data, FileBytes(FixturePath("polygons.shp")));
    }
    EXPECT_EQ(platform::RsaPrivateOperationCount() - before, 2u);

    DecodeHelper::Session failing(key, manifest["otherKey"].get<std::string>(), WrappedIV());
    std::string first;
    for (int i = 0; i < 3; ++i) {
        try {
            helper.DecodeStream(Encrypted("polygons.shp"), manifest["otherKey"].get<std::string>(),
                                WrappedIV(), &failing);
            ADD_FAILURE() << "the unwrap should fail";
        } catch (const platform::CryptoError& e) {
            // The first message is kept and the later ones must equal it, since the session hands
            // out the same failure again.
            if (first.empty()) first = e.what();
            EXPECT_EQ(first, e.what());
        }
    }
    // A session for another key is not used.
    EXPECT_NO_THROW(
        helper.DecodeStream(Encrypted("polygons.shp"), WrappedKey(), WrappedIV(), &failing));
}

INSTANTIATE_TEST_SUITE_P(Aes, DecodeHelperTest, ::testing::Values("aes128", "aes256"));

TEST(Base64Test, StrictDecoding) {
    EXPECT_EQ(platform::Base64Decode("QUJD"), (Bytes{'A', 'B', 'C'}));
    // Spaces and line breaks are skipped wherever they stand, leaving "QUI=", which is two bytes.
    EXPECT_EQ(platform::Base64Decode(" QU\r\nI= "), (Bytes{'A', 'B'}));
    EXPECT_EQ(platform::Base64Decode(""), Bytes{});
    // In order: a group of three without padding, a single digit that holds only 6 of a byte's 8
    // bits, data after padding, a character outside the alphabet, and padding in front.
    for (const char* bad : {"QUJ", "Q===", "QU=I", "QU!D", "=QUJ"}) {
        EXPECT_THROW(platform::Base64Decode(bad), platform::Base64Error) << bad;
    }
    // All 256 byte values make 85 groups of three and one byte over, so the round trip also covers
    // a "==" ending.
    const Bytes all = [] {
        Bytes b;
        for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
        return b;
    }();
    EXPECT_EQ(platform::Base64Decode(platform::Base64Encode(all)), all);
}

}  // namespace
}  // namespace golfview
