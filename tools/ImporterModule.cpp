/*
 * Finds the importer's shared library relative to the running executable, loads it and hands out
 * its entry table. Importer runs Load once and keeps the pointer, so later calls search for
 * nothing.
 */
#include "ImporterModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace golfview::tools {
namespace {

namespace fs = std::filesystem;

const ImporterEntry* Load() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot find the importer: " + error.message());
    const fs::path beside = self.parent_path() / GOLFVIEW_IMPORTER_MODULE;
    const fs::path installed =
        self.parent_path() / GOLFVIEW_IMPORTER_MODULE_DIR / GOLFVIEW_IMPORTER_MODULE;
    // The copy beside the program wins. A check that fails counts as absent, and if the installed
    // copy is missing too, dlopen reports it.
    const fs::path& path = fs::exists(beside, error) ? beside : installed;
    // An absolute path: dlopen searches no folder for it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load the importer " + path.string() + ": " +
                                 (reason != nullptr ? reason : "unknown error"));
    }
    using EntryCall = const ImporterEntry* (*)();
    const auto entry = reinterpret_cast<EntryCall>(dlsym(module, kImporterEntrySymbol));
    const ImporterEntry* table = entry != nullptr ? entry() : nullptr;
    // The version is compared before a caller sees the table, since one of another version may be
    // laid out differently.
    if (table == nullptr || table->Version != kImporterEntryVersion) {
        throw std::runtime_error("the importer " + path.string() +
                                 " is not the one this program was built with");
    }
    return table;  // kept loaded for the rest of the process
}

}  // namespace

const ImporterEntry& Importer() {
    static std::once_flag once;
    static const ImporterEntry* entry = nullptr;
    // If Load throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] { entry = Load(); });
    return *entry;
}

}  // namespace golfview::tools
