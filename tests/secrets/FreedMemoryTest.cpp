// Key material is wiped before its memory goes back: while an encrypted course loads through
// the host path, every block this program frees (through operator delete, OpenSSL's and
// pugixml's allocators) is searched for the raw AES key and IV and the private key's secret
// numbers. Built as its own program, because it replaces the global allocation functions.
#include "demo/CourseGenerator.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/HostBridge.h"
#include "platform/io/FileSystem.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <openssl/crypto.h>
#include <pugixml.hpp>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

struct Needle {
    unsigned char bytes[64];
    std::size_t size = 0;
    const char* label = "";
};
// Plain arrays: the search must not allocate.
Needle g_needles[16];
std::atomic<int> g_needleCount{0};
std::atomic<bool> g_watching{false};
std::atomic<int> g_found{0};
const char* g_foundLabel = nullptr;
std::atomic<long long> g_blocksSearched{0};

void Search(void* block) {
    if (block == nullptr || !g_watching.load(std::memory_order_relaxed)) return;
    const std::size_t size = malloc_usable_size(block);
    g_blocksSearched.fetch_add(1, std::memory_order_relaxed);
    for (int i = 0; i < g_needleCount.load(); ++i) {
        const Needle& n = g_needles[i];
        if (n.size > 0 && size >= n.size && memmem(block, size, n.bytes, n.size) != nullptr) {
            if (g_found.fetch_add(1) == 0) g_foundLabel = n.label;
        }
    }
}

void* CryptoMalloc(std::size_t n, const char*, int) { return std::malloc(n); }
void* CryptoRealloc(void* p, std::size_t n, const char*, int) {
    // A move leaves the old block behind with its bytes: search it as if freed.
    Search(p);
    return std::realloc(p, n);
}
void CryptoFree(void* p, const char*, int) {
    Search(p);
    std::free(p);
}
void* PugiAllocate(std::size_t n) { return std::malloc(n); }
void PugiDeallocate(void* p) {
    Search(p);
    std::free(p);
}

// Before main, before OpenSSL allocates anything.
const bool g_hooked = [] {
    CRYPTO_set_mem_functions(CryptoMalloc, CryptoRealloc, CryptoFree);
    pugi::set_memory_management_functions(PugiAllocate, PugiDeallocate);
    return true;
}();

void AddNeedle(const golfview::platform::Bytes& bytes, const char* label) {
    const int i = g_needleCount.load();
    Needle& n = g_needles[i];
    n.size = std::min(bytes.size(), sizeof n.bytes);
    std::memcpy(n.bytes, bytes.data(), n.size);
    n.label = label;
    g_needleCount.store(i + 1);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    Search(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace golfview {
namespace {

class Quiet : public platform::HostBridge {
public:
    void CallStatic(std::string_view, std::string_view method, std::span<const double>) override {
        if (method == "orbelHoleLoaded") ++Loaded;
    }
    int Loaded = 0;
};

std::string Element(const std::string& xml, const std::string& name) {
    const auto from = xml.find("<" + name + ">") + name.size() + 2;
    return xml.substr(from, xml.find("</" + name + ">") - from);
}

TEST(FreedMemoryTest, NoKeyMaterialInAnyBlockFreedDuringAnEncryptedLoad) {
    ASSERT_TRUE(g_hooked);
    namespace fs = std::filesystem;
    const fs::path root =
        fs::path(::testing::TempDir()) / ("golfview-freed-" + std::to_string(::getpid()));
    demo::CourseOptions options;
    options.Holes = 2;
    options.ElevationPoints = 500;
    demo::WriteCourse((root / "plain").string(), options);
    std::string privateXml, wrappedKey, wrappedIV;
    {
        const platform::RsaKeyPair pair = platform::GenerateRsaKeyPair();
        const platform::Bytes key = platform::RandomBytes(32);
        const platform::Bytes iv = platform::RandomBytes(16);
        privateXml = std::string(pair.PrivateXml.View());
        wrappedKey = platform::Base64Encode(platform::RsaOaepEncrypt(key, pair.PublicPem));
        wrappedIV = platform::Base64Encode(platform::RsaOaepEncrypt(iv, pair.PublicPem));
        fs::create_directories(root / "packed");
        for (const std::string& name : platform::ListFiles((root / "plain").string())) {
            const fs::path from = root / "plain" / name;
            if (from.extension() != ".shp" && from.extension() != ".dbf") continue;
            const auto cipher =
                platform::AesCbcEncrypt(*platform::ReadWholeFile(from.string()).Data, key, iv);
            std::ofstream(root / "packed" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(cipher.data()),
                       static_cast<std::streamsize>(cipher.size()));
        }
        AddNeedle(key, "the AES key");
        AddNeedle(iv, "the AES IV");
        for (const char* part : {"D", "P", "Q", "DP", "DQ", "InverseQ"}) {
            // The secret numbers as bytes, and as the base64 text of the XML.
            AddNeedle(platform::Base64Decode(Element(privateXml, part)), part);
            const std::string text = Element(privateXml, part).substr(0, 48);
            AddNeedle(platform::Bytes(text.begin(), text.end()), part);
        }
    }
    const std::string load = R"({"FilesPath": ")" + (root / "packed").string() +
                             R"(", "EncryptedKey": ")" + wrappedKey + R"(", "EncryptedIV": ")" +
                             wrappedIV + R"(", "HoleNumber": 1})";

    Quiet host;
    int loaded = 0;
    {
        ViewerConfig config;
        config.PrivateKeyXml = platform::SecretString(privateXml);
        g_watching = true;
        Viewer viewer(std::move(config), &host);
        platform::Engine::Scope scope(viewer.GetEngine());
        viewer.Controller().Load3DView(load);
        for (int f = 0; f < 600 && host.Loaded == 0; ++f) viewer.Tick(1.0 / 60.0);
        // A load with a key wrapped for nobody: the failure paths free their buffers too.
        viewer.Controller().Load3DView(
            R"({"FilesPath": ")" + (root / "packed").string() +
            R"(", "EncryptedKey": "AAAA", "EncryptedIV": "AAAA", "HoleNumber": 1})");
        for (int f = 0; f < 60; ++f) viewer.Tick(1.0 / 60.0);
        loaded = host.Loaded;
    }
    g_watching = false;
    // The test's own copy of the private key text is not the viewer's to wipe.
    platform::SecureWipe(privateXml.data(), privateXml.size());
    fs::remove_all(root);
    EXPECT_EQ(loaded, 1);
    EXPECT_GT(g_blocksSearched.load(), 1000);
    EXPECT_EQ(g_found.load(), 0) << "a freed block held " << (g_foundLabel ? g_foundLabel : "?");
}

}  // namespace
}  // namespace golfview
