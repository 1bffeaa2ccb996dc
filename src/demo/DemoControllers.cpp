/*
 * Carries out what the demo scenes' buttons ask for: it matches a course name to a scene, sends
 * preferences to the hole view's entry object, and builds a simple course preview from shapefiles.
 * The tester keeps one set of preferences that its actions change and send again, so stepping to a
 * hole continues from the last load. For the preview, one press reads every layer, finds their
 * common lowest corner, shapes the terrain from the "Point" layer and then lays the other layers
 * on it. Objects are placed relative to their parents, and their heights are sampled from the
 * terrain, which must therefore be finished first.
 */
#include "demo/DemoControllers.h"

#include "coursedata/CourseShapeInfo.h"
#include "coursedata/ShapeFileParser.h"
#include "geo/ProjectionHelper.h"
#include "host/Hole3DViewController.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Terrain.h"
#include "platform/geometry/Triangulator.h"
#include "platform/io/FileSystem.h"
#include "platform/physics/Physics.h"
#include "terrain/TerrainHeightMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>

namespace golfview {

using platform::Vector2;
using platform::Vector3;
namespace layers = CourseShapeName;

// Only the first character is raised and the rest stays as given. An empty name comes back empty.
std::string SceneNameOf(std::string_view courseName) {
    std::string name(courseName);
    if (!name.empty())
        name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    return name;
}

// ---- Menu -------------------------------------------------------------------------------------

void MenuSceneController::LoadCourseButtonClick(std::string_view name) {
    // Case is ignored and the scene name is built from the table's spelling: "LINKS" is compared
    // as "links" and opens "Links". A name outside the table does nothing.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view course : kDemoCourseNames) {
        if (lower == course) {
            // Calling an empty std::function throws, so the click is ignored while no LoadScene is
            // set.
            if (LoadScene) LoadScene(SceneNameOf(course));
            return;
        }
    }
}

// ---- Test harness -----------------------------------------------------------------------------

int Hole3DViewControllerTester::SceneIndexFor(std::string_view courseFolder) {
    // The first four demo courses have scenes 2 to 5: "links", at index 1, gives 3. The match is
    // case-sensitive.
    for (std::size_t i = 0; i < 4; ++i) {
        if (courseFolder == kDemoCourseNames[i]) return static_cast<int>(i) + 2;
    }
    return 1;
}

// With LoadOnStart off nothing is loaded here and the test UI is left as it is.
void Hole3DViewControllerTester::Start() {
    if (!LoadOnStart) return;
    Load();
    // The course is the program's: the harness's load buttons have nothing left to offer.
    if (Hole3DViewController* entry = Hole3DViewController::Instance()) entry->ShowTestUI(false);
}

// Opens FolderName in the entry object's own hole view scene, whatever the folder is called;
// LoadCourse looks the scene up by folder instead. Preferences not set here keep their earlier
// values.
void Hole3DViewControllerTester::Load() {
    Preferences.FilesPath = AssetsPath + "/" + FolderName;
    Preferences.DistanceUnit = DistanceUnitType::Yard;
    Preferences.HoleNumber = 1;
    Preferences.AutoZoomEnabled = false;
    Preferences.GPSEnabled = false;
    Preferences.LayupPlanningEnabled = true;
    _sceneIndex = Hole3DViewController::kHoleViewSceneIndex;
    // _sceneIndex is already set, so LoadedSceneIndex tells the scene last asked for, even when no
    // entry object was there to load it.
    if (Hole3DViewController* entry = Hole3DViewController::Instance()) {
        entry->Load3DViewScene(WriteViewPreferences(Preferences), _sceneIndex);
    }
}

void Hole3DViewControllerTester::LoadCourse(std::string_view courseFolder) {
    Preferences.FilesPath = platform::JoinPath(AssetsPath, std::string(courseFolder));
    Preferences.DistanceUnit = DistanceUnitType::Yard;
    // ShowHole counts on from this number, so each newly loaded course starts again at the first
    // hole.
    Preferences.HoleNumber = 1;
    Preferences.AutoZoomEnabled = false;
    Preferences.GPSEnabled = false;
    Preferences.LayupPlanningEnabled = true;
    _sceneIndex = SceneIndexFor(courseFolder);
    if (Hole3DViewController* entry = Hole3DViewController::Instance()) {
        entry->Load3DViewScene(WriteViewPreferences(Preferences), _sceneIndex);
        entry->ShowTestUI(false);
    }
}

void Hole3DViewControllerTester::ShowHole() {
    // Raised before it is sent: after a load at hole 1 the first call shows hole 2. The new number
    // stays in Preferences, so a later ChangeSettings sends it too.
    ++Preferences.HoleNumber;
    if (Hole3DViewController* entry = Hole3DViewController::Instance()) {
        entry->ShowHole(WriteViewPreferences(Preferences));
    }
}

void Hole3DViewControllerTester::ChangeSettings() {
    // Sends the preferences as they stand, so the caller edits the fields first.
    if (Hole3DViewController* entry = Hole3DViewController::Instance()) {
        entry->UpdateSettings(WriteViewPreferences(Preferences));
    }
}

void Hole3DViewControllerTester::Unload(int sceneIndex) {
    if (Hole3DViewController* entry = Hole3DViewController::Instance())
        entry->Unload3DViewScene(sceneIndex);
}

// ---- Delaunay preview -------------------------------------------------------------------------

// Spherical Mercator: y = R/2 ln((1 + sin lat) / (1 - sin lat)).
Vector2 DelaunayTerrain::ConvertTo(double lon, double lat) const {
    // The callers pass differences in degrees from a corner, not positions, and the sums stay in
    // double until the end, so little is lost in the cast to float. A latitude of 0 gives ln(1) =
    // 0, which puts the corner itself at the origin.
    const double x = lon * ProjectionHelper::DegreeToRadians * ProjectionHelper::EarthsRadius;
    const double s = std::sin(lat * ProjectionHelper::DegreeToRadians);
    const double y = std::log((1.0 + s) / (1.0 - s)) * (ProjectionHelper::EarthsRadius / 2.0);
    return Vector2(static_cast<float>(x), static_cast<float>(y)) * ScaleFactor;
}

void DelaunayTerrain::HandleRenderButtonClick() {
    const std::string folder = fmt::format("{0}/{1}", DataPath, FolderName);
    if (!platform::IsDirectory(folder)) {
        platform::AppLog().Write("DelaunayTerrain: no course folder " + folder);
        return;
    }
    // All files are read before anything is built, because the common corner depends on the extent
    // of each.
    const ShapeFileParser parser;
    std::vector<std::unique_ptr<ShapeFile>> files;
    for (const std::string& name : platform::ListFiles(folder)) {
        // The length test comes first because size() - 4 would wrap round for a shorter name. Only
        // a lower-case ending matches.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".shp") continue;
        auto file = parser.Read(platform::JoinPath(folder, name), {}, {});
        // A file that cannot be read is left out and the others still load.
        if (!file) continue;
        // LoadShape chooses the treatment by this name: "Point.shp" becomes "Point".
        file->Name = name.substr(0, name.find(".shp"));
        file->UpdateMinValues();
        files.push_back(std::move(file));
    }
    if (files.empty()) return;
    // The smallest XMin and YMin of all layers, taken separately, so the corner may belong to no
    // single file. Layers with XMin 10.001 and 10.003 get 10.001, and the second is then shifted
    // by 0.002 degrees.
    double referenceX = files.front()->XMin;
    double referenceY = files.front()->YMin;
    for (const auto& file : files) {
        if (file->XMin < referenceX) referenceX = file->XMin;
        if (file->YMin < referenceY) referenceY = file->YMin;
    }
    // The terrain first: every other layer reads its heights.
    const auto point =
        std::find_if(files.begin(), files.end(), [](const auto& f) { return f->Name == "Point"; });
    // Without a "Point" file the other layers are still built, on whatever heights the ground
    // already has.
    if (point != files.end()) LoadShape(**point, referenceX, referenceY);
    for (const auto& file : files) {
        if (file->Name != "Point") LoadShape(*file, referenceX, referenceY);
    }
}

void DelaunayTerrain::LoadShape(const ShapeFile& shapeFile, double referenceX, double referenceY) {
    const Vector2 offset = ConvertTo(shapeFile.XMin - referenceX, shapeFile.YMin - referenceY);
    // The object is made before the name is looked at, so a layer with no branch below leaves an
    // empty child.
    platform::SceneObject& object = Owner().CreateChild(shapeFile.Name);
    object.GetTransform().SetLocalPosition({offset.x, 0.0f, offset.y});
    const std::string& name = shapeFile.Name;
    if (name == "Point") {
        CreateMeshForPoints(shapeFile, object);
    } else if (name == layers::Green) {
        // The offsets decide which sheet lies on top over equal ground: 0.7 for bunkers and water,
        // then 0.6 for greens and tees, 0.5 for the fairway and 0.3 for sand, which takes the
        // rough material.
        CreateMeshForParts(shapeFile, object, GreenMat, 0.6f);
    } else if (name == layers::Teebox) {
        CreateMeshForParts(shapeFile, object, TeeBoxMat, 0.6f);
    } else if (name == layers::Fairway) {
        CreateMeshForParts(shapeFile, object, FairwayMat, 0.5f);
    } else if (name == layers::Bunker) {
        CreateMeshForParts(shapeFile, object, BunkerMat, 0.7f);
    } else if (name == layers::Water) {
        CreateMeshForParts(shapeFile, object, WaterMat, 0.7f);
    } else if (name == layers::Sand) {
        CreateMeshForParts(shapeFile, object, RoughMat, 0.3f);
    } else if (name == layers::Greencenter) {
        PlaceObjectsForPoints(shapeFile, object, FlagTemplate, 0.1f);
    } else if (name == layers::TreePoints && !TreeTemplates.empty()) {
        // One model for the whole file, picked afresh each press.
        static std::random_device device;
        // Both bounds are inclusive, hence the - 1. The test for an empty list in the branch above
        // keeps it from wrapping round.
        const std::size_t pick =
            std::uniform_int_distribution<std::size_t>(0, TreeTemplates.size() - 1)(device);
        LastTreeModel = pick;
        PlaceObjectsForPoints(shapeFile, object, TreeTemplates[pick], 0.1f);
    }
}

// Spreads scattered survey points over the terrain's square height grid. The terrain is resized to
// the points' extent and moved to the layer's corner, so that GetTerrainHeight can turn a world
// position back into a grid cell.
void DelaunayTerrain::CreateMeshForPoints(const ShapeFile& shapeFile,
                                          platform::SceneObject& parentObj) {
    platform::SceneObject* ground = GroundTerrain.Get();
    platform::Terrain* terrain = ground ? ground->GetComponent<platform::Terrain>() : nullptr;
    if (terrain == nullptr || !terrain->Data) return;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float minE = kInf, maxE = -kInf, minN = kInf, maxN = -kInf, minZ = kInf, maxZ = -kInf;
    std::vector<Vector2> vertices;
    std::vector<float> elevations;
    for (const RecordPtr& record : shapeFile.Records) {
        for (const ShapePoint& p : record->Points) {
            // Measured from the file's own corner, which is also where parentObj stands, so v can
            // be divided by the extent below without subtracting a minimum.
            const Vector2 v = ConvertTo(p.x - shapeFile.XMin, p.y - shapeFile.YMin);
            vertices.push_back(v);
            elevations.push_back(static_cast<float>(p.z) - static_cast<float>(shapeFile.ZMin));
            minE = std::min(minE, v.x), maxE = std::max(maxE, v.x);
            minN = std::min(minN, v.y), maxN = std::max(maxN, v.y);
            minZ = std::min(minZ, static_cast<float>(p.z)),
            maxZ = std::max(maxZ, static_cast<float>(p.z));
        }
    }
    if (vertices.empty()) return;
    const float width = std::abs(maxE - minE);
    const float length = std::abs(maxN - minN);
    const float top = std::abs(maxZ - minZ);
    platform::TerrainData& data = *terrain->Data;
    // The grid holds fractions of the middle value, `top`, while the outer two are the ground's
    // extent along x and z.
    data.Size = {width, top, length};
    ground->GetTransform().SetPosition(parentObj.GetTransform().Position());
    const int res = data.HeightmapResolution();
    std::vector<float> grid(static_cast<std::size_t>(res) * res, 0.0f);
    // Treats the points as a square arrangement to estimate their spacing: 400 points over a width
    // of 100 give root 20 and k 5. With k at 0 a point fills only its own cell.
    const int root = static_cast<int>(std::sqrt(static_cast<double>(vertices.size())));
    const int k = root > 0 && width > 0.0f ? static_cast<int>(width / static_cast<float>(root)) : 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // With no extent on one of the axes the divisions below have no meaning, so the grid stays
        // flat at 0.
        if (!(width > 0.0f) || !(length > 0.0f) || !(top > 0.0f)) break;
        // Maps 0 to width onto cells 0 to res - 1: with res 513, a point halfway across lands in
        // column 256.
        const int col = terrain::Nearest(vertices[i].x / width * static_cast<float>(res - 1));
        const int row = terrain::Nearest(vertices[i].y / length * static_cast<float>(res - 1));
        if (col < 0 || row < 0 || col >= res || row >= res) continue;
        // With a ScaleFactor of 1, a point 3 above ZMin in a range of 12 is stored as 0.25.
        const float h = elevations[i] * ScaleFactor / top;
        grid[static_cast<std::size_t>(row) * res + col] = h;
        // Fills a block from the point's cell towards higher rows and columns, cut off at the
        // grid's edge. Where blocks overlap, the later point wins.
        for (int r = row; r < row + k && r < res; ++r) {
            for (int c = col; c < col + k && c < res; ++c)
                grid[static_cast<std::size_t>(r) * res + c] = h;
        }
    }
    data.SetHeights(std::move(grid));
}

void DelaunayTerrain::CreateMeshForParts(
    const ShapeFile& shapeFile, platform::SceneObject& parentObj,
    const std::shared_ptr<const platform::Material>& itemMaterial, float heightOffset) {
    // Each part becomes an object of its own, named by its place in the file counted from 1.
    // Skipped parts leave gaps in the names: the second part of the first record is
    // "Record_1_Part2" even when the first is left out.
    for (std::size_t r = 0; r < shapeFile.Records.size(); ++r) {
        const ShapeFileRecord& record = *shapeFile.Records[r];
        for (std::size_t q = 0; q < record.Parts.size(); ++q) {
            const ShapePart& part = record.Parts[q];
            // Fewer than three points cannot form a triangle.
            if (part.Points.size() < 3) continue;
            if (shapeFile.Name == layers::Sand && r == 0 && q == 0) continue;
            platform::SceneObject& partObject =
                parentObj.CreateChild(fmt::format("Record_{0}_Part{1}", r + 1, q + 1));
            const Vector2 o = ConvertTo(record.XMin - shapeFile.XMin, record.YMin - shapeFile.YMin);
            partObject.GetTransform().SetLocalPosition({o.x, heightOffset, o.y});
            // Read after the local position is set, since the world position follows from it.
            const Vector3 w = partObject.GetTransform().Position();
            std::vector<Vector2> points;
            std::vector<float> elevations;
            for (const ShapePoint& p : part.Points) {
                const Vector2 v = ConvertTo(p.x - record.XMin, p.y - record.YMin);
                points.push_back(v);
                // Adding the part's world position to a point relative to the record gives a world
                // position only while the parents are neither rotated nor scaled.
                elevations.push_back(GetTerrainHeight({v.x + w.x, w.y, v.y + w.z}) + heightOffset);
            }
            MakeMesh(points, elevations, {}, partObject);
            std::vector<platform::Renderer*> renderers;
            // The chunk that carries the renderer is created by MakeMesh, so the material can only
            // be assigned afterwards.
            partObject.GetComponentsInChildren(renderers);
            for (platform::Renderer* renderer : renderers) renderer->SharedMaterial = itemMaterial;
        }
    }
}

void DelaunayTerrain::MakeMesh(const std::vector<Vector2>& points,
                               const std::vector<float>& elevations, const std::string& name,
                               platform::SceneObject& parent) {
    if (points.empty()) return;
    float minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
    for (const Vector2& p : points) {
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
    }
    auto mesh = std::make_shared<platform::Mesh>();
    // One height serves the whole sheet, taken from the first point. The other elevations are not
    // used, so the mesh stays flat on sloping ground.
    const float y = (elevations.empty() ? 0.0f : elevations.front()) * ScaleFactor;
    for (const Vector2& p : points) {
        mesh->Positions.push_back({p.x, y, p.y});
        // Divides by the part's extent without subtracting its minimum: x from 0 to 20 gives 0 to
        // 1, while x from 10 to 30 gives 0.5 to 1.5.
        mesh->TexCoords.push_back({p.x / std::abs(maxX - minX), p.y / std::abs(maxY - minY)});
    }
    // The triangles index into `points`, so Positions must keep the same order.
    mesh->Triangles = platform::Triangulate(points);
    platform::SceneObject* chunk = platform::Instantiate(chunkTemplate, parent);
    // When the template yields no object, a bare one with the two components needed below takes
    // its place.
    if (chunk == nullptr) {
        chunk = &parent.CreateChild(name.empty() ? "Chunk" : name);
        chunk->AddComponent<platform::Renderer>();
        chunk->AddComponent<platform::MeshCollider>();
    }
    if (!name.empty()) chunk->SetName(name);
    chunk->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    if (auto* renderer = chunk->GetComponent<platform::Renderer>()) renderer->SharedMesh = mesh;
    if (auto* collider = chunk->GetComponent<platform::MeshCollider>()) collider->SharedMesh = mesh;
}

void DelaunayTerrain::PlaceObjectsForPoints(const ShapeFile& shapeFile,
                                            platform::SceneObject& parentObj,
                                            const platform::ObjectTemplate& itemTemplate,
                                            float heightOffset) {
    // Groups the items under one object per record, which is created even if the record has no
    // points.
    for (std::size_t r = 0; r < shapeFile.Records.size(); ++r) {
        const ShapeFileRecord& record = *shapeFile.Records[r];
        platform::SceneObject& recordObject =
            parentObj.CreateChild(fmt::format("Record_{0}", r + 1));
        const Vector2 o = ConvertTo(record.XMin - shapeFile.XMin, record.YMin - shapeFile.YMin);
        recordObject.GetTransform().SetLocalPosition({o.x, heightOffset, o.y});
        for (const ShapePoint& p : record.Points) {
            const Vector2 v = ConvertTo(p.x - record.XMin, p.y - record.YMin);
            Vector3 local(v.x, ScaleFactor * static_cast<float>(p.z - shapeFile.ZMin), v.y);
            // The lookup uses only x and z, so the height set from the file is replaced by the
            // terrain's.
            local.y =
                GetTerrainHeight(local + recordObject.GetTransform().Position()) + heightOffset;
            if (platform::SceneObject* item = platform::Instantiate(itemTemplate, recordObject)) {
                // Lowers the item by half a scale unit, in step with the scale it is given next.
                item->GetTransform().SetLocalPosition(local +
                                                      Vector3(0.0f, -0.5f * ScaleFactor, 0.0f));
                item->GetTransform().SetLocalScale(Vector3(ScaleFactor));
            }
        }
    }
}

// Takes the nearest grid sample without blending its neighbours. With no terrain the ground counts
// as height 0.
float DelaunayTerrain::GetTerrainHeight(const Vector3& worldPos) const {
    platform::SceneObject* ground = GroundTerrain.Get();
    platform::Terrain* terrain = ground ? ground->GetComponent<platform::Terrain>() : nullptr;
    if (terrain == nullptr || !terrain->Data) return 0.0f;
    const platform::TerrainData& data = *terrain->Data;
    const Vector3 local = worldPos - ground->GetTransform().Position();
    const int res = data.HeightmapResolution();
    // Positions beyond the terrain take the height of its nearest edge, so layers may reach past
    // the surveyed points.
    const int col = std::clamp(
        terrain::Nearest(local.x / data.Size.x * static_cast<float>(res - 1)), 0, res - 1);
    const int row = std::clamp(
        terrain::Nearest(local.z / data.Size.z * static_cast<float>(res - 1)), 0, res - 1);
    return data.GetHeight(col, row);
}

}  // namespace golfview
