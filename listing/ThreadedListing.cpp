#include "listing/ThreadedListing.h"

#include <system_error>

#include "listing/RowCells.h"
#include "smf/ByteReader.h"

namespace listing {

namespace {

constexpr int kStretchRows = ThreadedListing::kPagesPerStretch * ListStore::kPageRows;

// One row's delta time and event, read on from the cursor as the listing
// loop reads them: the delta as a variable-length quantity, the ticks adding
// up modulo 2^32, then the event.  Returns the delta; pos, absTime and the
// decoder's state move on.  Whether this was the track's last row is
// LastRow's answer.
template <class Texts>
[[gnu::always_inline]] inline int ReadRow(const BYTE* data, int size, int& pos, int& absTime,
                                          smf::DecoderState& decoder, Texts& texts) {
    smf::ByteReader reader(data, size, pos);
    const int delta = static_cast<int>(reader.VarLen());
    absTime = static_cast<int>(static_cast<unsigned>(absTime) + static_cast<unsigned>(delta));
    smf::DecodeEventAt(reader, decoder, texts);
    pos = reader.Pos();
    return delta;
}

// Only the chunk's end ends a listing, or a cursor that did not move on.
inline bool LastRow(int pos, int passStart, long long end) { return pos >= end || pos <= passStart; }

}  // namespace

ThreadedListing::ThreadedListing(const TrackToList& track, unsigned workers)
    : m_track(track), m_firstName(track.eventName) {
    m_threads.reserve(workers + 1);  // no thread is left behind by a vector that can't grow
    try {
        m_threads.emplace_back([this] { walk(); });
        for (unsigned i = 0; i < workers; ++i) m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for do the same work; without a worker
        // there is nothing to do it.
    }
    m_started = m_threads.size() >= 2;
    if (!m_started) stop();
}

ThreadedListing::~ThreadedListing() { stop(); }

void ThreadedListing::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stretchMarked.notify_all();
    m_pageMade.notify_all();
    for (std::thread& thread : m_threads) thread.join();
    m_threads.clear();
}

void ThreadedListing::fail() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_failure) m_failure = std::current_exception();
        m_stopping = true;
    }
    m_stretchMarked.notify_all();
    m_pageMade.notify_all();
}

// A worker's means of making rows, kept from one stretch to the next.
struct ThreadedListing::Rows {
    explicit Rows(const TrackToList& track) : writer(track.columns), positions(track.division) {}
    ListStore::PageWriter writer;
    PositionCells positions;
    NumberCells deltas;
    smf::ViewTexts texts;
};

void ThreadedListing::walk() {
    try {
        const TrackToList& t = m_track;
        smf::NameTexts names{m_firstName};
        RowState at{static_cast<int>(t.start), 0, t.decoder, names.name};
        RowState from = at;
        int rows = 0;
        while (true) {
            const int passStart = at.pos;
            ReadRow(t.data, t.size, at.pos, at.absTime, at.decoder, names);
            at.eventName = names.name;
            ++rows;
            const bool last = LastRow(at.pos, passStart, t.end);
            if (!last && rows < kStretchRows) continue;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping) return;
                m_stretches.push_back({rows, from, {}});
                m_walked = last;
            }
            if (last) {
                m_stretchMarked.notify_all();
                return;
            }
            m_stretchMarked.notify_one();
            rows = 0;
            from = at;
        }
    } catch (...) {
        fail();
    }
}

void ThreadedListing::work() {
    try {
        Rows rows(m_track);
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
            if (!makeRows(rows, *stretch, first)) return;
        }
    } catch (...) {
        fail();
    }
}

bool ThreadedListing::makeRows(Rows& rows, Stretch& stretch, bool first) {
    const TrackToList& t = m_track;
    RowState at = stretch.from;
    rows.texts.name = at.eventName;
    // The bar shows (cursor - start) * 100 / span after every row but the
    // last; the listing loop moves it at the first cursor past each step.
    // After any row before this stretch it showed the percentage of the
    // cursor this stretch starts at.
    int percent = first ? 0 : percentAt(at.pos);
    long long nextPercentAt = first ? t.start : t.start + ((percent + 1) * span() + 99) / 100;
    auto page = std::make_unique<ListedPage>();
    for (int i = 0; i < stretch.rows; ++i) {
        const int passStart = at.pos;
        const int delta = ReadRow(t.data, t.size, at.pos, at.absTime, at.decoder, rows.texts);
        rows.writer.appendRow({rows.positions.Text(at.absTime), rows.deltas.Text(delta), rows.texts.name,
                               rows.texts.value});
        const bool last = LastRow(at.pos, passStart, t.end);
        if (!last && at.pos >= nextPercentAt) {
            percent = percentAt(at.pos);
            page->progress.emplace_back(rows.writer.rowCount() - 1, percent);
            nextPercentAt = t.start + ((percent + 1) * span() + 99) / 100;
        }
        if (!last && !rows.writer.full() && i + 1 < stretch.rows) continue;

        page->rows = rows.writer.take();
        at.eventName = rows.texts.name;
        page->after = at;
        page->eventValue = rows.texts.value;
        page->last = last;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return false;
            stretch.pages.push_back(std::move(page));
        }
        m_pageMade.notify_one();
        if (last) return false;
        page = std::make_unique<ListedPage>();
    }
    return true;
}

std::unique_ptr<ListedPage> ThreadedListing::next(std::chrono::steady_clock::time_point until) {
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
                const size_t pages = (static_cast<size_t>(stretch.rows) + ListStore::kPageRows - 1) / ListStore::kPageRows;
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
