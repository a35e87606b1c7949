// Listing a track: one row per event, from the track's first event to the end
// of its chunk, while the progress bar moves and the window stays alive.

#include <algorithm>
#include <chrono>
#include <string_view>

#include "app/TarvokDlg.h"
#include "listing/RowCells.h"

namespace {

// The window is kept alive at the pace of a screen frame.  Letting events
// through after every row made a visible list cost over a millisecond a row;
// reading the clock only every few rows keeps the per-row cost at a counter.
constexpr auto kFrame = std::chrono::milliseconds(16);
constexpr unsigned kRowsPerClockCheck = 64;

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
    const long long span = end - start;

    m_bListing = TRUE;
    CWnd* browse = GetDlgItem(IDC_BROWSE);
    CWnd* analyze = GetDlgItem(IDC_ANALYZE);
    if (browse) browse->EnableWindow(FALSE);
    if (analyze) analyze->EnableWindow(FALSE);
    // Closing the window inside the pump ends the modal loop; the listing
    // stops then, and also if the loaded file was replaced under it.
    const BOOL modal = ContinueModal();
    const BYTE* const data = m_pData;

    m_nPos = static_cast<int>(start);
    m_nAbsTime = 0;
    listing::PositionCells positions(m_nDivision);
    listing::NumberCells deltas;
    m_lvItem.mask = LVIF_TEXT;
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
            // Something run by the pump emptied the list: the row goes where
            // the list control puts it, and cells of rows it doesn't have are
            // dropped, as one item at a time.
            m_lvItem.iItem = row;
            m_lvItem.iSubItem = 0;
            m_lvItem.pszText = const_cast<LPTSTR>(positionText.data());
            m_listEvent.InsertItem(&m_lvItem);
            m_lvItem.iSubItem = 1;
            m_lvItem.pszText = const_cast<LPTSTR>(deltaText.data());
            m_listEvent.SetItem(&m_lvItem);
            m_lvItem.iSubItem = 2;
            m_lvItem.pszText = const_cast<LPTSTR>(m_strEventName.GetString());
            m_listEvent.SetItem(&m_lvItem);
            m_lvItem.iSubItem = 3;
            m_lvItem.pszText = const_cast<LPTSTR>(m_strEventValue.GetString());
            m_listEvent.SetItem(&m_lvItem);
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
    m_lvItem.pszText = nullptr;

    m_listEvent.Flush();
    m_progress.SetPos(0);
    if (browse) browse->EnableWindow(TRUE);
    if (analyze) analyze->EnableWindow(TRUE);
    m_bListing = FALSE;
}
