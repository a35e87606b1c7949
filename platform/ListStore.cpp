#include "platform/ListStore.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/CopyText.h"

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

// A fast hash for the short texts of the cache, eight bytes at a time; the
// last few bytes are read as overlapping words, without a copy.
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

// Whether n bytes (4 <= n) at a and b are the same, a word at a time.
inline bool sameBytes(const char* a, const char* b, size_t n) {
    if (n < 8) return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
    for (size_t i = 0; i + 8 < n; i += 8)
        if (load64(a + i) != load64(b + i)) return false;
    return load64(a + n - 8) == load64(b + n - 8);
}

std::uint32_t hashText(std::string_view s) {
    constexpr std::uint64_t kMul = 0xFF51AFD7ED558CCDull;
    const char* p = s.data();
    size_t n = s.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    if (n >= 8) {
        while (n > 8) {
            h = (h ^ load64(p)) * kMul;
            h ^= h >> 29;
            p += 8;
            n -= 8;
        }
        h = (h ^ load64(p + n - 8)) * kMul;
    } else if (n >= 4) {
        h = (h ^ (std::uint64_t{load32(p)} << 32 | load32(p + n - 4))) * kMul;
    } else if (n > 0) {
        const auto b = [&](size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        h = (h ^ (b(0) << 16 | b(n / 2) << 8 | b(n - 1))) * kMul;
    }
    h ^= h >> 32;
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace

ListStore::ListStore() { clear(); }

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
    m_cache.assign(n, {});
    m_last.assign(n, {});
}

void ListStore::clear() {
    m_rows = 0;
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_blocks.clear();
    m_big.clear();
    m_big.shrink_to_fit();
    m_cache.assign(m_columns, {});
    m_last.assign(m_columns, {});
    // Offset 0 is the empty text.  The block's memory is only touched as
    // texts are written.
    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    m_blocks.back()[0] = 0;
    m_used = 1;
}

inline ListStore::Ref ListStore::inlineRef(std::string_view text) {
    // The bytes go where they stand in memory: the low bytes first on a
    // little-endian machine, after the top byte on a big-endian one.
    const size_t n = text.size();
    const auto at = [&](size_t i) -> Ref {
        const Ref b = static_cast<unsigned char>(text[i]);
        return kInlineOffset == 0 ? b << (8 * i) : b << (16 - 8 * i);
    };
    Ref ref = kInline | (static_cast<Ref>(n) << 24) | at(0);
    if (n > 1) ref |= at(1);
    if (n > 2) ref |= at(2);
    return ref;
}

// Inline: a listing stores four cells a row, and most of them are either kept
// in the reference or repeat the cell above.
[[gnu::always_inline]] inline ListStore::Ref ListStore::store(int column, std::string_view text) {
    if (text.size() <= kMaxInlineRef) return text.empty() ? 0 : inlineRef(text);
    if (text.size() > kCachedLength) return append(text);
    const Last& last = m_last[static_cast<size_t>(column)];
    if (last.size == text.size() && last.ref != 0 && sameBytes(last.bytes, text.data(), text.size())) return last.ref;
    return storeCached(column, text);
}

ListStore::Ref ListStore::storeCached(int column, std::string_view text) {
    Last& last = m_last[static_cast<size_t>(column)];
    const std::uint32_t hash = hashText(text);
    Slot& slot = m_cache[static_cast<size_t>(column)][hash & (kCacheSlots - 1)];
    if (slot.ref == 0 || slot.hash != hash) {
        slot.ref = append(text);
        slot.hash = hash;
    } else {
        const std::string_view cached = textAt(slot.ref);
        if (cached.size() != text.size() || !sameBytes(cached.data(), text.data(), text.size())) {
            slot.ref = append(text);
            slot.hash = hash;
        }
    }
    // Texts of the arena stay where they are; those kept apart (m_big) may move.
    if ((slot.ref & kBig) == 0) {
        last.ref = slot.ref;
        last.size = static_cast<std::uint32_t>(text.size());
        last.bytes = textAt(slot.ref).data();
    } else {
        last.ref = 0;
    }
    return slot.ref;
}

int ListStore::insertRow(int index) {
    if (m_columns == 0) return -1;
    const size_t rows = m_rows;
    const size_t at = (index < 0 || static_cast<size_t>(index) > rows) ? rows : static_cast<size_t>(index);
    if ((rows & (kPageRows - 1)) == 0) m_pages.push_back(std::make_unique_for_overwrite<Ref[]>(kPageRows * m_columns));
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
    if ((row & (kPageRows - 1)) == 0) m_pages.push_back(std::make_unique_for_overwrite<Ref[]>(kPageRows * m_columns));
    ++m_rows;
    Ref* cells = rowAt(row);
    size_t c = 0;
    for (const std::string_view text : texts) {
        if (c == m_columns) break;
        cells[c] = store(static_cast<int>(c), text);
        ++c;
    }
    for (; c < m_columns; ++c) cells[c] = 0;
    return static_cast<int>(row);
}

void ListStore::setCell(int row, int column, std::string_view text) {
    if (row < 0 || static_cast<size_t>(row) >= m_rows || column < 0 || static_cast<size_t>(column) >= m_columns)
        return;
    rowAt(static_cast<size_t>(row))[column] = store(column, text);
}

ListStore::Ref ListStore::append(std::string_view text) {
    const size_t need = text.size() + 3;
    if (text.size() > kMaxInline || (m_used + need > kBlockSize && m_blocks.size() >= kMaxBlocks)) {
        m_big.emplace_back(text);
        return kBig | static_cast<Ref>(m_big.size() - 1);
    }
    if (m_used + need > kBlockSize) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        m_used = 0;
    }
    char* p = m_blocks.back().get() + m_used;
    const size_t head = putLength(p, text.size());
    CopyText(p + head, text);
    const Ref ref = static_cast<Ref>(((m_blocks.size() - 1) << kBlockBits) | m_used);
    m_used += head + text.size();
    return ref;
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

size_t ListStore::memoryUse() const {
    size_t bytes = m_pages.size() * kPageRows * m_columns * sizeof(Ref) + m_blocks.size() * kBlockSize +
                   m_cache.size() * sizeof(m_cache[0]);
    for (const std::string& s : m_big) bytes += s.capacity();
    return bytes;
}
