/*
 * Lists a track's rows as pages that the caller takes in order, made either by worker threads or
 * on the caller's own thread. With workers, markStretch walks ahead and records where each stretch
 * starts, makeStretch turns a stretch into pages in its slot, and next() moves them out. Without
 * workers, or when they don't start, next() makes each page itself from one running cursor. Both
 * ways go through makePage, and the page marked last ends the listing.
 */
#include "listing/TrackPages.h"

#include <algorithm>

namespace listing {

ListingShape& TheListingShape() {
    static ListingShape shape;
    return shape;
}

TrackPages::TrackPages(TrackToList track, unsigned workers) : m_track(std::move(track)) {
    if (workers > 0) {
        // A setting below 1 counts as 1, so there are at least two slots: 4 workers with 2
        // stretches ahead each give 9.
        const size_t slots = size_t{workers} * static_cast<size_t>(std::max(m_track.shape.stretchesAheadPerWorker, 1)) + 1;
        m_stretches.resize(slots);
        for (Stretch& stretch : m_stretches)
            stretch.pages.resize(static_cast<size_t>(std::max(m_track.shape.pagesPerStretch, 1)));
        m_walker.emplace(m_track.bytes, m_track.division, m_track.from, true);
        m_writers.reserve(workers);
        for (unsigned i = 0; i < workers; ++i) m_writers.emplace_back(m_track.columns, m_track.shape.pageRows);
        m_work.emplace(
            slots, [this](size_t slot) { return markStretch(m_stretches[slot]); },
            [this](const work::OrderedWork::Job& job) { makeStretch(job); }, workers);
        if (!m_work->Started()) m_work.reset();
    }
    if (!m_work) {
        m_inlineRows.emplace(m_track.bytes, m_track.division, m_track.from, true);
        m_inlineWriter.emplace(m_track.columns, m_track.shape.pageRows);
    }
}

TrackPages::~TrackPages() { stop(); }

void TrackPages::stop() {
    // Without threads this flag alone makes next() return null from here on.
    m_stopped = true;
    if (m_work) m_work->Stop();
}

bool TrackPages::markStretch(Stretch& stretch) {
    smf::TrackRows<smf::NameTexts>& walker = m_walker->value;
    // The state has to be copied before Make moves the walker on, since the stretch's rows are
    // made again from it.
    stretch.from = walker.State();
    stretch.rows = walker.Make(stretchRows());
    return walker.Ended();
}

void TrackPages::makeStretch(const work::OrderedWork::Job& job) {
    Stretch& stretch = m_stretches[job.slot];
    ListStore::PageWriter& writer = m_writers[job.worker].value;
    // The bar's steps before this stretch are its first rows' business
    // only in the first stretch; later ones start from the percentage of
    // the cursor they start at.
    Rows rows(m_track.bytes, m_track.division, stretch.from, job.item == 0);
    // A stretch has a page at least: the last page of a track of no rows
    // is an empty one, as on the caller's thread.
    int left = stretch.rows;
    for (size_t page = 0; page == 0 || left > 0; ++page) {
        // With pages of 4 rows, a stretch of 10 gives pages of 4, 4 and 2. Each is stored in its
        // slot before HandOver, as next() takes it from there.
        stretch.pages[page] = makePage(rows, writer, std::min(left, m_track.shape.pageRows));
        left -= stretch.pages[page]->rows.rowCount();
        if (!job.HandOver()) return;
    }
}

std::unique_ptr<ListedPage> TrackPages::makePage(Rows& rows, ListStore::PageWriter& writer, int count) {
    auto page = std::make_unique<ListedPage>();
    rows.Make(
        count,
        [&writer](const smf::Row& row) { writer.appendRow({row.position, row.delta, row.name, row.value}); },
        [&page, &writer](int, int percent) { page->progress.emplace_back(writer.rowCount() - 1, percent); });
    page->rows = writer.take();
    page->after = rows.State();
    page->last = rows.Ended();
    return page;
}

std::unique_ptr<ListedPage> TrackPages::next(std::chrono::steady_clock::time_point until) {
    if (m_finished || m_stopped) return nullptr;
    if (m_inlineRows) {
        try {
            // The page is made in full here, whatever the time until.
            std::unique_ptr<ListedPage> page = makePage(*m_inlineRows, *m_inlineWriter, m_track.shape.pageRows);
            m_finished = page->last;
            return page;
        } catch (...) {
            m_finished = true;
            throw;
        }
    }
    std::optional<work::OrderedWork::Part> part;
    try {
        part = m_work->Next(until);
    } catch (...) {
        // After a failure is thrown, later calls return null instead of trying again.
        m_finished = true;
        throw;
    }
    if (!part) return nullptr;
    std::unique_ptr<ListedPage> page = std::move(m_stretches[part->slot].pages[static_cast<size_t>(part->index)]);
    m_finished = page->last;
    return page;
}

}  // namespace listing
