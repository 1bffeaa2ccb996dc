/*
 * Turns an encrypted course file on disk into plaintext in memory. DecodeStream drives it: key and
 * IV come from a Session whose wrapped texts match, or are unwrapped for that one call, and
 * DecryptFileStream then runs AES-CBC from a mapping of the file straight into the stream's
 * buffer. A Session unwraps lazily and keeps each outcome, good or bad, so a course of many files
 * costs one RSA operation per wrapped text.
 */
#include "coursedata/DecodeHelper.h"

#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/io/FileSystem.h"

#include <fmt/format.h>

#include <cerrno>
#include <exception>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace golfview {

using platform::Bytes;
using platform::SecretBytes;

SecretBytes DecodeHelper::RSADescryptBytes(const Bytes& datas, std::string_view keyXml) {
    return platform::RsaOaepDecrypt(datas, keyXml);
}

namespace {

// A course file mapped read-only: the cipher reads the page cache itself, with no copy of the
// ciphertext on the way.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        errno = 0;
        _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (_fd < 0) throw std::runtime_error(platform::OpenErrorMessage(path));
        struct stat info {};
        if (::fstat(_fd, &info) != 0) throw Unreadable(path);
        _size = static_cast<std::size_t>(info.st_size);
        // mmap refuses a length of zero, so an empty file keeps a null _data and size 0, and the
        // destructor then has only the descriptor to close.
        if (_size == 0) return;
        void* map = ::mmap(nullptr, _size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, _fd, 0);
        if (map == MAP_FAILED) throw Unreadable(path);
        _data = static_cast<const std::uint8_t*>(map);
    }
    ~MappedFile() {
        if (_data != nullptr) ::munmap(const_cast<std::uint8_t*>(_data), _size);
        if (_fd >= 0) ::close(_fd);
    }
    // The object owns the descriptor and the mapping; a copy would unmap and close them a second
    // time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* Data() const { return _data; }
    std::size_t Size() const { return _size; }

private:
    static std::runtime_error Unreadable(const std::string& path) {
        return std::runtime_error("Cannot read file '" + path + "'");
    }
    int _fd = -1;
    const std::uint8_t* _data = nullptr;
    std::size_t _size = 0;
};

}  // namespace

bool DecodeHelper::DecryptFileStream(const std::string& inputFile, MemoryStream& outStream,
                                     const Bytes& key, const Bytes& IV) {
    Bytes& data = outStream.Data;
    // Bytes already in the stream are kept and the plaintext is appended. With 16 bytes there and
    // a 48-byte file that decrypts to 41, the buffer grows to 64 and is then cut to 57.
    const std::size_t start = data.size();
    // Declared outside the try so that the handler can see how far the cipher came; it is still 0
    // when the file could not be opened or mapped.
    std::size_t decrypted = 0;
    try {
        if (const auto reason = platform::NotAFileReason(inputFile)) {
            throw std::runtime_error("Could not open file '" + inputFile + "': " + *reason);
        }
        const MappedFile file(inputFile);
        platform::AesCbcDecryptor decryptor(key, IV);
        // The plaintext is never longer than the ciphertext; one pass over the whole file.
        data.resize(start + file.Size());
        decryptor.DecryptWhole(file.Data(), file.Size(), data.data() + start, decrypted);
        data.resize(start + decrypted);
        return true;
    } catch (const std::exception& e) {
        // Drops the unfilled tail of the enlarged buffer; after a failure before the cipher ran,
        // this restores the original length.
        data.resize(start + decrypted);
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

// Defined here because destroying the unique_ptr slots needs the complete Unwrapped, which the
// header only declares.
DecodeHelper::Session::~Session() = default;

const SecretBytes& DecodeHelper::Session::Unwrap(std::unique_ptr<Unwrapped>& slot,
                                                 std::string_view wrapped) {
    if (!slot) {
        // The slot is filled before the attempt, so a failure counts as tried too: later calls
        // skip the RSA work and rethrow the stored exception.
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
    // Derived from the unwrapped key alone, not the IV. If Key() throws, _macKey stays empty and
    // the next call meets the same stored error.
    if (!_macKey) _macKey = CourseIntegrity::MacKey(Key().Get());
    return *_macKey;
}

std::unique_ptr<MemoryStream> DecodeHelper::DecodeStream(const std::string& filePath,
                                                         std::string_view encryptedKey,
                                                         std::string_view encryptedIV,
                                                         Session* session, bool* whole) const {
    auto stream = std::make_unique<MemoryStream>();
    bool decrypted = false;
    // Matching compares the wrapped texts, so a session for another course is passed over, not
    // misused.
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
    // Written only once both unwraps succeeded; when one throws, the caller's flag keeps its old
    // value. A failed decryption still returns a stream, possibly empty or cut short, so this flag
    // is what tells it from a complete one.
    if (whole != nullptr) *whole = decrypted;
    stream->Position = 0;
    return stream;
}

}  // namespace golfview
