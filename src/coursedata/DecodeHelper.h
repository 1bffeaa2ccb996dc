#pragma once

#include "coursedata/CourseIntegrity.h"
#include "platform/base/Bytes.h"
#include "platform/crypto/Secret.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace golfview {

// An in-memory, seekable byte stream.
struct MemoryStream {
    platform::Bytes Data;
    std::size_t Position = 0;

    std::size_t Length() const { return Data.size(); }
};

// Unwraps course file keys with the viewer's RSA private key and decrypts course files into
// memory. Failures of the file decryption are logged as "DecryptFileStream Exception <message>";
// failures of the unwrap reach the caller.
class DecodeHelper {
public:
    // The key and IV of one course, unwrapped once and reused for each of its files, then wiped.
    // A wrapped text that fails to unwrap fails again, with the same message, on every use.
    class Session {
    public:
        Session(std::string_view privateKeyXml, std::string encryptedKey, std::string encryptedIV);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        bool Matches(std::string_view encryptedKey, std::string_view encryptedIV) const {
            return encryptedKey == _encryptedKey && encryptedIV == _encryptedIV;
        }
        // Throws like RSADescryptBytes or the base64 decoder would.
        const platform::SecretBytes& Key();
        const platform::SecretBytes& IV();
        // The course's integrity record, when it has one, and the key its MACs are made with.
        std::shared_ptr<const CourseIntegrity> Integrity;
        const platform::SecretBytes& MacKey();

    private:
        struct Unwrapped;
        const platform::SecretBytes& Unwrap(std::unique_ptr<Unwrapped>& slot,
                                            std::string_view wrapped);

        platform::SecretString _privateKeyXml;
        std::string _encryptedKey;
        std::string _encryptedIV;
        std::unique_ptr<Unwrapped> _key;
        std::unique_ptr<Unwrapped> _iv;
        std::optional<platform::SecretBytes> _macKey;
    };

    explicit DecodeHelper(std::string_view privateKeyXml) : _privateKeyXml(privateKeyXml) {}

    // The decrypted file, positioned at 0. Uses `session` when it holds this key and IV.
    // `whole`, when given, tells whether the file decrypted to its end (its padding sound).
    std::unique_ptr<MemoryStream> DecodeStream(const std::string& filePath,
                                               std::string_view encryptedKey,
                                               std::string_view encryptedIV,
                                               Session* session = nullptr,
                                               bool* whole = nullptr) const;

    static platform::SecretBytes RSADescryptBytes(const platform::Bytes& datas,
                                                  std::string_view keyXml);
    // False when it failed (logged) and `outStream` holds only what came before the failure.
    static bool DecryptFileStream(const std::string& inputFile, MemoryStream& outStream,
                                  const platform::Bytes& key, const platform::Bytes& IV);

private:
    platform::SecretString _privateKeyXml;
};

}  // namespace golfview
