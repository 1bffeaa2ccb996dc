// view: the standalone viewer in a desktop window: the menu of demo courses, the course viewer,
// the test harness over the host-facing entry object and the Delaunay preview.
#include "commands/Commands.h"

#include "CourseKeys.h"
#include "demo/CourseTerrainLoader1.h"
#include "demo/DemoApp.h"
#include "demo/HostScript.h"
#include "demo/ViewScript.h"
#include "host/Viewer.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

namespace golfview::tools {
namespace {

// CLI11 fills these fields through references bound in AddViewCommand, so the object has to stay
// where it is until the command has run.
struct ViewOptions {
    std::string Course;  // empty: the menu
    std::string DataPath = "demo-out/courses";
    std::string AssetsPath;  // empty: DataPath (or the course's parent folder)
    std::string PrivateKeyFile;
    std::string PrivateKeyXml;
    std::string WrappedFile;  // the course is encrypted: opened through the harness
    std::string Location = "host";
    std::string ScriptFile;  // scripted controls, then quit
    int Width = 1280;
    int Height = 720;
    bool Headless = false;
    bool ListControls = false;  // print every screen's control names and exit
    bool TrueShape = false;     // holes in their true shapes
    bool GolferView = false;    // the golfer's view
    bool Force = false;         // screenshots replace existing files
};

// The host side of the viewer program: callbacks are printed.
class PrintingHost : public platform::HostBridge {
public:
    // Holds a pointer to the caller's counter, not a copy, so a line printed later shows the frame
    // of that moment. The counter must outlive the host, which is why both users declare it first.
    explicit PrintingHost(const long long* frame) : _frame(frame) {}
    void CallStatic(std::string_view, std::string_view method,
                    std::span<const double> arguments) override {
        std::cout << "frame " << *_frame << ": " << method;
        for (double a : arguments) std::cout << ' ' << fmt::format("{}", a);
        std::cout << '\n' << std::flush;
    }

private:
    const long long* _frame;
};

// Looks through the loaded scenes in order and returns the first match that is active and carries
// a button. Where a scene's match is hidden or has no button, the search moves on to the next
// scene. Null means the control cannot be clicked now.
platform::UiButton* FindButton(platform::Engine& engine, std::string_view name) {
    for (platform::Scene* scene : engine.LoadedScenes()) {
        platform::SceneObject* object = scene->Find(name);
        if (object != nullptr && object->ActiveInHierarchy()) {
            if (auto* button = object->GetComponent<platform::UiButton>()) return button;
        }
    }
    return nullptr;
}

// The controls shown now, in scene order.
std::vector<const platform::UiButton*> ShownButtons(platform::Engine& engine) {
    std::vector<const platform::UiButton*> shown;
    for (platform::Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            std::vector<platform::UiButton*> buttons;
            root->GetComponentsInChildren(buttons);
            for (const platform::UiButton* button : buttons) {
                // The same test of visibility as in FindButton, so a script is not offered the
                // name of a hidden control.
                if (button->Owner().ActiveInHierarchy()) shown.push_back(button);
            }
        }
    }
    return shown;
}

// The names are copied, so the list stays valid after a click has replaced the scene. Two controls
// of one name both appear.
std::vector<std::string> ShownControls(platform::Engine& engine) {
    std::vector<std::string> names;
    for (const platform::UiButton* button : ShownButtons(engine))
        names.push_back(button->Owner().Name());
    return names;
}

// The viewer of the window's size and frame, without a key.
ViewerConfig WindowViewerConfig(const ViewOptions& options) {
    // Shared by ListControls and View, so both lay out their screens at the same size. View adds
    // the key itself.
    ViewerConfig config;
    config.Width = options.Width;
    config.Height = options.Height;
    config.TrueShape = options.TrueShape;
    config.GolferView = options.GolferView;
    return config;
}

// Every screen of the viewer with the controls a script can click on it, from the viewer itself.
int ListControls(const demo::DemoAppConfig& config, const ViewOptions& options) {
    // Nothing advances this counter, so a host callback during the listing is printed as frame 0.
    long long frame = 0;
    PrintingHost host(&frame);
    Viewer viewer(WindowViewerConfig(options), &host);
    platform::Engine& engine = viewer.GetEngine();
    platform::Engine::Scope scope(engine);
    // The captured lines are not printed here, unlike in View.
    platform::LogCapture quiet(engine.GetLog());
    demo::InstallDemoScenes(viewer, config);
    // The installed scenes get a few frames before the first switch, and each screen gets the same
    // below before its controls are read.
    for (int i = 0; i < 3; ++i) viewer.Tick(1.0 / 60.0);
    for (const std::string& screen : demo::DemoSceneNames(config)) {
        // A screen that cannot be loaded is passed over, and the command still ends with 0.
        if (!engine.LoadSceneSingle(screen)) continue;
        for (int i = 0; i < 3; ++i) viewer.Tick(1.0 / 60.0);
        std::cout << screen << ": " << demo::JoinedNames(ShownControls(engine)) << '\n';
    }
    return 0;
}

// The window (or the headless frame) as the script drives it.
struct WindowScriptTarget : demo::ViewScriptTarget {
    // Runs one whole frame and tells whether the window is still open. This and the references
    // below lead to locals of View, so the target shows live counts and must not outlive that
    // call.
    std::function<bool()> frame;
    const long long& frames;
    const int& built;
    platform::Engine& engine;
    platform::GlRenderer& gl;
    bool headless;
    bool replace;  // screenshots replace existing files
    WindowScriptTarget(std::function<bool()> f, const long long& n, const int& b,
                       platform::Engine& e, platform::GlRenderer& g, bool h, bool r)
        : frame(std::move(f)), frames(n), built(b), engine(e), gl(g), headless(h), replace(r) {}
    bool Frame() override { return frame(); }
    long long FrameNumber() const override { return frames; }
    int HolesBuilt() const override { return built; }
    bool Click(const std::string& name) override {
        platform::UiButton* button = FindButton(engine, name);
        // No frame has run at this point, so a failed click leaves the frame count unchanged.
        if (button == nullptr) return false;
        // Where it was drawn last (a button of a bar lies away from its anchor), else its
        // anchor.
        const bool drawn = button->DrawnMax.x > button->DrawnMin.x;
        // The middle of the drawn rectangle: drawn from x 100 to 180, the pointer goes to 140.
        // With no drawn width the anchor is scaled by the frame's size, so an anchor x of 0.5 in a
        // frame 1280 wide gives 640.
        const platform::Vector2 at =
            drawn ? (button->DrawnMin + button->DrawnMax) * 0.5f
                  : platform::Vector2{button->Anchor.x * static_cast<float>(gl.Width()),
                                      button->Anchor.y * static_cast<float>(gl.Height())};
        // Over it, pressed, released: the press lands as a click on the control.
        gl.SetPointer(at, false);
        // Input is fed to the engine once a frame, so each pointer state needs a frame of its own.
        // Set without frames between them, only the last state would be seen and no press would
        // happen. A click therefore takes three frames.
        frame();
        gl.SetPointer(at, true);
        frame();
        gl.SetPointer(at, false);
        frame();
        gl.ReleasePointer();
        return true;
    }
    std::vector<std::string> Controls() const override { return ShownControls(engine); }
    std::vector<std::string> ControlPlaces() const override {
        std::vector<std::string> places;
        for (const platform::UiButton* b : ShownButtons(engine)) {
            // The rectangle dates from the last drawing, and Click aims at the middle of the same
            // one.
            places.push_back(fmt::format("{} {} {} {} {}", b->Owner().Name(), b->DrawnMin.x,
                                         b->DrawnMin.y, b->DrawnMax.x, b->DrawnMax.y));
        }
        return places;
    }
    bool Screenshot(const std::string& file, std::string& error) override {
        // Without a window the picture comes from the renderer's own frame, after one more frame
        // has brought it up to date.
        if (headless) {
            frame();
            return gl.WritePng(file, replace, error);
        }
        // The capture must be asked for before the frame, because the frame ends by presenting the
        // window and that is when the pixels are taken.
        gl.CaptureWindowOnPresent();
        frame();
        int w = 0, h = 0;
        const auto& pixels = gl.WindowPixels(w, h);
        return platform::GlRenderer::WritePng(file, w, h, pixels, replace, error);
    }
    // Returns the size really reached, which may differ from the one asked for if the window
    // manager refuses it or the wait runs out.
    std::pair<int, int> Resize(int width, int height) override {
        if (headless) {
            gl.Resize(width, height);
        } else {
            gl.ResizeWindow(width, height);
        }
        // The window manager takes a few frames to hand over the new size.
        bool open = true;
        // Runs no frame if the size already fits, and at most 30 otherwise, about half a second of
        // scripted time. A closed window ends the wait early.
        for (int i = 0; i < 30 && open && (gl.Width() != width || gl.Height() != height); ++i)
            open = frame();
        return {gl.Width(), gl.Height()};
    }
};

// Settles everything that can fail on the options alone before it opens a renderer, then builds
// the viewer and runs it by script or by hand. The locals are destroyed in reverse order, and
// several of them rely on that, so take care when moving a declaration.
int View(ViewOptions& options) {
    if (!TakePrivateKey(options.PrivateKeyFile, options.PrivateKeyXml)) return kFailed;
    demo::DemoAppConfig config;
    config.Course = options.Course;
    config.GolferView = options.GolferView;
    config.DataPath = options.DataPath;
    config.AssetsPath = options.AssetsPath.empty() ? options.DataPath : options.AssetsPath;
    if (!config.Course.empty()) {
        if (!std::filesystem::is_directory(config.Course))
            return Fail(config.Course + " is not a course folder");
        if (options.AssetsPath.empty()) {
            // Without --assets, the course's neighbours are the harness's courses: "courses/links"
            // gives "courses", while a bare "links" has no parent part and gives ".".
            const std::filesystem::path parent = std::filesystem::path(config.Course).parent_path();
            config.AssetsPath = parent.empty() ? std::string(".") : parent.string();
        }
    }

    // Done before the wrapped keys are read and the renderer is made, so listing the controls
    // opens no window.
    if (options.ListControls) return ListControls(config, options);
    std::string error;
    if (!options.WrappedFile.empty()) {
        if (config.Course.empty()) return Fail("--wrapped needs the course it unlocks");
        if (!ReadWrappedKeys(options.WrappedFile, config.EncryptedKey, config.EncryptedIV,
                             config.IntegrityMac, error))
            return Fail(error);
    }
    // Declared before the viewer so that it is destroyed after it: the engine's render hook below
    // uses this renderer by reference.
    std::unique_ptr<platform::GlRenderer> gl =
        options.Headless
            ? platform::GlRenderer::CreateHeadless(options.Width, options.Height, error)
            : platform::CreateDesktopWindowRenderer(options.Width, options.Height, "golfview",
                                                    error);
    if (!gl) return Fail("cannot open the viewer: " + error);

    long long frame = 0;
    PrintingHost host(&frame);
    ViewerConfig viewerConfig = WindowViewerConfig(options);
    // The key goes into the configuration only here, and the configuration is then moved into the
    // viewer, not copied.
    viewerConfig.PrivateKeyXml = platform::SecretString(options.PrivateKeyXml);
    Viewer viewer(std::move(viewerConfig), &host);
    platform::Engine& engine = viewer.GetEngine();
    platform::Engine::Scope scope(engine);
    std::unique_ptr<platform::LocationService> location;
    auto log = [](const std::string& line) { std::cout << "log: " << line << '\n' << std::flush; };
    if (!demo::MakeLocationSource(options.Location, engine, log, location)) {
        return Fail("unknown location source '" + options.Location + "'");
    }
    // Declared after the location service, so its destructor runs first and the engine lets go of
    // the service before that is freed. The viewer was declared earlier and outlives both. It also
    // covers the early return for an unreadable script.
    struct LocationReset {
        platform::Engine& engine;
        ~LocationReset() { engine.SetLocation(nullptr); }
    } locationReset{engine};
    platform::LogCapture capture(engine.GetLog());
    std::size_t logged = 0;
    engine.SetRenderHook([&] { gl->RenderCameras(engine); });
    // Raised by both callbacks below and read by the script target through a reference, so a
    // script sees builds from either view in one count.
    int holesBuilt = 0;
    // The harness's hole view reports its builds here, the course viewer through HoleBuilt.
    viewer.ObserveHoleBuilds([&](int change) {
        // Only a negative change counts as a finished build; others are ignored, so one build is
        // not counted twice.
        if (change >= 0) return;
        ++holesBuilt;
        std::cout << "frame " << frame << ": hole built\n" << std::flush;
    });
    demo::InstallDemoScenes(viewer, config);

    bool open = true;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    auto runFrame = [&] {
        // Comes before the tick so that a pointer state set by the script acts in this very frame.
        gl->FeedInput(engine.GetInput());
        // Scripted runs step a fixed sixtieth; a person at the window gets the real time.
        const Clock::time_point now = Clock::now();
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        // Real time is capped at a tenth of a second, so a stall of two seconds moves the view on
        // by only 0.1. In a scripted run 60 frames are one second however fast the machine is,
        // which keeps its timing repeatable.
        viewer.Tick(options.ScriptFile.empty() ? std::min(real, 0.1) : 1.0 / 60.0);
        // Counted after the tick, so callbacks during the first tick are printed as frame 0.
        ++frame;
        // Looked up again each frame because the loader can appear or be replaced as scenes
        // change. The callback is set only where there is none, so a new loader gets one and a
        // handler already there is kept.
        if (CourseTerrainLoader1* course = CourseTerrainLoader1::Instance()) {
            if (!course->HoleBuilt) {
                course->HoleBuilt = [&](int hole) {
                    ++holesBuilt;
                    std::cout << "frame " << frame << ": hole " << hole << " built\n" << std::flush;
                };
            }
        }
        for (; logged < capture.Lines().size(); ++logged) log(capture.Lines()[logged]);
        // Present stands first so that it runs in any case, and the old value keeps a closed
        // window closed.
        if (!options.Headless) open = gl->Present() && open;
    };

    // Only closing the window ends this loop. A headless run never clears the flag, which is why
    // --headless requires --script.
    if (options.ScriptFile.empty()) {
        while (open) runFrame();
        return 0;
    }
    const auto text = ReadScript(options.ScriptFile, error);
    if (!text) return Fail(error);
    std::istringstream script(*text);

    WindowScriptTarget target(
        [&] {
            runFrame();
            return open;
        },
        frame, holesBuilt, engine, *gl, options.Headless, options.Force);
    // The script's result becomes the command's exit code.
    return demo::RunViewScript(script, options.ScriptFile, target, std::cout, std::cerr);
}

}  // namespace

Command AddViewCommand(CLI::App& app) {
    // Shared with the returned lambda, because parsing and running both happen after this function
    // has returned.
    auto options = std::make_shared<ViewOptions>();
    CLI::App* command = app.add_subcommand(
        "view", "Open the standalone viewer in a window (the menu without a course)");
    command->add_option("COURSE", options->Course,
                        "A course folder of plain shapefiles to view at once");
    command->add_option("--data", options->DataPath, "The folder of the menu's demo courses");
    command->add_option("--assets", options->AssetsPath,
                        "The folder of the harness's courses (default: --data)");
    AddTrueShapeFlag(command, options->TrueShape);
    AddGolferViewFlag(command, options->GolferView);
    AddPrivateKeyOption(command, options->PrivateKeyFile,
                        "The viewer's private key (XML), for encrypted courses");
    AddWrappedOption(command, options->WrappedFile,
                     "The JSON that pack printed: COURSE is encrypted and opens in the harness");
    command->add_option("--location", options->Location,
                        "Where fixes come from: host, gpsd[:PORT] or nmea:FILE");
    command->add_option("--width", options->Width, "Window width")->check(CLI::Range(64, 8192));
    command->add_option("--height", options->Height, "Window height")->check(CLI::Range(64, 8192));
    command->add_option("--script", options->ScriptFile,
                        "Run scripted controls (frames N, wait-built, click NAME, screenshot FILE, "
                        "resize W H, quit), then exit");
    command->add_flag("--headless", options->Headless, "Render off screen (needs --script)")
        ->needs("--script");
    command->add_flag("--force", options->Force, "Let screenshots replace existing files");
    command->add_flag("--list-controls", options->ListControls,
                      "Print the names of the controls a script can click, and exit");
    Example(command, "golfview view course --headless --script tour.viewscript");
    return {command, [options] { return View(*options); }};
}

}  // namespace golfview::tools
