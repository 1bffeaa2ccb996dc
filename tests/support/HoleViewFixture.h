#pragma once

#include "demo/CourseGenerator.h"
#include "geo/ProjectionHelper.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/Viewer.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

// The hole view's fixtures, shared by the tests of the hole view and of its position parts: a
// suite spread over several files needs one fixture class.
namespace golfview::testing {

// A make-course course on disk, loaded through the host path of a viewer without a window.
class HoleViewTest : public ::testing::Test {
protected:
    explicit HoleViewTest(ViewerConfig config = {})
        : viewer(std::move(config), &host),
          scope(viewer.GetEngine()),
          log(viewer.GetEngine().GetLog()) {}

    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    void WriteCourse(int holes) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            (std::filesystem::path(::testing::TempDir()) /
             ("golfview-holeview-" + std::string(test->name()) + "-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(folder);
        demo::CourseOptions options;
        options.Holes = holes;
        options.ElevationPoints = 3000;
        options.Seed = 3;
        demo::WriteCourse(folder, options);
    }

    std::string CourseJson(int hole, const std::string& extra = "") const {
        return R"({"FilesPath": ")" + folder + R"(", "HoleNumber": )" + std::to_string(hole) +
               R"(, "DistanceUnit": 1)" + extra + "}";
    }

    std::size_t Loaded() const {
        return std::count(host.Calls.begin(), host.Calls.end(), "orbelHoleLoaded()");
    }

    // Ticks until the n-th hole-loaded callback; false when it does not come.
    bool WaitForLoads(std::size_t n, int maxFrames = 200) {
        for (int i = 0; i < maxFrames && Loaded() < n; ++i) viewer.Tick(1.0 / 60.0);
        return Loaded() >= n;
    }

    CourseTerrainLoader& Loader() {
        CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        if (loader == nullptr) throw std::logic_error("no hole view");
        return *loader;
    }

    // The hole a position lies on: the nearest green centre of the loaded course.
    int NearestHole(const platform::Vector3& p) {
        int best = 0;
        float bestDistance = 1e30f;
        for (const auto& [number, hole] : Loader().CourseSceneData()->HoleItems) {
            for (const platform::Vector3& c : hole.GreenCenterPoints) {
                const float d = glm::length(platform::Vector3(c.x - p.x, 0, c.z - p.z));
                if (d < bestDistance) bestDistance = d, best = number;
            }
        }
        return best;
    }

    std::string TargetText() {
        platform::SceneObject* o = Loader().TargetDistanceLabel.Get();
        return o != nullptr ? o->GetComponent<platform::UiText>()->Text : "";
    }

    RecordingHost host;
    Viewer viewer;
    platform::Engine::Scope scope;
    platform::LogCapture log;
    std::string folder;
};

// The player's fix, pushed as the host pushes it, in single precision.
class GpsTest : public HoleViewTest {
protected:
    using HoleViewTest::HoleViewTest;
    void Place(const platform::Vector3& world) {
        const auto [lon, lat] =
            ProjectionHelper::ConvertBack(world, Loader().CourseShapeData()->BasePoint);
        auto& location = platform::Engine::Current()->GetPushedLocation();
        location.SetPermission(true);
        location.Push(static_cast<float>(lat), static_cast<float>(lon));
        viewer.Tick(1.0 / 60.0);
        viewer.Tick(1.0 / 60.0);
    }
    platform::Vector3 Green() {
        CourseTerrainLoader& loader = Loader();
        return loader.GetActiveGreenCenter(
            loader.CourseSceneData()->HoleItems.at(loader.HoleNumber()),
            loader.CourseShapeData()->BasePoint);
    }
    // The point `yards` due south of the green centre.
    platform::Vector3 SouthOfGreen(float yards) {
        const platform::Vector3 green = Green();
        const GeoFrame& base = Loader().CourseShapeData()->BasePoint;
        const platform::Vector3 probe = green - platform::Vector3(0, 0, 100.0f);
        const float perMetre =
            ProjectionHelper::DistanceBetweenPoints(probe, green, base, DistanceUnitType::Yard) /
            100.0f;
        return green - platform::Vector3(0, 0, yards / perMetre);
    }
    static float FlatDistance(const platform::Vector3& a, const platform::Vector3& b) {
        return glm::length(platform::Vector3(a.x - b.x, 0, a.z - b.z));
    }
};

}  // namespace golfview::testing
