#include "rows/ListStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "rows/CopyText.h"
#include "hooks/FailurePoints.h"

namespace {

// Texts are stored as a LEB128 length, then the bytes.
size_t putLength(char* p, size_t n) {
    size_t i = 0;
    do {
        const auto b = static_cast<unsigned char>(n & 0x7F);
        n >>= 7;
        p[i++] = static_cast<char>(n ? (b | 0x80) : b);
    } while (n);
    return i;
}

// Short texts are read as words, without a copy; the last few bytes of a
// text as an overlapping word.
inline std::uint64_t load64(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline std::uint32_t load32(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Whether n bytes (8 <= n) at a and b are the same, a word at a time.
inline bool sameBytes(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i + 8 < n; i += 8)
        if (load64(a + i) != load64(b + i)) return false;
    return load64(a + n - 8) == load64(b + n - 8);
}

}  // namespace

// --- The arena ---------------------------------------------------------------

ListStore::TextArena::TextArena(size_t columns) : m_cache(columns) {}

ListStore::TextArena::~TextArena() = default;

std::unique_ptr<char[]> ListStore::TextArena::newBlock() {
    hooks::CheckAllocation();
    const size_t size = m_lastBlock == 0 ? kFirstBlockSize : std::min(2 * m_lastBlock, kBlockSize);
    auto block = std::make_unique_for_overwrite<char[]>(size);
    // References keep the kind in their top bits, which no user address has.
    if (reinterpret_cast<std::uintptr_t>(block.get() + size) & kKindMask) throw std::bad_alloc();
    m_lastBlock = size;
    m_blockBytes += size;
    return block;
}

ListStore::Ref ListStore::TextArena::append(std::string_view text) {
    if (text.size() > kMaxInline) {
        hooks::CheckAllocation();
        auto big = std::make_unique<std::string>(text);
        const auto at = reinterpret_cast<std::uintptr_t>(big.get());
        if (at & kKindMask) throw std::bad_alloc();
        m_big.push_back(std::move(big));
        return kBig | at;
    }
    const size_t need = text.size() + 2;
    if (m_used + need > m_lastBlock) {
        m_blocks.push_back(newBlock());
        m_used = 0;
    }
    char* p = m_blocks.back().get() + m_used;
    const size_t head = putLength(p, text.size());
    CopyText(p + head, text);
    m_used += head + text.size();
    return reinterpret_cast<std::uintptr_t>(p);
}

// Inline: a listing stores four cells a row, and most of them are either kept
// in the reference or repeat a recent text of their column.
[[gnu::always_inline]] inline ListStore::Ref ListStore::TextArena::store(size_t column, std::string_view text) {
    const size_t n = text.size();
    if (n <= kMaxInlineRef) return n == 0 ? 0 : inlineRef(text);
    if (n > kCachedLength) return append(text);
    const char* p = text.data();
    const std::uint64_t head = load64(p);
    const std::uint64_t tail = load64(p + n - 8);
    // The slot: the top bits of one multiplication of the text's words.
    const std::uint64_t mixed = (head ^ std::rotl(tail, 29) ^ n) * 0x9E3779B97F4A7C15ull;
    Slot& slot = m_cache[column][mixed >> (64 - kCacheBits)];
    // Head and tail cover texts of up to 16 bytes; the middle of longer ones is compared.
    if (slot.size == n && slot.head == head && slot.tail == tail && (n <= 16 || sameBytes(slot.bytes + 8, p + 8, n - 8)))
        return slot.ref;
    const Ref ref = append(text);
    // Texts of these lengths go to the arena, where they never move.
    slot = {ref, static_cast<std::uint32_t>(n), head, tail, textAt(ref).data()};
    return ref;
}

size_t ListStore::TextArena::memoryUse() const {
    size_t bytes = m_blockBytes + m_cache.size() * sizeof(m_cache[0]);
    for (const auto& s : m_big) bytes += s->capacity();
    return bytes;
}

// --- References ----------------------------------------------------------------

inline ListStore::Ref ListStore::inlineRef(std::string_view text) {
    const char* p = text.data();
    const size_t n = text.size();
    const Ref head = (kInline | static_cast<Ref>(n) << 56);
    if constexpr (kLittleEndian) {
        // The bytes go to the low end, in their order: read as two
        // overlapping words (or three single bytes), never past the text.
        Ref bytes;
        if (n >= 4) {
            bytes = load32(p) | static_cast<Ref>(load32(p + n - 4)) << (8 * (n - 4));
        } else {
            const auto at = [&](size_t i) { return static_cast<Ref>(static_cast<unsigned char>(p[i])) << (8 * i); };
            bytes = at(0) | at(n / 2) | at(n - 1);
        }
        return head | bytes;
    } else {
        unsigned char bytes[sizeof(Ref)] = {};
        std::memcpy(bytes + kInlineOffset, p, n);
        Ref ref;
        std::memcpy(&ref, bytes, sizeof ref);
        return head | ref;
    }
}

std::string_view ListStore::longText(const char* p) {
    size_t n = 0;
    int shift = 0;
    unsigned char b;
    do {
        b = static_cast<unsigned char>(*p++);
        n |= static_cast<size_t>(b & 0x7F) << shift;
        shift += 7;
    } while (b & 0x80);
    return {p, n};
}

namespace {

// The cells of a row appended whole: the given texts, then empty ones.
template <class Arena, class Ref>
[[gnu::always_inline]] inline void fillRow(Arena& texts, Ref* cells, size_t columns,
                                           std::initializer_list<std::string_view> given) {
    const size_t n = std::min(given.size(), columns);
    const std::string_view* text = given.begin();
    size_t c = 0;
    for (; c < n; ++c) cells[c] = texts.store(c, text[c]);
    for (; c < columns; ++c) cells[c] = 0;
}

}  // namespace

// --- The store ---------------------------------------------------------------------

ListStore::ListStore() { clear(); }

ListStore::~ListStore() = default;

std::unique_ptr<ListStore::Ref[]> ListStore::newPage() {
    hooks::CheckAllocation();
    return std::make_unique_for_overwrite<Ref[]>(kPageRows * m_columns);
}

void ListStore::setColumnCount(int columns) {
    const size_t n = columns < 0 ? 0 : static_cast<size_t>(columns);
    if (n == m_columns) return;
    // Re-lay existing rows: new columns are empty, dropped ones go.
    std::vector<std::unique_ptr<Ref[]>> pages;
    if (n > 0) {
        for (size_t row = 0; row < m_rows; ++row) {
            if ((row & (kPageRows - 1)) == 0) pages.push_back(std::make_unique<Ref[]>(kPageRows * n));
            Ref* to = pages.back().get() + (row & (kPageRows - 1)) * n;
            const Ref* from = rowAt(row);
            for (size_t c = 0; c < std::min(n, m_columns); ++c) to[c] = from[c];
        }
    } else {
        m_rows = 0;
    }
    m_pages.swap(pages);
    m_columns = n;
    m_texts->setColumnCount(n);
}

void ListStore::clear() {
    // An emptied list starts small again.
    m_rows = 0;
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_texts = std::make_unique<TextArena>(m_columns);
    m_sharedTexts.clear();
    m_sharedTexts.shrink_to_fit();
}

int ListStore::insertRow(int index) {
    if (m_columns == 0) return -1;
    const size_t rows = m_rows;
    const size_t at = (index < 0 || static_cast<size_t>(index) > rows) ? rows : static_cast<size_t>(index);
    if ((rows & (kPageRows - 1)) == 0) m_pages.push_back(newPage());
    ++m_rows;
    // Rows after the new one move down by one (rare: listings append).
    for (size_t row = rows; row > at; --row) std::memcpy(rowAt(row), rowAt(row - 1), m_columns * sizeof(Ref));
    Ref* cells = rowAt(at);
    for (size_t c = 0; c < m_columns; ++c) cells[c] = 0;
    return static_cast<int>(at);
}

int ListStore::appendRow(std::initializer_list<std::string_view> texts) {
    if (m_columns == 0) return -1;
    const size_t row = m_rows;
    const bool pageStarts = (row & (kPageRows - 1)) == 0;
    if (pageStarts) m_pages.push_back(newPage());
    // The row counts once all its cells are stored: a text that cannot be
    // (memory ran out) leaves the rows, and their pages, as they were.
    try {
        fillRow(*m_texts, rowAt(row), m_columns, texts);
    } catch (...) {
        if (pageStarts) m_pages.pop_back();
        throw;
    }
    ++m_rows;
    return static_cast<int>(row);
}

bool ListStore::appendPage(Page& page) {
    if (page.m_rows == 0) return true;
    if ((m_rows & (kPageRows - 1)) != 0 || page.m_columns != m_columns || m_columns == 0 || page.m_capacity != kPageRows)
        return false;
    if (std::find(m_sharedTexts.begin(), m_sharedTexts.end(), page.m_texts) == m_sharedTexts.end())
        m_sharedTexts.push_back(page.m_texts);
    m_pages.push_back(std::move(page.m_cells));
    m_rows += page.m_rows;
    page = Page();
    return true;
}

void ListStore::setCell(int row, int column, std::string_view text) {
    if (row < 0 || static_cast<size_t>(row) >= m_rows || column < 0 || static_cast<size_t>(column) >= m_columns)
        return;
    rowAt(static_cast<size_t>(row))[column] = m_texts->store(static_cast<size_t>(column), text);
}

size_t ListStore::memoryUse() const {
    size_t bytes = m_pages.size() * kPageRows * m_columns * sizeof(Ref) + m_texts->memoryUse();
    for (const auto& texts : m_sharedTexts) bytes += texts->memoryUse();
    return bytes;
}

// --- Pages made apart ------------------------------------------------------------------

ListStore::PageWriter::PageWriter(int columns, int pageRows)
    : m_columns(columns < 0 ? 0 : static_cast<size_t>(columns)),
      m_pageRows(static_cast<size_t>(std::clamp(pageRows, 1, kPageRows))),
      m_texts(std::make_shared<TextArena>(m_columns)) {}

void ListStore::PageWriter::appendRow(std::initializer_list<std::string_view> texts) {
    if (!m_cells) {
        hooks::CheckAllocation();
        m_cells = std::make_unique_for_overwrite<Ref[]>(m_pageRows * m_columns);
    }
    fillRow(*m_texts, m_cells.get() + m_rows * m_columns, m_columns, texts);
    ++m_rows;
}

ListStore::Page ListStore::PageWriter::take() {
    Page page;
    page.m_cells = std::move(m_cells);
    page.m_rows = std::exchange(m_rows, 0);
    page.m_columns = m_columns;
    page.m_capacity = m_pageRows;
    page.m_texts = m_texts;
    return page;
}
