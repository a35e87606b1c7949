#include "platform/ListStore.h"

#include <cstring>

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

std::uint32_t hashText(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

}  // namespace

ListStore::ListStore() { clear(); }

void ListStore::setColumnCount(int columns) {
    const size_t n = columns < 0 ? 0 : static_cast<size_t>(columns);
    if (n == m_columns) return;
    // Re-lay existing rows: new columns are empty, dropped ones go.
    const int rows = rowCount();
    std::vector<Ref> cells(static_cast<size_t>(rows) * n, 0);
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < std::min(n, m_columns); ++c) cells[r * n + c] = m_cells[r * m_columns + c];
    m_cells.swap(cells);
    m_columns = n;
    m_cache.assign(n, {});
}

void ListStore::clear() {
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_blocks.clear();
    m_big.clear();
    m_big.shrink_to_fit();
    m_cache.assign(m_columns, {});
    // Offset 0 is the empty text, so a new row reads as empty cells.
    m_blocks.push_back(std::make_unique<char[]>(kBlockSize));
    m_blocks.back()[0] = 0;
    m_used = 1;
}

int ListStore::insertRow(int index) {
    if (m_columns == 0) return -1;
    const int rows = rowCount();
    if (index < 0 || index > rows) index = rows;
    m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(index) * m_columns), m_columns,
                   Ref{0});
    return index;
}

void ListStore::setCell(int row, int column, std::string_view text) {
    if (row < 0 || row >= rowCount() || column < 0 || static_cast<size_t>(column) >= m_columns) return;
    m_cells[static_cast<size_t>(row) * m_columns + static_cast<size_t>(column)] = store(column, text);
}

ListStore::Ref ListStore::store(int column, std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() > kCachedLength) return append(text);
    Ref& slot = m_cache[static_cast<size_t>(column)][hashText(text) % kCacheSlots];
    if (slot != 0 && textAt(slot) == text) return slot;
    slot = append(text);
    return slot;
}

ListStore::Ref ListStore::append(std::string_view text) {
    if (text.size() > kMaxInline || m_big.size() + m_blocks.size() * kBlockSize >= kBig) {
        m_big.emplace_back(text);
        return kBig | static_cast<Ref>(m_big.size() - 1);
    }
    const size_t need = text.size() + 3;
    if (m_used + need > kBlockSize) {
        m_blocks.push_back(std::make_unique<char[]>(kBlockSize));
        m_used = 0;
    }
    char* p = m_blocks.back().get() + m_used;
    const size_t head = putLength(p, text.size());
    std::memcpy(p + head, text.data(), text.size());
    const Ref ref = static_cast<Ref>(((m_blocks.size() - 1) << kBlockBits) | m_used);
    m_used += head + text.size();
    return ref;
}

std::string_view ListStore::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || static_cast<size_t>(column) >= m_columns) return {};
    return textAt(m_cells[static_cast<size_t>(row) * m_columns + static_cast<size_t>(column)]);
}

std::string_view ListStore::textAt(Ref ref) const {
    if (ref & kBig) return m_big[ref & ~kBig];
    const char* p = m_blocks[ref >> kBlockBits].get() + (ref & (kBlockSize - 1));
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
    size_t bytes = m_cells.capacity() * sizeof(Ref) + m_blocks.size() * kBlockSize;
    for (const std::string& s : m_big) bytes += s.capacity();
    return bytes;
}
