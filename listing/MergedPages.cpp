/*
 * Each call of next carries one merge on from where the last call stopped: the row callback fills
 * the writer, the track list and the progress steps together, while the byte count and last
 * percentage run on across pages.
 */
#include "listing/MergedPages.h"

#include <algorithm>

namespace listing {

MergedPages::MergedPages(const MergeFile& file, const MergeState& from, int columns, int pageRows, std::size_t stride)
    : m_rows(file, MergeState(from), {}, nullptr), m_writer(columns, pageRows), m_pageRows(std::max(pageRows, 1)),
      m_stride(std::max<std::size_t>(stride, 1)) {
    for (const MergeTrack& t : from.tracks) m_total += t.bytes.end - t.from.pos;
}

std::unique_ptr<MergedPage> MergedPages::next() {
    if (m_done) return nullptr;
    auto page = std::make_unique<MergedPage>();
    // Taken before Make moves the merge on; with a stride of 3, pages 0, 3 and 6 carry it.
    if (m_pages++ % m_stride == 0) page->from = m_rows.State();
    page->tracks.reserve(static_cast<std::size_t>(m_pageRows));
    bool first = true;
    try {
        m_rows.Make(m_pageRows, [&](const MergedRow& r) {
            if (first) page->firstTick = r.songTick, first = false;
            const smf::Row& c = r.cells;
            m_writer.appendRow({c.position, c.delta, c.name, c.value});
            page->tracks.push_back(static_cast<std::uint16_t>(r.track));
            // The bar as the bytes of every chosen track read so far.
            m_read += r.end - r.pos;
            if (m_total > 0) {
                const int percent = static_cast<int>(std::min<long long>(m_read * 100 / m_total, 100));
                // A step is kept only when the whole percentage changes: 50 of 200 bytes gives 25.
                // Starting from -1, the first row records even 0.
                if (percent != m_percent) page->progress.emplace_back(m_writer.rowCount() - 1, m_percent = percent);
            }
        });
    } catch (...) {
        // The merge may have stopped mid-page, so later calls return null.
        m_done = true;
        throw;
    }
    page->rows = m_writer.take();
    page->last = m_done = m_rows.Ended();
    return page;
}

}  // namespace listing
