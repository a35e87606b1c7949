#include "listing/RowPlaces.h"

#include <algorithm>

namespace listing {

void RowPlaces::start(std::shared_ptr<const std::uint8_t[]> buffer, const smf::TrackBytes& bytes, long long fileOffset) {
    clear();
    m_buffer = std::move(buffer);
    m_bytes = bytes;
    m_fileOffset = fileOffset;
}

void RowPlaces::startMerged(std::shared_ptr<const std::uint8_t[]> buffer, int size, const smf::FileLayout& layout,
                            const MergeState& state, long long fileOffset) {
    clear();
    auto merged = std::make_unique<Merged>();
    merged->layout = std::make_shared<const smf::FileLayout>(layout);
    merged->tracks.resize(layout.trackChunks.size());
    long long first = size, last = 0;
    for (const MergeTrack& t : state.tracks) {
        merged->tracks[static_cast<std::size_t>(t.track)] = t.bytes;
        first = std::min(first, t.bytes.start);
        last = std::max(last, t.bytes.end);
    }
    // A page's merge is some 90 bytes a track: kept for every page up to
    // 16 tracks, for every tracks / 16 pages past them, a page's places then
    // made again from at most that many pages before it.
    merged->stride = MergedStride(state.tracks.size());
    m_buffer = std::move(buffer);
    m_bytes = {m_buffer.get(), size, std::min(first, last), last};
    m_fileOffset = fileOffset;
    m_merged = std::move(merged);
}

void RowPlaces::clear() {
    m_last = nullptr;
    m_merged.reset();
    m_buffer.reset();
    m_bytes = {};
    m_fileOffset = 0;
    m_pages.clear();
    m_rows = 0;
    m_cache.clear();
}

void RowPlaces::addMergedPage(int firstRow, int rows, const MergeState& from, std::uint64_t firstTick) {
    if (!m_buffer || !m_merged || rows <= 0 || firstRow != m_rows) return;
    if (m_pages.size() % m_merged->stride == 0) m_merged->states.push_back(from);
    m_merged->firstTicks.push_back(firstTick);
    m_pages.push_back({firstRow, 0, 0, {}});
    m_rows += rows;
}

const smf::TrackBytes& RowPlaces::bytesOf(const RowPlace& place) const {
    if (m_merged && place.track >= 0 && static_cast<std::size_t>(place.track) < m_merged->tracks.size())
        return m_merged->tracks[static_cast<std::size_t>(place.track)];
    return m_bytes;
}

void RowPlaces::makeMergedPlaces(std::size_t page, std::vector<RowPlace>& places) const {
    // From the merge kept at or before the page, the rows of the pages
    // between made again without a callback, then the page's own.
    const std::size_t kept = page / m_merged->stride;
    const MergeFile file{m_buffer, m_bytes.size, m_merged->layout.get(), {}};
    MergedRows<smf::NameTexts> rows(file, m_merged->states[kept], {}, nullptr);
    const int skip = m_pages[page].firstRow - m_pages[kept * m_merged->stride].firstRow;
    for (int left = skip; left > 0 && !rows.Ended();) left -= rows.Make(left);
    const int count = pageRows(page);
    rows.Make(count, [&places](const MergedRow& r) {
        places.push_back({r.pos, r.tick, r.before, r.track, r.row, r.songTick});
    });
}

void RowPlaces::addPage(int firstRow, int rows, const smf::RowState& from) {
    if (!m_buffer || m_merged || rows <= 0 || firstRow != m_rows) return;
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
    std::vector<RowPlace>& places = slot->places;
    places.clear();
    const int count = pageRows(page);
    if (m_merged) {
        places.reserve(static_cast<std::size_t>(count));
        makeMergedPlaces(page, places);
        places.resize(static_cast<std::size_t>(count), places.empty() ? RowPlace{} : places.back());
        return places;
    }
    smf::RowState from;
    from.pos = p.pos;
    from.absTime = p.absTime;
    from.decoder = p.decoder;
    smf::TrackRows<smf::NameTexts> rows(m_bytes, 0, from, page == 0);
    places.reserve(static_cast<std::size_t>(count));
    int before = rows.Pos();
    smf::DecoderState decoder = rows.Decoder();
    rows.Make(
        count,
        [&](const smf::Row&) {
            places.push_back({before, static_cast<std::uint32_t>(rows.AbsTime()), decoder, 0,
                              p.firstRow + static_cast<int>(places.size()), static_cast<std::uint32_t>(rows.AbsTime())});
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
    // In a merged listing, a page's first row's ticks, in 64 bits.
    const auto startTick = [this](std::size_t page) -> std::uint64_t {
        if (m_merged) return m_merged->firstTicks[page];
        return static_cast<std::uint32_t>(m_pages[page].absTime);
    };
    std::size_t low = 0, high = m_pages.size() - 1;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (startTick(mid + 1) >= tick)
            high = mid;
        else
            low = mid + 1;
    }
    const std::vector<RowPlace>& places = placesOf(low);
    const bool merged = m_merged != nullptr;
    const auto at = std::find_if(places.begin(), places.end(),
                                 [tick, merged](const RowPlace& p) { return (merged ? p.songTick : p.tick) >= tick; });
    if (at != places.end()) return m_pages[low].firstRow + static_cast<int>(at - places.begin());
    return low + 1 < m_pages.size() ? m_pages[low + 1].firstRow : -1;
}

}  // namespace listing
