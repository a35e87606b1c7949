#pragma once
// The rows of a merged listing (the chosen tracks of a file in time order,
// MergedRows.h) a page at a time, made on the caller's thread when it asks
// for them, as a short track's pages are (TrackPages.h): each page with the
// track of each of its rows, the progress bar's steps and where the merge
// stood before its first row.
//
// One thread: a merge's next row depends on every track's, so its rows
// can't be made in stretches apart as a track's are without a walk that
// merges them all first.  A row of the merge costs about what a row of a
// track's listing costs (the heap of cursors adds a few comparisons), and
// the processor time is what counts; bench/NOTES.md has the figures.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "listing/MergedRows.h"
#include "rows/ListStore.h"

namespace listing {

struct MergedPage {
    ListStore::Page rows;
    // Each row's track (from 0), in row order.
    std::vector<std::uint16_t> tracks;
    // The values the progress bar takes after rows of this page: the row
    // within the page and the percentage (of the chosen tracks' bytes read),
    // in order.
    std::vector<std::pair<int, int>> progress;
    // Where the merge stood before the page's first row (only where asked
    // for: every stride-th page), and that row's ticks in 64 bits.
    MergeState from;
    std::uint64_t firstTick = 0;
    bool last = false;  // the merge's last row is this page's last
};

class MergedPages {
public:
    // The merge of the tracks of from, in pages of pageRows rows of columns
    // cells; the merge before every stride-th page is handed with it.
    MergedPages(const MergeFile& file, const MergeState& from, int columns, int pageRows, std::size_t stride);
    MergedPages(const MergedPages&) = delete;
    MergedPages& operator=(const MergedPages&) = delete;

    // The next page, made now; null after the last.  A failure (out of
    // memory) is thrown here.
    std::unique_ptr<MergedPage> next();
    bool done() const { return m_done; }
    // The share of the chosen tracks' bytes read so far, 0 to 1.
    double shareRead() const { return m_total > 0 ? static_cast<double>(m_read) / static_cast<double>(m_total) : 1; }

private:
    MergedRows<smf::ViewTexts> m_rows;
    ListStore::PageWriter m_writer;
    int m_pageRows;
    std::size_t m_stride;
    std::size_t m_pages = 0;
    long long m_total = 0;     // bytes of the chosen tracks
    long long m_read = 0;      // bytes of them read
    int m_percent = -1;
    bool m_done = false;
};

}  // namespace listing
