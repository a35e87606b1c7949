#include "listing/TrackPages.h"

#include <algorithm>
#include <system_error>

#include "hooks/FailurePoints.h"

namespace listing {

ListingShape& TheListingShape() {
    static ListingShape shape;
    return shape;
}

unsigned ListingWorkers() {
    // Past four workers the rows come no faster (the memory they are written
    // to is the limit), and a core is left for the window.
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) return 0;
    return cores < 4 ? 1 : std::min(cores - 2, 4u);
}

TrackPages::TrackPages(TrackToList track, unsigned workers) : m_track(std::move(track)) {
    if (workers > 0) {
        m_threads.reserve(workers + 1);  // no thread is left behind by a vector that can't grow
        try {
            m_threads.push_back(hooks::StartThread([this] { walk(); }));
            for (unsigned i = 0; i < workers; ++i) m_threads.push_back(hooks::StartThread([this] { work(); }));
        } catch (const std::system_error&) {
            // Fewer threads than asked for do the same work; without a worker
            // there is nothing to do it, and the caller's thread does it.
        }
        if (m_threads.size() < 2) stop();
    }
    if (m_threads.empty()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = false;
        }
        m_inlineRows.emplace(m_track.bytes, m_track.division, m_track.from, true);
        m_inlineWriter.emplace(m_track.columns, m_track.shape.pageRows);
    }
}

TrackPages::~TrackPages() { stop(); }

void TrackPages::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stretchMarked.notify_all();
    m_pageMade.notify_all();
    for (std::thread& thread : m_threads) thread.join();
    m_threads.clear();
}

void TrackPages::fail() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_failure) m_failure = std::current_exception();
        m_stopping = true;
    }
    m_stretchMarked.notify_all();
    m_pageMade.notify_all();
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

void TrackPages::walk() {
    try {
        smf::TrackRows<smf::NameTexts> names(m_track.bytes, m_track.division, m_track.from, true);
        while (true) {
            smf::RowState from = names.State();
            const int rows = names.Make(stretchRows());
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping) return;
                m_stretches.push_back({rows, std::move(from), {}});
                m_walked = names.Ended();
            }
            if (names.Ended()) {
                m_stretchMarked.notify_all();
                return;
            }
            m_stretchMarked.notify_one();
        }
    } catch (...) {
        fail();
    }
}

void TrackPages::work() {
    try {
        ListStore::PageWriter writer(m_track.columns, m_track.shape.pageRows);
        while (true) {
            Stretch* stretch;
            bool first;
            {
                std::unique_lock lock(m_mutex);
                m_stretchMarked.wait(lock, [this] { return m_stopping || m_claimed < m_stretches.size() || m_walked; });
                if (m_stopping || m_claimed == m_stretches.size()) return;
                first = m_claimed == 0;
                stretch = &m_stretches[m_claimed++];
            }
            // The bar's steps before this stretch are its first rows' business
            // only in the first stretch; later ones start from the percentage
            // of the cursor they start at.
            Rows rows(m_track.bytes, m_track.division, stretch->from, first);
            if (!makeStretch(rows, writer, *stretch)) return;
        }
    } catch (...) {
        fail();
    }
}

bool TrackPages::makeStretch(Rows& rows, ListStore::PageWriter& writer, Stretch& stretch) {
    for (int left = stretch.rows; left > 0;) {
        std::unique_ptr<ListedPage> page = makePage(rows, writer, std::min(left, m_track.shape.pageRows));
        left -= page->rows.rowCount();
        const bool last = page->last;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return false;
            stretch.pages.push_back(std::move(page));
        }
        m_pageMade.notify_one();
        if (last) return false;
    }
    return true;
}

std::unique_ptr<ListedPage> TrackPages::next(std::chrono::steady_clock::time_point until) {
    if (m_inlineRows) {
        if (m_finished || m_stopping) return nullptr;
        try {
            std::unique_ptr<ListedPage> page = makePage(*m_inlineRows, *m_inlineWriter, m_track.shape.pageRows);
            m_finished = page->last;
            return page;
        } catch (...) {
            m_finished = true;
            throw;
        }
    }
    std::unique_lock lock(m_mutex);
    // After the wait has timed out, one more look, for a page made just as
    // the time ran out.
    for (bool timedOut = false;; timedOut = m_pageMade.wait_until(lock, until) == std::cv_status::timeout) {
        if (m_failure) {
            const std::exception_ptr failure = std::exchange(m_failure, nullptr);
            m_finished = true;
            std::rethrow_exception(failure);
        }
        if (m_finished || m_stopping) return nullptr;
        if (m_taken < m_stretches.size()) {
            Stretch& stretch = m_stretches[m_taken];
            if (m_takenPage < stretch.pages.size()) {
                std::unique_ptr<ListedPage> page = std::move(stretch.pages[m_takenPage++]);
                const int pageRows = m_track.shape.pageRows;
                const size_t pages = static_cast<size_t>((stretch.rows + pageRows - 1) / pageRows);
                if (page->last) {
                    m_finished = true;
                } else if (m_takenPage == pages) {
                    ++m_taken;
                    m_takenPage = 0;
                }
                return page;
            }
        }
        if (timedOut) return nullptr;
    }
}

}  // namespace listing
