#pragma once

#include "platform/base/Bytes.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace golfview::platform {

class DbfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A dBase III table read from memory through shapelib. Rows come one after another in file
// order, deleted rows included; there is no row at the end-of-file marker (0x1A) or past the
// end of the data.
class DbfTable {
public:
    struct Column {
        std::string Name;  // up to 11 characters, trailing NULs removed
        char Type = 'C';
        int Width = 0;
        int Decimals = 0;
        int Index = 0;
    };

    // Throws DbfError when the header or the column list cannot be read.
    explicit DbfTable(const Bytes& data);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    const std::vector<Column>& Columns() const { return _columns; }
    // The first column with exactly this name.
    std::optional<int> FindColumn(std::string_view name) const;

    // Moves to the next row; false when there is none: after the header's count, and for good
    // once the end marker (0x1A) or the end of the data came first.
    bool NextRow();
    // The rows the header counts, those read so far, and whether the table ended before the count.
    int RowCount() const;
    int RowsRead() const { return _row + 1 - (_endedEarly ? 1 : 0); }
    bool EndedEarly() const { return _endedEarly; }
    bool RowDeleted() const;
    // The raw bytes of a column in the current row.
    std::string_view RawValue(int column) const;

private:
    struct Handle;
    std::unique_ptr<Handle> _handle;
    std::vector<Column> _columns;
    int _row = -1;
    const char* _tuple = nullptr;
    bool _endedEarly = false;
};

}  // namespace golfview::platform
