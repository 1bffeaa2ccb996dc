// The golfview command-line program.
#include "demo/HostScript.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

// The private key comes from --private-key or from the file GOLFVIEW_PRIVATE_KEY_FILE names.
std::optional<std::string> ReadPrivateKey(const std::string& option, std::string& error) {
    std::string path = option;
    if (path.empty()) {
        if (const char* env = std::getenv("GOLFVIEW_PRIVATE_KEY_FILE")) path = env;
    }
    if (path.empty()) return std::string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the private key file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"golfview: try golf courses without a host"};
    app.require_subcommand(1);

    std::string scriptPath;
    std::string privateKeyPath;
    CLI::App* hostScript =
        app.add_subcommand("host-script", "Run a script of host messages and frames, printing "
                                          "every host callback as it happens");
    hostScript->add_option("FILE", scriptPath, "The script")->required();
    hostScript->add_option("--private-key", privateKeyPath, "The viewer's private key (XML)");

    CLI11_PARSE(app, argc, argv);

    if (hostScript->parsed()) {
        std::string error;
        auto key = ReadPrivateKey(privateKeyPath, error);
        if (!key) {
            std::cerr << "golfview: " << error << '\n';
            return 1;
        }
        std::ifstream script(scriptPath);
        if (!script) {
            std::cerr << "golfview: cannot read the script " << scriptPath << '\n';
            return 1;
        }
        golfview::demo::HostScriptOptions options;
        options.PrivateKeyXml = std::move(*key);
        return golfview::demo::RunHostScript(script, std::cout, std::cerr, options);
    }
    return 0;
}
