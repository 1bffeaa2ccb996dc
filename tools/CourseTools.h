#pragma once

#include <string>

namespace golfview::tools {

struct InspectOptions {
    std::string Course;
    std::string PrivateKeyXml;
    std::string WrappedFile;
    bool Elevation = false;
    bool Records = false;
    bool Heights = false;
    bool Json = false;
    int Hole = 0;         // with --hole: the analysed hole in the output
    std::string SvgFile;  // with --svg: a picture of that hole from above
    bool Labels = false;  // with --labels: the hole's distance labels after the host path
    std::string PreferencesJson;  // more preferences for that load, as a JSON object
};

// Each returns the process exit status and writes one clear line to stderr on failure.
int Keygen(const std::string& privateOut, const std::string& publicOut);
int Pack(const std::string& source, const std::string& publicKeyFile, const std::string& destination,
         int aesBits);
int Inspect(const InspectOptions& options);

// The wrapped key and IV of a `pack` answer; true with both empty when no file is named.
bool ReadWrappedKeys(const std::string& file, std::string& encryptedKey, std::string& encryptedIV, std::string& error);

struct RenderOptions {
    std::string Course;
    std::string PrivateKeyXml;
    std::string WrappedFile;
    int Hole = 1;
    std::string PreferencesJson;  // more preferences for the load, as a JSON object
    int Width = 1280;
    int Height = 720;
    std::string Out;
};

// Loads the course through the host path on a headless renderer, waits for the hole and writes
// the main camera's view as PNG.
int Render(const RenderOptions& options);

}  // namespace golfview::tools
