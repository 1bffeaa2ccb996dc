/*
 * Locates, reads and parses the fixture files, throwing when the folder is not configured or a
 * file cannot be opened.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace golfview::testing {

// The folder of fixtures made by tests/data/make_fixtures.py.
inline std::string FixturePath(const std::string& name = "") {
    const char* root = std::getenv("GOLFVIEW_FIXTURES");
    if (root == nullptr) throw std::runtime_error("GOLFVIEW_FIXTURES is not set");
    // Without a name the result is the folder itself, with no trailing slash.
    return name.empty() ? std::string(root) : std::string(root) + "/" + name;
}

inline std::string ReadText(const std::string& path) {
    // Binary mode keeps line endings exactly as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline nlohmann::json FixtureManifest() {
    return nlohmann::json::parse(ReadText(FixturePath("fixtures.json")));
}

}  // namespace golfview::testing
