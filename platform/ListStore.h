#pragma once
// The rows of a report list: a table of cells, each a byte string.
//
// A listing may hold millions of rows, so a row is a few 32-bit cell
// references, and the texts live in an arena of large blocks, each text as a
// length and its bytes.  Short texts that repeat in a column (event names,
// common values) are stored once: a small cache per column maps recent texts
// to where they already stand.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ListStore {
public:
    ListStore();

    int rowCount() const { return m_columns == 0 ? 0 : static_cast<int>(m_cells.size() / m_columns); }
    int columnCount() const { return static_cast<int>(m_columns); }

    void setColumnCount(int columns);
    void clear();
    // Inserts an empty row before index (or at the end); returns its index.
    int insertRow(int index);
    // Sets a cell; out-of-range rows and columns are ignored.
    void setCell(int row, int column, std::string_view text);
    // An empty view for out-of-range rows and columns.
    std::string_view cell(int row, int column) const;

    // Bytes held for the rows and texts, for measurements.
    size_t memoryUse() const;

private:
    using Ref = std::uint32_t;  // a text: an arena offset, or kBig | index into m_big
    static constexpr Ref kBig = 0x80000000u;
    static constexpr size_t kBlockBits = 20;  // 1 MiB arena blocks
    static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
    static constexpr size_t kMaxInline = 4096;  // longer texts get a string of their own
    static constexpr size_t kCacheSlots = 256;
    static constexpr size_t kCachedLength = 32;

    Ref store(int column, std::string_view text);
    Ref append(std::string_view text);
    std::string_view textAt(Ref ref) const;

    size_t m_columns = 0;
    std::vector<Ref> m_cells;  // row-major
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;  // bytes used in the last block
    std::vector<std::string> m_big;
    std::vector<std::array<Ref, kCacheSlots>> m_cache;  // per column; 0 = empty slot
};
