// A script of the standalone viewer (`golfview view --script`) against a stand-in for its window:
// any lines give a bounded run and either the end of the script or one named bad line.
#include "demo/ViewScript.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

class StandIn : public golfview::demo::ViewScriptTarget {
public:
    bool Frame() override { return ++_frames < 5'000'000; }
    long long FrameNumber() const override { return _frames; }
    int HolesBuilt() const override { return static_cast<int>(_frames / 90); }
    bool Click(const std::string& name) override {
        _frames += 3;
        return name == "Next" || name == "Prev" || name == "Close";
    }
    std::vector<std::string> Controls() const override { return {"Next", "Prev", "Close"}; }
    std::vector<std::string> ControlPlaces() const override { return {"Next 1 2 3 4"}; }
    bool Screenshot(const std::string&, std::string&) override { return Frame(); }
    std::pair<int, int> Resize(int width, int height) override {
        Frame();
        return {width, height};
    }

private:
    long long _frames = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, err;
    StandIn target;
    golfview::demo::RunViewScript(script, "fuzz.viewscript", target, out, err);
    return 0;
}
