// Course data figures on an 18-hole synthetic course with 50,000 measured elevation points,
// encrypted with AES-256: the whole course load, the elevation grid through the index against
// the reference search, decryption throughput, and RSA private-key operations per load.
#include "BenchCourse.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "coursedata/ElevationGrid.h"
#include "coursedata/ShapeFileParser.h"
#include "demo/CourseGenerator.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"
#include "platform/io/FileSystem.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace golfview;
using bench::Course;
using bench::EncryptedCourse;

// An engine with the loader, its log silenced.
struct LoaderRig {
    LoaderRig() : scope(engine) {
        engine.GetLog().AddSink([](std::string_view) {});
        engine.RegisterScene(0, "Bench", [](platform::Scene& scene) {
            scene.CreateRoot("loader").AddComponent<CourseShapeDataLoader>();
        });
        // The scene's builder adds the loader, so the scene is registered and loaded before
        // Instance() is asked for it.
        engine.LoadEntryScene(0);
        loader = CourseShapeDataLoader::Instance();
        loader->PrivateKey = Course().keys.PrivateXml;
    }
    // Declared before the scope, which is built on it: members are destroyed in reverse order, so
    // the scope ends while the engine still exists.
    platform::Engine engine;
    platform::Engine::Scope scope;
    CourseShapeDataLoader* loader = nullptr;
};

void BM_LoadCourseShapeData(benchmark::State& state) {
    // The course and the rig are made ahead of the loop, which keeps key generation, file writing
    // and engine start out of the measured time.
    const EncryptedCourse& course = Course();
    LoaderRig rig;
    std::uint64_t rsa = 0;
    std::size_t holes = 0;
    for (auto _ : state) {
        // The count runs on across loads, so one load's share is the difference of two readings.
        // It is overwritten each iteration: the counter reports the last load, not a sum.
        const auto before = platform::RsaPrivateOperationCount();
        auto info = rig.loader->LoadCourseShapeData(course.encrypted.string(), course.wrappedKey,
                                                    course.wrappedIV, true);
        rsa = platform::RsaPrivateOperationCount() - before;
        if (!info) throw std::runtime_error("the course did not load");
        holes = info->HoleItems.size();
        benchmark::DoNotOptimize(info);
    }
    state.counters["holes"] = static_cast<double>(holes);
    state.counters["rsa_ops_per_load"] = static_cast<double>(rsa);
}
BENCHMARK(BM_LoadCourseShapeData)->Unit(benchmark::kMillisecond);

// What a load costs when every file unwraps the key and IV itself, as without the session.
void BM_RsaOperationsWithoutSession(benchmark::State& state) {
    const EncryptedCourse& course = Course();
    LoaderRig rig;
    std::uint64_t rsa = 0;
    for (auto _ : state) {
        const auto before = platform::RsaPrivateOperationCount();
        // The parser is made from the private key inside the loop, and each Read gets the wrapped
        // key and IV again, so the unwrapping is part of what is timed and counted.
        const ShapeFileParser parser(course.keys.PrivateXml.View());
        for (const std::string& name : platform::ListFiles(course.encrypted.string())) {
            // The length test comes first because size() - 4 is unsigned and would wrap for a
            // shorter name, making substr throw. For "a.shp" the size is 5 and substr(1) gives
            // ".shp".
            if (name.size() > 4 && name.substr(name.size() - 4) == ".shp") {
                benchmark::DoNotOptimize(parser.Read((course.encrypted / name).string(),
                                                     course.wrappedKey, course.wrappedIV));
            }
        }
        rsa = platform::RsaPrivateOperationCount() - before;
    }
    state.counters["rsa_ops_per_load"] = static_cast<double>(rsa);
}
BENCHMARK(BM_RsaOperationsWithoutSession)->Unit(benchmark::kMillisecond)->Iterations(3);

struct GridInput {
    RecordList perimeter;
    std::vector<std::array<double, 3>> points;
};

// The input both searches are timed on, made once from the plain course so that they get the same
// perimeter and points. If making it throws, the static stays unset and the next call tries again.
const GridInput& Grid() {
    static const GridInput input = [] {
        GridInput g;
        LoaderRig rig;
        auto info = rig.loader->LoadCourseShapeData(Course().plain.string(), "", "", false);
        g.perimeter = *info->PerimeterShapeRecords;
        const std::string text = [] {
            const auto data =
                *platform::ReadWholeFile((Course().plain / "elevation_data.json").string()).Data;
            return std::string(data.begin(), data.end());
        }();
        for (const auto& c : Elevation::ParseHeightInfo(text).coordinates) {
            // Heights below the valid minimum are dropped here, before resampling; one equal to it
            // is kept.
            if (c[2] >= Elevation::ValidMinHeightValue) g.points.push_back(c);
        }
        // Both searches must agree node for node before either is timed.
        const auto fast =
            Elevation::ResampleGrid(g.perimeter, g.points, Elevation::NearestSearch::Index);
        const auto slow =
            Elevation::ResampleGrid(g.perimeter, g.points, Elevation::NearestSearch::BruteForce);
        // The comparison is exact, without a tolerance, so the index must give the reference's
        // very values.
        if (fast != slow) throw std::runtime_error("the index and the reference disagree");
        return g;
    }();
    return input;
}

void BM_ElevationGrid(benchmark::State& state) {
    // Fetched before the loop, since the first call loads the course and runs both searches once.
    const GridInput& g = Grid();
    const auto search = state.range(0) == 0 ? Elevation::NearestSearch::Index
                                            : Elevation::NearestSearch::BruteForce;
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto grid = Elevation::ResampleGrid(g.perimeter, g.points, search);
        nodes = grid.size();
        benchmark::DoNotOptimize(grid);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["points"] = static_cast<double>(g.points.size());
    state.SetLabel(state.range(0) == 0 ? "index" : "brute force");
}
BENCHMARK(BM_ElevationGrid)->Arg(0)->Unit(benchmark::kMillisecond);
// The iteration count is fixed at two for the brute-force search, where the index leaves it to the
// library.
BENCHMARK(BM_ElevationGrid)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// 16 x 1,048,576 = 16,777,216 bytes of plaintext, a whole number of 16-byte blocks.
constexpr std::size_t kCipherBench = 16u << 20;

const platform::Bytes& BenchKey() {
    static const platform::Bytes key(32, 7);
    return key;
}
const platform::Bytes& BenchIv() {
    static const platform::Bytes iv(16, 3);
    return iv;
}
// Encrypted once and shared by both decryption benchmarks, so their throughputs are over the same
// bytes.
const platform::Bytes& BenchCipher() {
    static const platform::Bytes cipher = [] {
        platform::Bytes plain(kCipherBench);
        // The cast keeps the low eight bits: i = 2 gives 262, stored as 6. As 131 is odd, all 256
        // byte values occur before the pattern repeats.
        for (std::size_t i = 0; i < kCipherBench; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 131);
        return platform::AesCbcEncrypt(plain, BenchKey(), BenchIv());
    }();
    return cipher;
}

// AES-256-CBC decryption of a 16 MiB course file, read and decrypted as a load does.
void BM_DecryptFileStream(benchmark::State& state) {
    const fs::path file =
        fs::temp_directory_path() / ("golfview-bench-16mib-" + std::to_string(::getpid()) + ".enc");
    const platform::Bytes& cipher = BenchCipher();
    // The stream is a temporary, closed at the end of this statement, so the file is flushed
    // before the first iteration reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(cipher.data()), static_cast<long>(cipher.size()));
    for (auto _ : state) {
        // A new stream each iteration, so the growth of its buffer is part of the figure, unlike
        // in the OpenSSL reference below.
        MemoryStream out;
        DecodeHelper::DecryptFileStream(file.string(), out, BenchKey(), BenchIv());
        // The length expected is that of the plaintext, without the padding that the ciphertext
        // carries.
        if (out.Length() != kCipherBench) throw std::runtime_error("decryption failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBench));
    fs::remove(file);
}
BENCHMARK(BM_DecryptFileStream)->Unit(benchmark::kMillisecond);

// The reference of the same run: OpenSSL's EVP AES-256-CBC over the same ciphertext already in
// memory, into a buffer already mapped, one update and the final block.
void BM_OpenSslAesCbcDecrypt(benchmark::State& state) {
    const platform::Bytes& cipher = BenchCipher();
    // Sized to the ciphertext, which is longer than the plaintext by its padding.
    platform::Bytes out(cipher.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int written = 0;
        int last = 0;
        // Initialising again each iteration resets the chaining to the IV, so one context serves
        // them all. The || chain runs the steps in order and stops at the first failure. The
        // update holds back the last block until the final call checks its padding: here it writes
        // 16,777,216 bytes, and the final call, finding a block of padding alone, adds 0.
        if (EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, BenchKey().data(),
                               BenchIv().data()) != 1 ||
            EVP_DecryptUpdate(context, out.data(), &written, cipher.data(),
                              static_cast<int>(cipher.size())) != 1 ||
            EVP_DecryptFinal_ex(context, out.data() + written, &last) != 1 ||
            static_cast<std::size_t>(written + last) != kCipherBench) {
            throw std::runtime_error("decryption failed");
        }
        benchmark::DoNotOptimize(out.data());
        // Together with the line above, this makes the compiler treat the decrypted bytes as read,
        // so the writes can't be dropped.
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBench));
}
BENCHMARK(BM_OpenSslAesCbcDecrypt)->Unit(benchmark::kMillisecond);

}  // namespace
