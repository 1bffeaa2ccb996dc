// course.json's pars as the other commands read them: apart from the importer's own files, so
// that those commands link none of GDAL.
#include "CourseImport.h"

#include <filesystem>
#include <fstream>

namespace golfview::tools {

std::map<int, std::optional<int>> ReadCoursePars(const std::string& folder) {
    std::map<int, std::optional<int>> pars;
    const std::filesystem::path file = std::filesystem::path(folder) / kCourseFactsFile;
    std::error_code error;
    // The facts of a few hundred holes are kilobytes: anything else is no course.json.
    constexpr std::uintmax_t kMostBytes = 16u << 20;
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > kMostBytes || error) {
        return pars;
    }
    std::ifstream in(file, std::ios::binary);
    const nlohmann::json facts = nlohmann::json::parse(in, nullptr, false);
    if (!facts.is_object() || !facts.contains("holes") || !facts["holes"].is_array()) return pars;
    for (const nlohmann::json& hole : facts["holes"]) {
        if (!hole.is_object() || !hole.contains("hole") || !hole["hole"].is_number_integer())
            continue;
        const auto par = hole.find("par");
        pars[hole["hole"].get<int>()] = par != hole.end() && par->is_number_integer()
                                            ? std::optional<int>(par->get<int>())
                                            : std::nullopt;
    }
    return pars;
}

}  // namespace golfview::tools
