#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golfview::demo {

// Courses the stress run sends the viewer to.
struct StressCourses {
    std::string Plain;      // a plain course folder
    std::string Encrypted;  // the same course encrypted, with its wrapped key and IV
    std::string EncryptedKey, EncryptedIV;
    std::string OtherKey;  // the AES key wrapped for another RSA key pair
    std::string Foreign;   // a folder of files that are no course
    std::string PrivateKeyXml;
};

struct StressResult {
    long long Steps = 0;
    long long Loads = 0, Unloads = 0, HoleChanges = 0, Frames = 0;
    long long HoleLoadedCallbacks = 0, HoleUnloadedCallbacks = 0;
    long long HoleBuildsStarted = 0;
    long long AcceptedUnloads = 0;
    int MostBuildsAtOnce = 0;
    // Each broken invariant, with the step and seed that broke it.
    std::vector<std::string> Failures;
};

// A seeded, reproducible run of random host messages (valid, invalid and null JSON, missing and
// foreign course folders, wrong keys), frames, taps, drags, GPS fixes and next/previous clicks
// against one viewer, checking after every step that no two hole builds run at once and that
// the host never hears of more loaded holes than builds were started; at the end every unload
// the viewer took must have been answered.
StressResult RunLifecycleStress(const StressCourses& courses, std::uint64_t seed, int steps);

}  // namespace golfview::demo
