// Listing a track: one row per event, from the track's first event to the end
// of its chunk, while the progress bar moves and the window stays alive.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "app/TarvokDlg.h"
#include "app/tools/ListTools.h"
#include "files/Texts.h"
#include "hooks/FailurePoints.h"
#include "listing/MergedPages.h"
#include "listing/TrackPages.h"
#include "work/OrderedWork.h"

namespace {

// A listing on threads waits this long at most for its first rows before it
// lets window messages through without them: over two frames, so that the
// list is not painted empty first when the threads are a little slow to
// start, and short of the 50 ms in which a window should answer (on a busy
// machine the first rows came after 57 ms, and the window had waited for
// them, when this was 100 ms).
constexpr auto kFirstRowsWait = std::chrono::milliseconds(40);

// A listing holds about 40 bytes a row besides the file, and nothing else
// bounds it: a file of a few hundred megabytes can ask for more than the
// machine has.  It stops, as when an allocation fails, once less than this
// is left to the process: what the window needs to go on painting, tell why
// and save the rows it has.  Asking costs some 40 microseconds, so it is
// asked every 16 pages (65,536 rows, a few megabytes, about 5 ms of work).
constexpr std::size_t kMemoryReserve = std::size_t{64} << 20;
constexpr int kPagesPerMemoryCheck = 16;

void CheckMemoryLeft() {
    if (hooks::MemoryLeft() < kMemoryReserve) throw std::bad_alloc();
}

}  // namespace

void CTarvokDlg::OnAnalyze() {
    // Messages let through inside the listing may deliver this command again;
    // the listing's cursor and rows are the dialog's own, so a second listing
    // would tear the first one apart.
    if (m_session.listing().running) return;
    // Several track numbers chosen: their rows in one list, in time order.
    if (const int chosen = m_listTrack.GetSelCount(); chosen > 1) {
        std::vector<int> tracks(static_cast<std::size_t>(chosen));
        tracks.resize(static_cast<std::size_t>(m_listTrack.GetSelItems(chosen, tracks.data())));
        AnalyzeMerged(tracks);
        return;
    }
    const int selected = m_listTrack.GetCurSel();
    if (selected < 0 || selected >= m_session.file().layout.tracks || !m_session.file().loaded()) return;

    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    m_listEvent.DeleteAllItems();
    // A track that starts at or past the file's end (a file that declares
    // more tracks than it holds) has nothing to list.
    const std::optional<session::ListingStart> start = m_session.startListing(selected);
    if (!start) return;
    // What the tools shown need of the listing's notes is made beside it.
    if (m_pListTools) m_pListTools->ListingStarted();
    smf::RowState left = start->from;
    ListRows([&] { ListTrack(*start, left); });
    m_session.endListing(std::move(left));
    if (m_pListTools) m_pListTools->ListingEnded();
}

void CTarvokDlg::OnAnalyzeAll() {
    if (m_session.listing().running || !m_session.file().loaded()) return;
    std::vector<int> tracks(static_cast<std::size_t>(m_session.file().layout.tracks));
    for (std::size_t t = 0; t < tracks.size(); ++t) tracks[t] = static_cast<int>(t);
    AnalyzeMerged(tracks);
}

// What a listing does around its rows, one track's or a merge's: 参照 and
// 解析開始 held off while list() runs, the rows so far flushed into the list
// and the bar back at 0 after it.  Memory running out stops it: the rows
// listed so far stay, and can be saved.
void CTarvokDlg::ListRows(const std::function<void()>& list) {
    CWnd* browse = GetDlgItem(IDC_BROWSE);
    CWnd* analyze = GetDlgItem(IDC_ANALYZE);
    if (browse) browse->EnableWindow(FALSE);
    if (analyze) analyze->EnableWindow(FALSE);
    try {
        list();
    } catch (const std::bad_alloc&) {
        AfxMessageBox(files::kOutOfMemoryText);
    }
    m_listEvent.Flush();
    m_progress.SetPos(0);
    if (browse) browse->EnableWindow(TRUE);
    if (analyze) analyze->EnableWindow(TRUE);
}

// As OnAnalyze lists one track, with its controls, its bar and its end.
void CTarvokDlg::AnalyzeMerged(const std::vector<int>& tracks) {
    if (m_session.listing().running || !m_session.file().loaded()) return;
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    m_listEvent.DeleteAllItems();
    const std::optional<session::MergedStart> start = m_session.startMergedListing(tracks);
    if (!start) return;
    if (m_pListTools) m_pListTools->ListingStarted();
    ListRows([&] { ListMerged(*start); });
    m_session.endMergedListing();
    if (m_pListTools) m_pListTools->ListingEnded();
}

// The merged rows come a page at a time, made on this thread
// (listing::MergedPages), taken into the list as ListTrack takes a track's,
// with the same pace of window messages, the same bar and the same stops.
void CTarvokDlg::ListMerged(const session::MergedStart& start) {
    const listing::ListingShape& shape = listing::TheListingShape();
    long long length = 0;
    for (const listing::MergeTrack& t : start.from.tracks) length += t.bytes.end - t.bytes.start;
    const bool asksForMemory = length >= shape.memoryAskedFrom;
    if (asksForMemory) CheckMemoryLeft();
    listing::MergedPages pages(start.file, start.from, m_listEvent.Store().columnCount(), shape.pageRows,
                               listing::RowPlaces::MergedStride(start.from.tracks.size()));
    const BOOL modal = ContinueModal();
    const std::uint8_t* const data = m_session.file().data();
    int row = 0;
    int pagesTaken = 0;
    int percent = 0;
    const auto started = std::chrono::steady_clock::now();
    auto lastPump = started;
    while (std::unique_ptr<listing::MergedPage> page = pages.next()) {
        if (asksForMemory && ++pagesTaken % kPagesPerMemoryCheck == 0) CheckMemoryLeft();
        const int rows = page->rows.rowCount();
        m_listEvent.AppendPage(page->rows);
        m_session.addMergedPage(row, page->tracks, page->from, page->firstTick);
        row += rows;
        if (m_progress.GetPos() != percent && (page->progress.empty() || page->progress.front().first != 0))
            m_progress.SetPos(percent);
        for (const auto& step : page->progress) m_progress.SetPos(percent = step.second);
        if (page->last) break;
        // The first rows are painted as soon as they are there when the
        // rest will take longer than a frame (as the bytes read so far
        // tell): a merge of 16 x 100,000 events shows them 0.7 ms after the
        // command, not 16.7 ms, after a frame (bench/NOTES.md); one that
        // ends within a frame lets no messages through, as a short track's
        // listing.
        const auto now = std::chrono::steady_clock::now();
        const bool firstRows = row == rows && rows > 0 && pages.shareRead() > 0 &&
                               (now - started) / pages.shareRead() > shape.frame;
        if (firstRows || now >= lastPump + shape.frame) {
            PumpPendingMessages();
            lastPump = std::chrono::steady_clock::now();
            if ((modal && !ContinueModal()) || m_session.file().data() != data || m_listEvent.GetItemCount() != row)
                break;
        }
    }
}

// The rows come a page at a time (listing::TrackPages), made on this thread
// for most tracks and by other threads for long ones; this thread takes the
// pages in order into the list and moves the bar as the rows would one by
// one.  Between pages it lets window messages through once a frame, and
// stops when they closed the window, loaded another file or emptied the
// list.  The state after the last page it put into the list is what it
// leaves, however it ends (a failure leaves the one before it).
void CTarvokDlg::ListTrack(const session::ListingStart& start, smf::RowState& left) {
    const listing::ListingShape& shape = listing::TheListingShape();
    const long long length = start.bytes.end - start.bytes.start;
    const bool asksForMemory = length >= shape.memoryAskedFrom;
    if (asksForMemory) CheckMemoryLeft();
    listing::TrackPages pages({m_session.file().bytes, start.bytes, start.division, m_listEvent.Store().columnCount(),
                               start.from, shape},
                              length >= shape.threadedFrom ? work::Workers() : 0);

    const BOOL modal = ContinueModal();
    const std::uint8_t* const data = m_session.file().data();
    smf::RowState pageFrom = start.from;
    int row = 0;
    int pagesTaken = 0;
    int percent = 0;
    // The window is kept alive at the pace of a screen frame: window messages
    // are let through between pages once a frame has passed since the
    // listing started or they last were.  Letting them through after every
    // row made a visible list cost over a millisecond a row.  A listing that
    // ends within a frame (most tracks of real files) lets none through, and
    // the window paints once, after it.  Threads that are slow to bring the
    // first rows get a while longer before an empty list is painted.
    const auto started = std::chrono::steady_clock::now();
    auto lastPump = started;
    const auto pumpDue = [&] { return row == 0 ? started + kFirstRowsWait : lastPump + shape.frame; };
    while (true) {
        if (std::unique_ptr<listing::ListedPage> page = pages.next(pumpDue())) {
            if (asksForMemory && ++pagesTaken % kPagesPerMemoryCheck == 0) CheckMemoryLeft();
            const int rows = page->rows.rowCount();
            m_listEvent.AppendPage(page->rows);
            m_session.addPage(row, rows, pageFrom);
            pageFrom = page->after;
            row += rows;
            percent = ShowProgress(*page, rows, percent);
            left = std::move(page->after);
            if (page->last) break;
        } else if (pages.done()) {
            break;
        }
        if (std::chrono::steady_clock::now() >= pumpDue()) {
            PumpPendingMessages();
            lastPump = std::chrono::steady_clock::now();
            // The list emptied by something else is no longer this listing's.
            if ((modal && !ContinueModal()) || m_session.file().data() != data || m_listEvent.GetItemCount() != row)
                break;
        }
    }
}

// The bar after a page of rows: as the rows would move it one by one.
int CTarvokDlg::ShowProgress(const listing::ListedPage& page, int rows, int percent) {
    // Something run by the messages moved the bar: the page's first row
    // puts it back, unless it moves it on anyway or ends the track.
    if (m_progress.GetPos() != percent && !(page.last && rows == 1) &&
        (page.progress.empty() || page.progress.front().first != 0))
        m_progress.SetPos(percent);
    for (const auto& step : page.progress) m_progress.SetPos(percent = step.second);
    return percent;
}
