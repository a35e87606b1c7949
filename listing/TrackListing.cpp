// Listing a track: one row per event, from the track's first event to the end
// of its chunk, while the progress bar moves and the window stays alive.

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/TarvokDlg.h"
#include "listing/RowCells.h"
#include "listing/ThreadedListing.h"

namespace {

// The window is kept alive at the pace of a screen frame.  Letting events
// through after every row made a visible list cost over a millisecond a row;
// reading the clock only every few rows keeps the per-row cost at a counter.
constexpr auto kFrame = std::chrono::milliseconds(16);
constexpr unsigned kRowsPerClockCheck = 64;
// A listing on threads waits this long at most for its first rows before it
// lets events through without them.
constexpr auto kFirstRowsWait = std::chrono::milliseconds(100);

unsigned g_rowsSinceClockCheck = 0;
std::chrono::steady_clock::time_point g_lastPump;
unsigned g_pumpPasses = 0;  // times events were let through

}  // namespace

void CTarvokDlg::PumpOneMessage() {
    if (++g_rowsSinceClockCheck < kRowsPerClockCheck) return;
    g_rowsSinceClockCheck = 0;
    if (std::chrono::steady_clock::now() - g_lastPump < kFrame) return;
    PumpPendingMessages();
    ++g_pumpPasses;
    g_lastPump = std::chrono::steady_clock::now();
}

namespace {

// A row the list can't take at its end, because something run by the pump
// emptied the list: the row goes where the list control puts it, and cells
// of rows it doesn't have are dropped, as one item at a time.
void InsertRowItems(CTarvokDlg& dlg, int row, const std::array<std::string_view, 4>& cells) {
    std::string text;
    dlg.m_lvItem.iItem = row;
    for (int column = 0; column < 4; ++column) {
        text.assign(cells[static_cast<size_t>(column)]);
        dlg.m_lvItem.iSubItem = column;
        dlg.m_lvItem.pszText = text.data();
        if (column == 0)
            dlg.m_listEvent.InsertItem(&dlg.m_lvItem);
        else
            dlg.m_listEvent.SetItem(&dlg.m_lvItem);
    }
    dlg.m_lvItem.pszText = nullptr;
}

// Threads that make rows while the window's thread takes them, besides the
// one that walks the track.  Past four the rows come no faster (the memory
// they are written to is the limit), and a core is left for the window.
unsigned ListingWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) return 0;
    return cores < 4 ? 1 : std::min(cores - 2, 4u);
}

}  // namespace

long long CTarvokDlg::s_nThreadedListingFrom = 256 * 1024;

void CTarvokDlg::OnAnalyze() {
    // The pump inside the loop below may deliver this command again; the
    // loop's cursor and rows are the dialog's own, so a second listing would
    // tear the first one apart.
    if (m_bListing) return;
    const int selected = m_listTrack.GetCurSel();
    if (selected < 0 || static_cast<size_t>(selected) + 1 >= m_anTrackLen.size() || !m_pData) return;

    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    m_listEvent.DeleteAllItems();

    // The track's data start past the header chunk and past the 8-byte chunk
    // header of every track up to and including this one.  The lengths in the
    // table are already cut to the file, but a file that declares more tracks
    // than it holds puts the missing ones at or past its end.
    long long start = 0;
    for (int i = 0; i <= selected; ++i) start += static_cast<long long>(m_anTrackLen[static_cast<size_t>(i)]) + 8;
    const long long fileEnd = m_nFileSize;
    if (start >= fileEnd) return;
    const long long end = std::min(start + m_anTrackLen[static_cast<size_t>(selected) + 1], fileEnd);

    m_bListing = TRUE;
    CWnd* browse = GetDlgItem(IDC_BROWSE);
    CWnd* analyze = GetDlgItem(IDC_ANALYZE);
    if (browse) browse->EnableWindow(FALSE);
    if (analyze) analyze->EnableWindow(FALSE);

    m_lvItem.mask = LVIF_TEXT;
    if (end - start < s_nThreadedListingFrom || !ListRowsOnThreads(start, end)) ListRows(start, end);

    m_listEvent.Flush();
    m_progress.SetPos(0);
    if (browse) browse->EnableWindow(TRUE);
    if (analyze) analyze->EnableWindow(TRUE);
    m_bListing = FALSE;
}

void CTarvokDlg::ListRows(long long start, long long end) {
    // Closing the window inside the pump ends the modal loop; the listing
    // stops then, and also if the loaded file was replaced under it.
    const BOOL modal = ContinueModal();
    const BYTE* const data = m_pData;
    const long long span = end - start;

    m_nPos = static_cast<int>(start);
    m_nAbsTime = 0;
    listing::PositionCells positions(m_nDivision);
    listing::NumberCells deltas;
    // The bar shows (cursor - start) * 100 / span.  Rather than dividing at
    // every row, the loop knows the cursor at which that percentage next
    // changes and moves the bar only there (or if something else moved it).
    int percent = 0;
    long long nextPercentAt = start;
    for (int row = 0;; ++row) {
        const int passStart = m_nPos;
        const int delta = ReadVarLen(&m_nPos);
        // Ticks add up modulo 2^32, as the 32-bit counter of the format's
        // own players does; a time past 2^31 reads as negative.
        m_nAbsTime = static_cast<int>(static_cast<unsigned>(m_nAbsTime) + static_cast<unsigned>(delta));

        const std::string_view positionText = positions.Text(m_nAbsTime);
        const std::string_view deltaText = deltas.Text(delta);
        DecodeEvent(&m_nPos);
        if (row == m_listEvent.GetItemCount()) {
            // The usual case: the row goes at the end, all four cells at once.
            m_listEvent.AppendRow({positionText, deltaText, m_strEventName.View(), m_strEventValue.View()});
        } else {
            InsertRowItems(*this, row, {positionText, deltaText, m_strEventName.View(), m_strEventValue.View()});
        }

        // The end-of-track event is not looked for: only the chunk's end
        // ends the listing.  A cursor that did not move on would never get
        // there.
        if (m_nPos >= end || m_nPos <= passStart) break;

        if (m_nPos >= nextPercentAt || m_progress.GetPos() != percent) {
            percent = static_cast<int>((m_nPos - start) * 100 / span);
            m_progress.SetPos(percent);
            // The first cursor with (cursor - start) * 100 >= (percent + 1) * span.
            nextPercentAt = start + ((percent + 1) * span + 99) / 100;
        }
        const unsigned passes = g_pumpPasses;
        PumpOneMessage();
        // Only events let through can close the window or load another file.
        if (g_pumpPasses != passes && ((modal && !ContinueModal()) || m_pData != data)) break;
    }
}

// The same listing, its rows made a page at a time by other threads
// (listing::ThreadedListing): this thread takes the pages in order and does
// with each what the loop above does with its rows.  The pump runs once a
// frame, also while no page is ready.  False, having done nothing, when the
// threads can't be had.
bool CTarvokDlg::ListRowsOnThreads(long long start, long long end) {
    const unsigned workers = ListingWorkers();
    if (workers == 0) return false;
    const listing::TrackToList track{m_pData, m_nFileSize, start, end, m_nDivision, m_listEvent.Store().columnCount(),
                                     {m_byStatus, m_nLastKind}, m_strEventName.View()};
    listing::ThreadedListing threads(track, workers);
    if (!threads.started()) return false;
    // Whatever frees the data while the pump runs stops the threads first.
    m_fnStopDataReaders = [&threads] { threads.stop(); };
    struct Unhook {
        CTarvokDlg& dlg;
        ~Unhook() { dlg.m_fnStopDataReaders = nullptr; }
    } unhook{*this};

    const BOOL modal = ContinueModal();
    const BYTE* const data = m_pData;
    int row = 0;
    int percent = 0;
    // Events are let through as soon as the first rows have come, so that
    // they show at once, and from then on once a frame; without rows only
    // if the first are long in coming.
    const auto started = std::chrono::steady_clock::now();
    auto lastPump = started;
    bool rowsShown = false;
    const auto pumpDue = [&] {
        if (row == 0) return started + kFirstRowsWait;
        return rowsShown ? lastPump + kFrame : started;
    };
    while (true) {
        if (std::unique_ptr<listing::ListedPage> page = threads.next(pumpDue())) {
            listing::ListedPage& p = *page;
            const int rows = p.rows.rowCount();
            if (row != m_listEvent.GetItemCount() || !m_listEvent.AppendPage(p.rows)) {
                for (int r = 0; r < rows; ++r) {
                    const std::array<std::string_view, 4> cells{p.rows.cell(r, 0), p.rows.cell(r, 1),
                                                                p.rows.cell(r, 2), p.rows.cell(r, 3)};
                    if (row + r == m_listEvent.GetItemCount())
                        m_listEvent.AppendRow({cells[0], cells[1], cells[2], cells[3]});
                    else
                        InsertRowItems(*this, row + r, cells);
                }
            }
            row += rows;
            // Something run by the pump moved the bar: the page's first row
            // puts it back, unless it moves it on anyway or ends the track.
            if (m_progress.GetPos() != percent && !(p.last && rows == 1) &&
                (p.progress.empty() || p.progress.front().first != 0))
                m_progress.SetPos(percent);
            for (const auto& step : p.progress) m_progress.SetPos(percent = step.second);
            m_nPos = p.after.pos;
            m_nAbsTime = p.after.absTime;
            m_byStatus = p.after.decoder.status;
            m_nLastKind = p.after.decoder.lastKind;
            m_strEventName.Bytes().assign(p.after.eventName);
            m_strEventValue.Bytes().swap(p.eventValue);
            if (p.last) break;
        } else if (threads.done()) {
            break;  // stopped from the pump
        }
        if (std::chrono::steady_clock::now() >= pumpDue()) {
            PumpPendingMessages();
            ++g_pumpPasses;
            lastPump = g_lastPump = std::chrono::steady_clock::now();
            rowsShown = row > 0;
            if ((modal && !ContinueModal()) || m_pData != data) break;
        }
    }
    return true;
}
