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
};

// Each returns the process exit status and writes one clear line to stderr on failure.
int Keygen(const std::string& privateOut, const std::string& publicOut);
int Pack(const std::string& source, const std::string& publicKeyFile, const std::string& destination,
         int aesBits);
int Inspect(const InspectOptions& options);

}  // namespace golfview::tools
