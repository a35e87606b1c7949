#pragma once
// The rows of a report list: a table of cells, each a byte string.
//
// A listing may hold millions of rows, so a row is a few 64-bit cell
// references, kept in pages of a fixed number of rows (appending never moves
// or copies the rows already there), and the texts live in an arena of large
// blocks, each text as a length and its bytes.  Texts of up to seven bytes
// (positions, delta times, the bytes of most channel messages) are kept in
// the reference itself, which makes most cells of a listing a few
// instructions to store.  Longer texts that repeat in a column (event names,
// common values) are stored once: a small cache per column maps recent texts
// to where they already stand.
//
// A reference to a longer text is its address, so a reference means the same
// wherever the row goes.  That lets rows be made away from the store, on
// other threads, a page at a time (PageWriter), and the store take the pages
// over whole (appendPage) together with a share of the arena they point into.

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ListPage;

class ListStore {
    using Ref = std::uint64_t;
    class TextArena;

public:
    static constexpr int kPageRows = 4096;

    using Page = ListPage;
    class PageWriter;

    ListStore();
    ~ListStore();
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;

    int rowCount() const { return static_cast<int>(m_rows); }
    int columnCount() const { return static_cast<int>(m_columns); }

    void setColumnCount(int columns);
    void clear();
    // Inserts an empty row before index (or at the end); returns its index.
    int insertRow(int index);
    // Appends a row with these cells (more texts than columns are ignored,
    // missing ones are empty), as insertRow at the end and setCell for each
    // column would; returns its index, -1 without columns.
    int appendRow(std::initializer_list<std::string_view> texts);
    // Appends the rows of a page, without copying them if the store ends on
    // a page boundary and has the page's columns and size (true), else as
    // appendRow would one by one (memory that runs out throws, the rows
    // before kept); the page is then empty.
    bool appendPage(Page& page);
    // Sets a cell; out-of-range rows and columns are ignored.
    void setCell(int row, int column, std::string_view text);
    // An empty view for out-of-range rows and columns.  The view stays valid
    // while that row keeps its place and its text (rows added after it don't
    // move it).
    std::string_view cell(int row, int column) const {
        if (row < 0 || static_cast<size_t>(row) >= m_rows || column < 0 || static_cast<size_t>(column) >= m_columns)
            return {};
        return textAt(rowAt(static_cast<size_t>(row))[column]);
    }

    // The cells of a column from row first to row last (down, or up when
    // last < first), in order, until visit(row, text, packed) returns true:
    // the row it did that for, or -1.  For a search that reads millions of
    // cells: what cell() finds again for each, found once here.  packed is
    // null, or for a text of up to seven bytes kept in its reference (most
    // cells of a listing) the text's bytes as one little-endian word, zero
    // past them, which a search tests in a few instructions rather than a
    // byte at a time (on a big-endian machine always null).
    template <class Visit>
    int findInColumn(int column, int first, int last, Visit&& visit) const {
        const auto rows = static_cast<long long>(m_rows);
        if (column < 0 || static_cast<size_t>(column) >= m_columns || first < 0 || last < 0 || first >= rows ||
            last >= rows)
            return -1;
        const std::unique_ptr<Ref[]>* const pages = m_pages.data();
        const size_t columns = m_columns;
        const int step = first <= last ? 1 : -1;
        for (int row = first;; row += step) {
            const auto r = static_cast<size_t>(row);
            const Ref& ref = pages[r >> kPageBits][(r & (kPageRows - 1)) * columns + static_cast<size_t>(column)];
            // An inline reference holds its bytes at its low end, zeros
            // above them, under the byte of its kind and length.
            const std::uint64_t packed = ref & ~(Ref{0xFF} << 56);
            if (visit(row, textAt(ref), kLittleEndian && (ref & kInline) ? &packed : nullptr)) return row;
            if (row == last) return -1;
        }
    }

    // Bytes held for the rows and texts, for measurements; not while a
    // writer still adds to texts the store shares.
    size_t memoryUse() const;

private:
    // appendRow's cells from an array.
    int appendCells(const std::string_view* texts, size_t given);
    // A text: 0 (the empty text), the address of its length in an arena
    // block, kBig | the address of a string of its own, or kInline | length
    // << 56 with up to seven bytes of text in the reference's other bytes in
    // memory.  Addresses of user memory leave the top two bits clear.
    friend class ListPage;
    static constexpr Ref kKindMask = Ref{0xC0} << 56;
    static constexpr Ref kBig = Ref{0x40} << 56;
    static constexpr Ref kInline = Ref{0x80} << 56;
    static constexpr size_t kMaxInlineRef = 7;
    // Where the text bytes of an inline reference stand within it: the top
    // byte holds the kind and the length.
    static constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    static constexpr size_t kInlineOffset = kLittleEndian ? 0 : 1;
    static constexpr size_t kPageBits = 12;
    static_assert(kPageRows == 1 << kPageBits);

    static Ref inlineRef(std::string_view text);
    static std::string_view textAt(const Ref& ref) {
        if (ref & kInline) return {reinterpret_cast<const char*>(&ref) + kInlineOffset, (ref >> 56) & 0x7};
        if (ref & kBig) return *reinterpret_cast<const std::string*>(static_cast<std::uintptr_t>(ref & ~kKindMask));
        if (ref == 0) return {};
        const char* p = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(ref));
        const auto first = static_cast<unsigned char>(*p);
        if (first < 0x80) return {p + 1, first};
        return longText(p);
    }
    // A text whose length takes more than one byte.
    static std::string_view longText(const char* p);
    // Memory for one more page of rows.
    std::unique_ptr<Ref[]> newPage();
    Ref* rowAt(size_t row) { return m_pages[row >> kPageBits].get() + (row & (kPageRows - 1)) * m_columns; }
    const Ref* rowAt(size_t row) const {
        return m_pages[row >> kPageBits].get() + (row & (kPageRows - 1)) * m_columns;
    }

    size_t m_columns = 0;
    size_t m_rows = 0;
    std::vector<std::unique_ptr<Ref[]>> m_pages;  // kPageRows rows each, row-major
    std::unique_ptr<TextArena> m_texts;
    // The arenas of pages taken over, shared with their writers.
    std::vector<std::shared_ptr<const TextArena>> m_sharedTexts;
};

// Where the texts longer than a reference live: large blocks of lengths and
// bytes that never move, and strings of their own for the longest texts.
class ListStore::TextArena {
public:
    explicit TextArena(size_t columns);
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // The reference for a text stored in column, for cells of that column.
    Ref store(size_t column, std::string_view text);
    // The cache follows the columns; the texts stay.
    void setColumnCount(size_t columns) { m_cache.assign(columns, {}); }
    size_t memoryUse() const;

private:
    // Blocks start small and double up to kBlockSize: a short listing (most
    // tracks of real files have a few hundred events) then holds a few
    // kilobytes of texts rather than a megabyte, while a long one still
    // makes a block only every megabyte.
    static constexpr size_t kFirstBlockSize = size_t{1} << 14;
    static constexpr size_t kBlockSize = size_t{1} << 20;
    static constexpr size_t kMaxInline = 4096;  // longer texts get a string of their own
    static_assert(kFirstBlockSize >= kMaxInline + 8, "a block holds any text kept in blocks");
    static constexpr size_t kCacheBits = 8;
    static constexpr size_t kCacheSlots = size_t{1} << kCacheBits;
    static constexpr size_t kCachedLength = 32;

    Ref append(std::string_view text);
    std::unique_ptr<char[]> newBlock();

    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;       // bytes used in the last block
    size_t m_lastBlock = 0;  // its size (none yet)
    size_t m_blockBytes = 0;  // all blocks' sizes
    std::vector<std::unique_ptr<std::string>> m_big;
    // A text of the cache's lengths (at least kMaxInlineRef + 1 bytes) as it
    // stands in the arena, with its first and last eight bytes: a lookup
    // compares those, and reads the arena only for the middle of texts of
    // over 16 bytes.
    struct Slot {
        Ref ref = 0;  // 0 = empty slot
        std::uint32_t size = 0;
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        const char* bytes = nullptr;
    };
    std::vector<std::array<Slot, kCacheSlots>> m_cache;  // per column
};

// Rows of a store yet to be, one page of up to kPageRows rows.
class ListPage {
    using Ref = ListStore::Ref;

public:
    ListPage() = default;
    int rowCount() const { return static_cast<int>(m_rows); }
    int columnCount() const { return static_cast<int>(m_columns); }
    std::string_view cell(int row, int column) const {
        if (row < 0 || static_cast<size_t>(row) >= m_rows || column < 0 || static_cast<size_t>(column) >= m_columns)
            return {};
        return ListStore::textAt(m_cells[static_cast<size_t>(row) * m_columns + static_cast<size_t>(column)]);
    }

private:
    friend class ListStore;
    std::unique_ptr<Ref[]> m_cells;
    size_t m_rows = 0;
    size_t m_columns = 0;
    size_t m_capacity = 0;  // rows m_cells has room for
    std::shared_ptr<const ListStore::TextArena> m_texts;
};

// Makes pages of rows, on any one thread, for a store to take over: rows go
// in as appendRow takes them, and every page handed out shares the writer's
// arena, which outlives the pages and the writer both.
class ListStore::PageWriter {
public:
    // Pages of up to pageRows rows (at most kPageRows).  Only pages with room
    // for kPageRows are taken over whole; smaller ones (tests cut listings
    // into pages of a few rows) are copied row by row.
    explicit PageWriter(int columns, int pageRows = kPageRows);
    int columnCount() const { return static_cast<int>(m_columns); }
    // Rows in the page being made.
    int rowCount() const { return static_cast<int>(m_rows); }
    // As ListStore::appendRow, into the page being made, which must not be full.
    void appendRow(std::initializer_list<std::string_view> texts);
    // The page made so far (perhaps empty); the next row starts another.
    Page take();

private:
    size_t m_columns;
    size_t m_pageRows;
    size_t m_rows = 0;
    std::unique_ptr<Ref[]> m_cells;
    std::shared_ptr<TextArena> m_texts;
};
