/*
 * Reads and writes base64, unwraps and wraps short secrets with RSA-OAEP, runs AES-CBC both ways
 * and derives keys and MACs, all on top of OpenSSL. A private key travels as XML: the pair
 * generator writes it from two parallel name tables, and decryption reads it back through the same
 * tables into an OpenSSL key for the length of one call. Failures surface as exceptions, and
 * OpenSSL's per-thread error queue is emptied when a reason is taken from it, so a later message
 * does not carry an old cause. The AES decryptor keeps its cipher state between calls and serves
 * one message: updates followed by one final call, or a single whole-buffer call.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <pugixml.hpp>

#include <array>
#include <climits>
#include <memory>

namespace golfview::platform {
namespace {

// Atomic because decryptions may run on several threads; it is shared by the whole process and is
// not reset here.
std::atomic<std::uint64_t> g_rsaOperations{0};

// Takes the oldest queued error, which is nearest to the root cause, and drops the rest. With an
// empty queue, or a code that has no text, the result is just `what`.
std::string OpenSslReason(std::string_view what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    std::string text(what);
    if (code != 0) {
        const char* reason = ERR_reason_error_string(code);
        if (reason != nullptr) text += std::string(": ") + reason;
    }
    return text;
}

// These deleters tie OpenSSL objects to unique_ptr, so the many throwing paths below release what
// they had already allocated.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
// BN_clear_free zeroes the number before releasing it, which plain BN_free does not promise; the
// Bignum alias carries the primes and the private exponent.
struct BnClearFree {
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
};
struct ParamBldFree {
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
};
// Clears every value before freeing: the array holds the private key's numbers.
struct ParamFree {
    // An OSSL_PARAM array ends with an entry whose key is null, so that entry stops the walk. The
    // wipe must come before OSSL_PARAM_free, which releases the memory the data pointers refer to.
    void operator()(OSSL_PARAM* params) const {
        for (OSSL_PARAM* p = params; p != nullptr && p->key != nullptr; ++p) {
            if (p->data != nullptr) OPENSSL_cleanse(p->data, p->data_size);
        }
        OSSL_PARAM_free(params);
    }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using Bignum = std::unique_ptr<BIGNUM, BnClearFree>;

// Parallel to kKeyParams: index i names the same number in the XML and in OpenSSL. A change to the
// order of one table needs the same change in the other, and GenerateRsaKeyPair also relies on the
// indexes 0 (Modulus), 1 (Exponent) and 2 (D).
constexpr std::array<const char*, 8> kKeyElements = {"Modulus", "Exponent", "D",  "P",
                                                     "Q",       "DP",       "DQ", "InverseQ"};
constexpr std::array<const char*, 8> kKeyParams = {
    OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,           OSSL_PKEY_PARAM_RSA_D,
    OSSL_PKEY_PARAM_RSA_FACTOR1,   OSSL_PKEY_PARAM_RSA_FACTOR2,     OSSL_PKEY_PARAM_RSA_EXPONENT1,
    OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};

// Imports the XML key-value form. The parse happens in a copy that is wiped afterwards, and the
// numbers go through cleared big numbers, so no key material outlives the call but the key.
Pkey ImportPrivateKeyXml(std::string_view keyXml) {
    // The in-place parse writes into this buffer and the document's strings point into it, so it
    // is declared before the document and must stay intact until the last node has been read.
    SecretBytes buffer(Bytes(keyXml.begin(), keyXml.end()));
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        buffer.Mutable().data(), buffer.Size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) throw CryptoError(std::string("Invalid RSA key text: ") + parsed.description());
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "RSAKeyValue") {
        throw CryptoError(std::string("Invalid RSA key text: the root element is <") + root.name() +
                          ">, not <RSAKeyValue>");
    }

    // Declared before the builder because OSSL_PARAM_BLD_push_BN keeps only a pointer to each
    // number. They all have to live until OSSL_PARAM_BLD_to_param has copied their values.
    std::array<Bignum, 8> numbers;
    std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> builder(OSSL_PARAM_BLD_new());
    if (!builder) throw CryptoError(OpenSslReason("Cannot build the RSA key"));
    for (std::size_t i = 0; i < kKeyElements.size(); ++i) {
        const pugi::xml_node node = root.child(kKeyElements[i]);
        if (!node) {
            throw CryptoError(std::string("Invalid RSA key text: no ") + kKeyElements[i] +
                              " element");
        }
        SecretBytes value;
        try {
            value = SecretBytes(Base64Decode(node.child_value()));
        } catch (const Base64Error&) {
            // Translated so that callers see one exception type for a bad key, with the element's
            // name but not its content.
            throw CryptoError(std::string("Invalid RSA key text: ") + kKeyElements[i] +
                              " is not base64");
        }
        // Reads the bytes as a big-endian unsigned number, so leading zero bytes, such as the
        // padding GenerateRsaKeyPair writes, do not change the value.
        numbers[i].reset(BN_bin2bn(value.Get().data(), static_cast<int>(value.Size()), nullptr));
        if (!numbers[i] ||
            !OSSL_PARAM_BLD_push_BN(builder.get(), kKeyParams[i], numbers[i].get())) {
            throw CryptoError(OpenSslReason("Cannot build the RSA key"));
        }
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
    PkeyCtx context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    // The short circuit keeps a null array or context from reaching the calls that use them. `key`
    // starts as null so that EVP_PKEY_fromdata allocates a new key, which the returned Pkey then
    // owns.
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, params.get()) <= 0) {
        throw CryptoError(OpenSslReason("Invalid RSA key"));
    }
    buffer.Wipe();
    return Pkey(key);
}

// Maps a character to its six-bit value, or -1 outside the alphabet. '=' gives -1 too, which is
// how Base64Decode rejects padding in the middle of a text.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// Strips white space, checks length and padding, then feeds six bits per character into an
// accumulator and emits a byte whenever eight are ready. An empty or all-blank text gives an empty
// result.
Bytes Base64Decode(std::string_view text) {
    static constexpr const char* kInvalid =
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more "
        "than two padding characters, or an illegal character among the padding characters.";
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        compact.push_back(c);
    }
    if (compact.size() % 4 != 0) {
        throw Base64Error(
            "The input is not a valid Base-64 string as its length is not a multiple of 4.");
    }
    // Counts '=' from the end only. "TWE=" has one; "====" has four and is refused.
    std::size_t padding = 0;
    while (padding < compact.size() && compact[compact.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) throw Base64Error(kInvalid);
    Bytes out;
    out.reserve(compact.size() / 4 * 3);
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < compact.size() - padding; ++i) {
        const int value = Base64Value(compact[i]);
        if (value < 0) throw Base64Error(kInvalid);
        // For "TWE=": T (19) and W (22) make 1238 with 12 bits, so 1238 >> 4 = 77 is emitted and 4
        // bits stay. E (4) brings that to 10 bits, 79236 >> 2 = 19809, whose low byte is 97. The
        // result is "Ma". High bits that fall off the accumulator were emitted earlier, and spare
        // bits at the end are dropped.
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(accumulator >> bits));
        }
    }
    // ImportPrivateKeyXml sends the private key's numbers through here, so the compacted copy and
    // the last bits are cleared once the output is complete.
    SecureWipe(compact.data(), compact.size());
    SecureWipe(&accumulator, sizeof accumulator);
    return out;
}

// Packs three bytes into 24 bits and writes them as four characters. Missing bytes count as zero
// and their characters become '=': one leftover byte gives two characters and "==", two give three
// and "=". The reserve is exact, for example 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t chunk = (std::uint32_t{data[i]} << 16) |
                                    (i + 1 < size ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                    (i + 2 < size ? std::uint32_t{data[i + 2]} : 0);
        out.push_back(kAlphabet[(chunk >> 18) & 63]);
        out.push_back(kAlphabet[(chunk >> 12) & 63]);
        out.push_back(i + 1 < size ? kAlphabet[(chunk >> 6) & 63] : '=');
        out.push_back(i + 2 < size ? kAlphabet[chunk & 63] : '=');
    }
    return out;
}

namespace {

// With a well-formed key, OAEP fails to decode (or the sizes disagree) only when the key is not the
// one the course key was wrapped for; OpenSSL's own words name the padding, not the cause.
std::string KeyMismatch() {
    // The queued padding error is discarded, or the next OpenSslReason on this thread would report
    // it for an unrelated failure.
    ERR_clear_error();
    return "the private key does not match the one the course was packed for";
}

}  // namespace

// Imports the key anew on each call, sets the padding, then decrypts in two passes: the first asks
// for a buffer size, the second writes the plaintext. The padding and both hashes must stay equal
// to those in RsaOaepEncrypt, or nothing it wraps can be opened.
SecretBytes RsaOaepDecrypt(const Bytes& ciphertext, std::string_view keyXml) {
    Pkey key = ImportPrivateKeyXml(keyXml);
    PkeyCtx context(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) <= 0) {
        throw CryptoError(OpenSslReason("Cannot set up RSA decryption"));
    }
    // With a null output this call only reports the largest size the plaintext can need.
    std::size_t size = 0;
    if (EVP_PKEY_decrypt(context.get(), nullptr, &size, ciphertext.data(), ciphertext.size()) <=
        0) {
        throw CryptoError(KeyMismatch());
    }
    SecretBytes plain{Bytes(size)};
    // Counted before the attempt, so a decryption that fails is included; failures in the key
    // import, the setup or the size query are not.
    ++g_rsaOperations;
    if (EVP_PKEY_decrypt(context.get(), plain.Mutable().data(), &size, ciphertext.data(),
                         ciphertext.size()) <= 0) {
        throw CryptoError(KeyMismatch());
    }
    // The second call has set `size` to the true length. SecretBytes wipes by capacity, so the
    // part cut off here is still cleared later.
    plain.Mutable().resize(size);
    return plain;
}

std::uint64_t RsaPrivateOperationCount() { return g_rsaOperations.load(); }

namespace {

// The key length in bytes alone picks the variant; other lengths throw before a context is
// allocated.
const EVP_CIPHER* AesCbcFor(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            throw CryptoError("Specified key is not a valid size for this algorithm.");
    }
}

}  // namespace

AesCbcDecryptor::AesCbcDecryptor(const Bytes& key, const Bytes& iv) : _context(nullptr) {
    const EVP_CIPHER* cipher = AesCbcFor(key.size());
    if (iv.size() != 16) {
        throw CryptoError(
            "Specified initialization vector (IV) does not match the block size for this "
            "algorithm.");
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr ||
        EVP_DecryptInit_ex(context, cipher, nullptr, key.data(), iv.data()) != 1) {
        // A throwing constructor does not run the destructor, so the context is released by hand
        // here; freeing null is allowed.
        EVP_CIPHER_CTX_free(context);
        throw CryptoError(OpenSslReason("Cannot set up AES decryption"));
    }
    _context = context;
}

AesCbcDecryptor::~AesCbcDecryptor() {
    // Freeing the context clears its key schedule.
    EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(_context));
}

// Appends to `out`. While padding is on, the library holds back the last full block, since it may
// be the padded one: a first call with 32 bytes makes room for 48, writes 16 and trims `out` to
// 16. The extra 16 bytes cover a block held from an earlier call. A failure trims back to the
// length on entry.
void AesCbcDecryptor::Update(const std::uint8_t* data, std::size_t size, Bytes& out) {
    const std::size_t start = out.size();
    out.resize(start + size + 16);
    int written = 0;
    if (EVP_DecryptUpdate(static_cast<EVP_CIPHER_CTX*>(_context), out.data() + start, &written,
                          data, static_cast<int>(size)) != 1) {
        out.resize(start);
        throw CryptoError(OpenSslReason("AES decryption failed"));
    }
    out.resize(start + static_cast<std::size_t>(written));
}

// Releases the held block without its padding, which adds 0 to 15 bytes. It also fails when the
// total ciphertext was not a multiple of 16 bytes. The context is not set up again, so no further
// data can follow.
void AesCbcDecryptor::Final(Bytes& out) {
    const std::size_t start = out.size();
    out.resize(start + 16);
    int written = 0;
    auto* context = static_cast<EVP_CIPHER_CTX*>(_context);
    if (EVP_DecryptFinal_ex(context, out.data() + start, &written) != 1) {
        out.resize(start);
        ERR_clear_error();
        throw CryptoError("Padding is invalid and cannot be removed.");
    }
    out.resize(start + static_cast<std::size_t>(written));
}

std::size_t AesCbcDecryptor::DecryptWhole(const std::uint8_t* data, std::size_t size,
                                          std::uint8_t* out, std::size_t& decrypted) {
    auto* context = static_cast<EVP_CIPHER_CTX*>(_context);
    decrypted = 0;
    // The library counts in int; no course file comes near that.
    if (size > static_cast<std::size_t>(INT_MAX) - 16) {
        throw CryptoError("AES decryption failed: the ciphertext is too large");
    }
    // Decrypting in place works because output never runs ahead of input: 48 bytes yield 32 here
    // and at most 15 more from the final block.
    int written = 0;
    if (EVP_DecryptUpdate(context, out, &written, data, static_cast<int>(size)) != 1) {
        throw CryptoError(OpenSslReason("AES decryption failed"));
    }
    // Stored before the final step, so a padding failure still reports the plaintext already
    // written.
    decrypted = static_cast<std::size_t>(written);
    int last = 0;
    if (EVP_DecryptFinal_ex(context, out + decrypted, &last) != 1) {
        ERR_clear_error();
        throw CryptoError("Padding is invalid and cannot be removed.");
    }
    decrypted += static_cast<std::size_t>(last);
    return decrypted;
}

// Exports the numbers to XML at fixed widths, then the public half as PEM. `bits` has to be a
// multiple of 16; otherwise the rounded-down widths are too small for the numbers and the encoding
// throws.
RsaKeyPair GenerateRsaKeyPair(int bits) {
    Pkey key(EVP_RSA_gen(static_cast<unsigned>(bits)));
    if (!key) throw CryptoError(OpenSslReason("Cannot generate an RSA key"));
    std::string xml = "<RSAKeyValue>";
    // Walks the tables in the order the XML form lists its elements, with D last.
    // ImportPrivateKeyXml looks elements up by name and does not depend on it.
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 2u}) {
        // Null asks OpenSSL to allocate the number; `number` below takes ownership while `raw`
        // stays usable as a plain view.
        BIGNUM* raw = nullptr;
        if (EVP_PKEY_get_bn_param(key.get(), kKeyParams[i], &raw) != 1) {
            throw CryptoError(OpenSslReason("Cannot read the RSA key"));
        }
        Bignum number(raw);
        // The modulus and D take the key's byte length, the CRT values half of it.
        const int width = (i == 0 || i == 2) ? bits / 8 : (i == 1 ? BN_num_bytes(raw) : bits / 16);
        SecretBytes value{Bytes(static_cast<std::size_t>(width))};
        // Pads with leading zeros to the full width: for 2048 bits that is 256 bytes for the
        // modulus and D and 128 for the CRT values. A number too large for its width gives -1.
        if (BN_bn2binpad(raw, value.Mutable().data(), width) < 0) {
            throw CryptoError("Cannot encode the RSA key");
        }
        xml += std::string("<") + kKeyElements[i] + ">" + Base64Encode(value.Get()) + "</" +
               kKeyElements[i] + ">";
    }
    xml += "</RSAKeyValue>";
    RsaKeyPair pair{SecretString(xml), {}};
    SecureWipe(xml.data(), xml.size());

    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1) {
        throw CryptoError(OpenSslReason("Cannot write the public key"));
    }
    char* data = nullptr;
    // `data` points into the BIO's own memory, so the text is copied out before `bio` goes away.
    const long size = BIO_get_mem_data(bio.get(), &data);
    pair.PublicPem.assign(data, static_cast<std::size_t>(size));
    return pair;
}

// OAEP with SHA-1 takes 42 bytes of the modulus, so a 2048-bit key accepts at most 256 - 42 = 214
// bytes; longer input throws. This is meant for wrapping keys, not bulk data.
Bytes RsaOaepEncrypt(const Bytes& plaintext, std::string_view publicPem) {
    std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size())));
    Pkey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) throw CryptoError(OpenSslReason("Cannot read the public key"));
    PkeyCtx context(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) <= 0) {
        throw CryptoError(OpenSslReason("Cannot set up RSA encryption"));
    }
    std::size_t size = 0;
    if (EVP_PKEY_encrypt(context.get(), nullptr, &size, plaintext.data(), plaintext.size()) <= 0) {
        throw CryptoError(OpenSslReason("RSA encryption failed"));
    }
    Bytes out(size);
    if (EVP_PKEY_encrypt(context.get(), out.data(), &size, plaintext.data(), plaintext.size()) <=
        0) {
        throw CryptoError(OpenSslReason("RSA encryption failed"));
    }
    out.resize(size);
    return out;
}

Bytes AesCbcEncrypt(const Bytes& plaintext, const Bytes& key, const Bytes& iv) {
    const EVP_CIPHER* cipher = AesCbcFor(key.size());
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> context(EVP_CIPHER_CTX_new());
    if (!context || iv.size() != 16 ||
        EVP_EncryptInit_ex(context.get(), cipher, nullptr, key.data(), iv.data()) != 1) {
        throw CryptoError(OpenSslReason("Cannot set up AES encryption"));
    }
    // PKCS #7 always adds 1 to 16 bytes, so one extra block is enough: 5 bytes become 16, and 16
    // become 32.
    Bytes out(plaintext.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_EncryptUpdate(context.get(), out.data(), &written, plaintext.data(),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + written, &last) != 1) {
        throw CryptoError(OpenSslReason("AES encryption failed"));
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// Throws if the generator fails, so a caller does not get a buffer of zeros in place of random
// bytes.
Bytes RandomBytes(std::size_t count) {
    Bytes out(count);
    if (RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
        throw CryptoError(OpenSslReason("No random bytes"));
    }
    return out;
}

// The same key and salt with a different `info` give unrelated output, so one secret can serve
// several purposes. HKDF-SHA256 can produce at most 255 * 32 = 8160 bytes; a larger `length`
// throws.
SecretBytes HkdfSha256(const Bytes& key, std::string_view salt, std::string_view info,
                       std::size_t length) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free);
    Bytes out(length);
    std::size_t written = length;
    // The order matters: derive_init must run before the setters, and the derivation comes last.
    // `written` goes in as the wanted length and is compared on return, so a short result is
    // treated as a failure.
    if (!context || EVP_PKEY_derive_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(context.get(), key.data(), static_cast<int>(key.size())) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(context.get(),
                                    reinterpret_cast<const unsigned char*>(salt.data()),
                                    static_cast<int>(salt.size())) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(context.get(),
                                    reinterpret_cast<const unsigned char*>(info.data()),
                                    static_cast<int>(info.size())) <= 0 ||
        EVP_PKEY_derive(context.get(), out.data(), &written) <= 0 || written != length) {
        throw CryptoError(OpenSslReason("Cannot derive a key"));
    }
    return SecretBytes(std::move(out));
}

// SHA-256 gives 32 bytes, hence 64 characters, high nibble first: 0xA7 becomes "a7".
std::string HmacSha256Hex(const Bytes& key, const std::uint8_t* data, std::size_t size) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data, size, mac.data(),
             &length) == nullptr) {
        throw CryptoError(OpenSslReason("Cannot compute an HMAC"));
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[mac[i] >> 4];
        hex += kDigits[mac[i] & 15];
    }
    return hex;
}

}  // namespace golfview::platform
