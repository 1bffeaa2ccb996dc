/*
 * Prepares and opens one hole for off-screen drawing in two stages. PrepareHoleLoad turns the
 * options into a HoleLoad without creating a renderer, so bad input fails early; LoadHeadlessHole
 * then builds renderer and host and sends those preferences. Both stop at the first failure and
 * leave its reason in `error`.
 */
#include "HeadlessHole.h"

#include "CommandLine.h"
#include "CourseKeys.h"

#include <filesystem>

namespace golfview::tools {

std::optional<HoleLoad> PrepareHoleLoad(const HoleViewOptions& options, std::string& error) {
    HoleLoad load;
    std::string integrityMac;
    if (!ReadWrappedKeys(options.WrappedFile, load.EncryptedKey, load.EncryptedIV, integrityMac,
                         error))
        return std::nullopt;
    // The MAC is not kept in HoleLoad, so it has to be handed over here together with the key and
    // IV.
    auto prefs =
        HostPath::Preferences(options.Course, options.Hole,
                              options.ElevationAids ? WithElevationAids(options.PreferencesJson)
                                                    : options.PreferencesJson,
                              load.EncryptedKey, load.EncryptedIV, error, integrityMac);
    if (!prefs) return std::nullopt;
    load.Preferences = std::move(*prefs);
    if (!std::filesystem::is_directory(options.Course)) {
        error = options.Course + " is not a course folder";
        return std::nullopt;
    }
    if (auto locked =
            EncryptedWithoutKey(options.Course, options.PrivateKeyXml, options.WrappedFile)) {
        error = std::move(*locked);
        return std::nullopt;
    }
    return load;
}

bool LoadHeadlessHole(const HoleViewOptions& options, const HoleLoad& load, HeadlessHole& hole,
                      std::string& error) {
    hole.Gl = platform::GlRenderer::CreateHeadless(options.Width, options.Height, error);
    if (!hole.Gl) {
        error = "no OpenGL ES: " + error;
        return false;
    }
    hole.Host = std::make_unique<HostPath>(options.PrivateKeyXml, options.Width, options.Height,
                                           options.TrueShape, options.GolferView);
    // The hook holds a reference to `hole`, so the caller must keep that object in place, neither
    // moved nor destroyed, while the engine can still call it. It is set before LoadHole so that
    // frames rendered during the load can be drawn too.
    hole.GetEngine().SetRenderHook([&hole] { hole.Draw(); });
    if (!hole.Host->LoadHole(load.Preferences, 600, error)) {
        error = options.Course + ": " + error;
        return false;
    }
    return true;
}

}  // namespace golfview::tools
