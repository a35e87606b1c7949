#include "listing/RowPlaces.h"

#include <algorithm>

namespace listing {

void RowPlaces::start(std::shared_ptr<const std::uint8_t[]> buffer, const smf::TrackBytes& bytes, long long fileOffset) {
    clear();
    m_buffer = std::move(buffer);
    m_bytes = bytes;
    m_fileOffset = fileOffset;
}

void RowPlaces::clear() {
    m_last = nullptr;
    m_buffer.reset();
    m_bytes = {};
    m_fileOffset = 0;
    m_pages.clear();
    m_rows = 0;
    m_cache.clear();
}

void RowPlaces::addPage(int firstRow, int rows, const smf::RowState& from) {
    if (!m_buffer || rows <= 0 || firstRow != m_rows) return;
    m_pages.push_back({firstRow, from.pos, from.absTime, from.decoder});
    // The pages before keep their rows, and the places kept of them.
    m_rows += rows;
}

std::size_t RowPlaces::pageIndexOf(int row) const {
    const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), row,
                                        [](int r, const PageStart& p) { return r < p.firstRow; });
    return static_cast<std::size_t>(after - m_pages.begin()) - 1;
}

const std::vector<RowPlace>& RowPlaces::placesOf(std::size_t page) const {
    ++m_uses;
    for (Cached& c : m_cache) {
        if (c.page == page) {
            c.lastUse = m_uses;
            return c.places;
        }
    }
    Cached* slot;
    m_cache.reserve(kCachedPages);  // the slots never move
    if (m_cache.size() < kCachedPages) {
        slot = &m_cache.emplace_back();
    } else {
        slot = &*std::min_element(m_cache.begin(), m_cache.end(),
                                  [](const Cached& a, const Cached& b) { return a.lastUse < b.lastUse; });
    }
    slot->page = page;
    slot->lastUse = m_uses;
    // The rows of the page again, as the listing made them, without their
    // texts: a row's first byte is the cursor before it, its ticks those
    // after its delta.  The first page is the track's first rows, which
    // start where the progress bar starts.
    const PageStart& p = m_pages[page];
    smf::RowState from;
    from.pos = p.pos;
    from.absTime = p.absTime;
    from.decoder = p.decoder;
    smf::TrackRows<smf::NameTexts> rows(m_bytes, 0, from, page == 0);
    const int count = pageRows(page);
    std::vector<RowPlace>& places = slot->places;
    places.clear();
    places.reserve(static_cast<std::size_t>(count));
    int before = rows.Pos();
    smf::DecoderState decoder = rows.Decoder();
    rows.Make(
        count,
        [&](const smf::Row&) {
            places.push_back({before, static_cast<std::uint32_t>(rows.AbsTime()), decoder});
            before = rows.Pos();
            decoder = rows.Decoder();
        },
        [](int, int) {});
    // The listing made these rows from the same state, so there are as many.
    places.resize(static_cast<std::size_t>(count), places.empty() ? RowPlace{p.pos, 0, p.decoder} : places.back());
    return places;
}

std::span<const RowPlace> RowPlaces::pageOf(int row, int& firstRow) const {
    if (row < 0 || row >= m_rows) return {};
    // Rows are mostly asked for in order, from the page asked for last.
    if (const Cached* last = m_last; last && row >= m_pages[last->page].firstRow &&
                                      row - m_pages[last->page].firstRow < static_cast<int>(last->places.size())) {
        firstRow = m_pages[last->page].firstRow;
        return last->places;
    }
    const std::size_t page = pageIndexOf(row);
    firstRow = m_pages[page].firstRow;
    const std::vector<RowPlace>& places = placesOf(page);
    for (const Cached& c : m_cache)
        if (&c.places == &places) m_last = &c;
    return places;
}

int RowPlaces::firstRowAt(std::uint64_t tick) const {
    if (m_pages.empty()) return -1;
    // The ticks a page starts from are those of the row before it: the first
    // page whose next one starts at or after tick holds the row, or else
    // the next one starts with it.
    const auto startTick = [this](std::size_t page) { return static_cast<std::uint32_t>(m_pages[page].absTime); };
    std::size_t low = 0, high = m_pages.size() - 1;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (startTick(mid + 1) >= tick)
            high = mid;
        else
            low = mid + 1;
    }
    const std::vector<RowPlace>& places = placesOf(low);
    const auto at = std::find_if(places.begin(), places.end(), [tick](const RowPlace& p) { return p.tick >= tick; });
    if (at != places.end()) return m_pages[low].firstRow + static_cast<int>(at - places.begin());
    return low + 1 < m_pages.size() ? m_pages[low + 1].firstRow : -1;
}

}  // namespace listing
