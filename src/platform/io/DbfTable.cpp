/*
 * Reads a dBase table out of a memory buffer by giving shapelib a set of file functions that work
 * on bytes. The constructor registers the buffer, opens it through the hooks and collects the
 * columns; NextRow then loads one record at a time, which RowDeleted and RawValue look into. The
 * buffer is referenced, not copied, so it must outlive the table and stay unchanged. The registry
 * and the last error belong to the thread, so tables opening on different threads do not mix.
 */
#include "platform/io/DbfTable.h"

#include <shapefil.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace golfview::platform {
namespace {

// shapelib opens tables by name through its hooks; the name maps to a buffer registered by the
// opening thread for the duration of the open.
struct MemoryFile {
    const Bytes* data;
    SAOffset position = 0;
};

thread_local std::map<std::string, const Bytes*> t_buffers;
thread_local std::string t_lastError;

SAFile MemOpen(const char* filename, const char*) {
    std::string name(filename);
    const auto dot = name.rfind('.');
    // Any other extension gets no file, so the table's bytes are not handed out as a companion
    // file. The match is case-sensitive.
    if (dot == std::string::npos || name.substr(dot) != ".dbf") return nullptr;
    auto it = t_buffers.find(name.substr(0, dot));
    if (it == t_buffers.end()) return nullptr;
    return reinterpret_cast<SAFile>(new MemoryFile{it->second});
}

SAOffset MemRead(void* out, SAOffset size, SAOffset count, SAFile file) {
    auto* f = reinterpret_cast<MemoryFile*>(file);
    if (size == 0) return 0;
    // A position past the end leaves nothing to read instead of wrapping round.
    const SAOffset available = f->position < f->data->size() ? f->data->size() - f->position : 0;
    // Whole items only, as with fread: with 10 bytes left, 5 items of 4 bytes give 2 items, and
    // the position moves by 8.
    const SAOffset items = std::min(count, available / size);
    std::memcpy(out, f->data->data() + f->position, items * size);
    f->position += items * size;
    return items;
}

// Zero items written tells the library that writing fails; the buffer is read-only.
SAOffset MemWrite(void*, SAOffset, SAOffset, SAFile) { return 0; }

SAOffset MemSeek(SAFile file, SAOffset offset, int whence) {
    auto* f = reinterpret_cast<MemoryFile*>(file);
    if (whence == SEEK_SET) {
        f->position = offset;
    } else if (whence == SEEK_CUR) {
        f->position += offset;
    } else {
        f->position = f->data->size() + offset;
    }
    return 0;
}

SAOffset MemTell(SAFile file) { return reinterpret_cast<MemoryFile*>(file)->position; }
int MemFlush(SAFile) { return 0; }
// Frees the cursor only; the bytes belong to the caller.
int MemClose(SAFile file) {
    delete reinterpret_cast<MemoryFile*>(file);
    return 0;
}
int MemRemove(const char*) { return -1; }
void MemError(const char* message) { t_lastError = message ? message : ""; }
double MemAtof(const char* text) { return std::strtod(text, nullptr); }

SAHooks MemoryHooks() {
    SAHooks hooks{};
    hooks.FOpen = MemOpen;
    hooks.FRead = MemRead;
    hooks.FWrite = MemWrite;
    hooks.FSeek = MemSeek;
    hooks.FTell = MemTell;
    hooks.FFlush = MemFlush;
    hooks.FClose = MemClose;
    hooks.Remove = MemRemove;
    hooks.Error = MemError;
    hooks.Atof = MemAtof;
    return hooks;
}

}  // namespace

struct DbfTable::Handle {
    DBFHandle dbf = nullptr;
    // Also runs when the constructor throws after the open, since the handle is a finished member
    // by then.
    ~Handle() {
        if (dbf != nullptr) DBFClose(dbf);
    }
};

DbfTable::DbfTable(const Bytes& data) : _handle(std::make_unique<Handle>()) {
    // The hooks find the buffer by this name only while the table opens, one open at a time on
    // a thread, so one name serves.
    const std::string name = "golfview-table";
    t_buffers[name] = &data;
    // Cleared first, so that a message found after the open comes from this open.
    t_lastError.clear();
    SAHooks hooks = MemoryHooks();
    _handle->dbf = DBFOpenLL((name + ".dbf").c_str(), "rb", &hooks);
    t_buffers.erase(name);
    if (_handle->dbf == nullptr) {
        throw DbfError(t_lastError.empty()
                           ? "The dBase table header cannot be read"
                           : "The dBase table header cannot be read: " + t_lastError);
    }
    const int count = DBFGetFieldCount(_handle->dbf);
    for (int i = 0; i < count; ++i) {
        // One byte more than the longest name and zeroed, so a name that fills the field still
        // ends.
        char name11[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(_handle->dbf, i, name11, &width, &decimals);
        (void)type;
        Column column;
        column.Name = std::string(name11, strnlen(name11, XBASE_FLDNAME_LEN_READ));
        // The type letter as the header has it; the value from DBFGetFieldInfo is a coarser class
        // and goes unused.
        column.Type = DBFGetNativeFieldType(_handle->dbf, i);
        column.Width = width;
        column.Decimals = decimals;
        column.Index = i;
        _columns.push_back(std::move(column));
    }
}

// Defined here because Handle is an incomplete type in the header, and unique_ptr needs the whole
// type to delete it.
DbfTable::~DbfTable() = default;

std::optional<int> DbfTable::FindColumn(std::string_view name) const {
    for (const Column& column : _columns) {
        if (column.Name == name) return column.Index;
    }
    return std::nullopt;
}

bool DbfTable::NextRow() {
    // Cleared before anything can fail, so after a false result RowDeleted is false and RawValue
    // is empty.
    _tuple = nullptr;
    if (_endedEarly || _row + 1 >= DBFGetRecordCount(_handle->dbf)) return false;
    ++_row;
    const char* tuple = DBFReadTuple(_handle->dbf, _row);
    if (tuple == nullptr || static_cast<unsigned char>(tuple[0]) == 0x1A) {
        // The row has already been counted, which RowsRead takes back: a marker at row index 3
        // leaves _row at 3 and gives 3 rows read.
        _endedEarly = true;
        return false;
    }
    _tuple = tuple;
    return true;
}

int DbfTable::RowCount() const { return DBFGetRecordCount(_handle->dbf); }

// The first byte of a record is its deletion flag.
bool DbfTable::RowDeleted() const { return _tuple != nullptr && _tuple[0] == '*'; }

std::string_view DbfTable::RawValue(int column) const {
    if (_tuple == nullptr || column < 0 || column >= static_cast<int>(_columns.size())) return {};
    const DBFInfo* info = _handle->dbf;
    // The offsets count from the start of the record, flag included. The view keeps its padding,
    // has no terminator, and points into shapelib's record buffer, so it holds only until the next
    // NextRow.
    return {_tuple + info->panFieldOffset[column],
            static_cast<std::size_t>(info->panFieldSize[column])};
}

}  // namespace golfview::platform
