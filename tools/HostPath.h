#pragma once

#include "host/Viewer.h"
#include "platform/base/Log.h"
#include "platform/engine/HostBridge.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace golfview::tools {

// A viewer driven as a host drives it, for the tools that show a hole: it loads the course with
// the given preferences and runs frames until the hole has loaded.
class HostPath : public platform::HostBridge {
public:
    HostPath(const std::string& privateKeyXml, int width, int height, bool trueShape,
             bool golferView = false);

    // The load preferences: `extraJson` (a JSON object, may be empty) with the course folder,
    // the hole and the wrapped key and IV set (and the integrity record's MAC, when given).
    // Empty with the reason in `error` when the extra text is not a JSON object.
    static std::optional<std::string> Preferences(const std::string& course, int hole,
                                                  const std::string& extraJson,
                                                  const std::string& encryptedKey,
                                                  const std::string& encryptedIV,
                                                  std::string& error,
                                                  const std::string& integrityMac = {});

    // Sends the load and runs up to `maxFrames` frames for the hole; false with the first log
    // line of the load (and the file it names) in `error` as soon as the load has failed.
    bool LoadHole(const std::string& preferencesJson, int maxFrames, std::string& error);
    // The hole numbers of the course loaded; false with the reason when it lacks `hole`.
    std::vector<int> HoleNumbers() const;
    bool CheckHole(int hole, std::string& error) const;
    // Sends a hole change (the preferences with another hole) and runs frames until it has loaded.
    bool ShowHole(const std::string& preferencesJson, int maxFrames, std::string& error);
    void Frames(int n, double seconds = 1.0 / 60.0);
    // Runs `n` frames with `render` (the engine's render hook) kept for the last two only: the
    // camera settles without the cost of drawing what nobody sees.
    void Settle(int n, std::function<void()> render);

    Viewer& GetViewer() { return *_viewer; }

    void CallStatic(std::string_view className, std::string_view method,
                    std::span<const double> arguments) override;

private:
    std::string FirstCause() const;

    bool _loaded = false;
    std::unique_ptr<Viewer> _viewer;
    std::unique_ptr<platform::Engine::Scope> _scope;
    std::unique_ptr<platform::LogCapture> _log;
};

}  // namespace golfview::tools
