#include "coursedata/DecodeHelper.h"

#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/io/FileSystem.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <fstream>

namespace golfview {

using platform::Bytes;
using platform::SecretBytes;

SecretBytes DecodeHelper::RSADescryptBytes(const Bytes& datas, std::string_view keyXml) {
    return platform::RsaOaepDecrypt(datas, keyXml);
}

bool DecodeHelper::DecryptFileStream(const std::string& inputFile, MemoryStream& outStream,
                                     const Bytes& key, const Bytes& IV) {
    try {
        if (const auto reason = platform::NotAFileReason(inputFile)) {
            throw std::runtime_error("Could not open file '" + inputFile + "': " + *reason);
        }
        std::ifstream file(inputFile, std::ios::binary);
        if (!file) throw std::runtime_error(platform::OpenErrorMessage(inputFile));
        platform::AesCbcDecryptor decryptor(key, IV);
        file.seekg(0, std::ios::end);
        const auto length = static_cast<std::streamoff>(file.tellg());
        file.seekg(0, std::ios::beg);
        if (length > 0)
            outStream.Data.reserve(outStream.Data.size() + static_cast<std::size_t>(length));
        std::array<std::uint8_t, kCopyBufferSize> buffer{};
        while (true) {
            file.read(reinterpret_cast<char*>(buffer.data()), buffer.size());
            const auto count = static_cast<std::size_t>(file.gcount());
            if (count < 1) break;
            decryptor.Update(buffer.data(), count, outStream.Data);
            if (file.bad()) throw std::runtime_error("Cannot read file '" + inputFile + "'");
        }
        decryptor.Final(outStream.Data);
        platform::SecureWipe(buffer.data(), buffer.size());
        return true;
    } catch (const std::exception& e) {
        platform::AppLog().Write(fmt::format("DecryptFileStream Exception {}", e.what()));
        return false;
    }
}

struct DecodeHelper::Session::Unwrapped {
    SecretBytes value;
    std::exception_ptr error;
};

DecodeHelper::Session::Session(std::string_view privateKeyXml, std::string encryptedKey,
                               std::string encryptedIV)
    : _privateKeyXml(privateKeyXml),
      _encryptedKey(std::move(encryptedKey)),
      _encryptedIV(std::move(encryptedIV)) {}

DecodeHelper::Session::~Session() = default;

const SecretBytes& DecodeHelper::Session::Unwrap(std::unique_ptr<Unwrapped>& slot,
                                                 std::string_view wrapped) {
    if (!slot) {
        slot = std::make_unique<Unwrapped>();
        try {
            slot->value = RSADescryptBytes(platform::Base64Decode(wrapped), _privateKeyXml.View());
        } catch (...) {
            slot->error = std::current_exception();
        }
    }
    if (slot->error) std::rethrow_exception(slot->error);
    return slot->value;
}

const SecretBytes& DecodeHelper::Session::Key() { return Unwrap(_key, _encryptedKey); }

const SecretBytes& DecodeHelper::Session::IV() { return Unwrap(_iv, _encryptedIV); }

const SecretBytes& DecodeHelper::Session::MacKey() {
    if (!_macKey) _macKey = CourseIntegrity::MacKey(Key().Get());
    return *_macKey;
}

std::unique_ptr<MemoryStream> DecodeHelper::DecodeStream(const std::string& filePath,
                                                         std::string_view encryptedKey,
                                                         std::string_view encryptedIV,
                                                         Session* session, bool* whole) const {
    auto stream = std::make_unique<MemoryStream>();
    bool decrypted = false;
    if (session != nullptr && session->Matches(encryptedKey, encryptedIV)) {
        const SecretBytes& key = session->Key();
        const SecretBytes& iv = session->IV();
        decrypted = DecryptFileStream(filePath, *stream, key.Get(), iv.Get());
    } else {
        const SecretBytes key =
            RSADescryptBytes(platform::Base64Decode(encryptedKey), _privateKeyXml.View());
        const SecretBytes iv =
            RSADescryptBytes(platform::Base64Decode(encryptedIV), _privateKeyXml.View());
        decrypted = DecryptFileStream(filePath, *stream, key.Get(), iv.Get());
    }
    if (whole != nullptr) *whole = decrypted;
    stream->Position = 0;
    return stream;
}

}  // namespace golfview
