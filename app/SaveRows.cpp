// Saving the listing: the rows of the event list as a text file, one line per
// row, the four cells joined by two blanks; in code page 932 as the cells
// hold them, or in UTF-8 as the list shows them.  The rows are those the
// list shows: every row, or those a filter leaves.

#include "app/TarvokDlg.h"
#include "files/LineBatches.h"
#include "files/Texts.h"
#include "rows/ListStore.h"
#include "rows/RowLine.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

// The file types of the save dialog, from 1 in the filter's order.  The
// first, the saved file's own, stays the default; "すべてのﾌｧｲﾙ" saves it too.
constexpr DWORD kUtf8FileType = 2;

}  // namespace

void CTarvokDlg::OnSaveResult() {
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "TXTﾌｧｲﾙ(*.TXT)|*.TXT|テキスト UTF-8 (*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*||", nullptr);
    const CString folder = DialogFolder();
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    const bool utf8 = dlg.GetFilterIndex() == kUtf8FileType;
    // The rows the list shows: those a filter leaves, or every one.
    const std::vector<int>* shown = m_listEvent.ShownRows();
    const int rows = shown ? static_cast<int>(shown->size()) : m_listEvent.GetItemCount();

    // The text goes to a new file beside the target, which replaces the
    // target only once it is complete and on the disk: a full disk or a
    // failed write leaves the file the user had as it was.  Each failure
    // says which file and why under its text.
    files::SaveFile file;
    files::FileError error;
    if (!file.Open(path, files::LineFeeds::kAsCrLf, &error)) {
        AfxFileMessageBox(files::kOutputOpenFailedText, path, error.Reason().c_str());
        return;
    }
    // Lines are made a batch of rows at a time, several batches at once,
    // straight from the rows; nothing changes the rows while this runs,
    // since no window messages are handled until it returns.  The cells go
    // out as the bytes they hold (built-in names in code page 932, meta
    // texts as the MIDI file had them), or as the list shows them, the
    // file's texts (names, lyrics, markers) read as its menu's 文字コード
    // says; either way each line feed as CR LF.
    constexpr size_t kRowsPerBatch = 8192;
    const ListStore& cells = m_listEvent.Store();
    const ::rows::LineForm form{utf8, m_listEvent.TextReading(), true};
    // A merged listing's lines start with each row's track number, as
    // tarvok-list --merge writes them: the line's first cell holds it and
    // the position, joined as the cells are.
    const std::deque<std::uint16_t>* tracks = m_session.merged() ? &m_session.listing().rowTracks : nullptr;
    const files::FileError failure = files::WriteLineBatches(
        file, !utf8, static_cast<size_t>(rows), kRowsPerBatch,
        [&cells, form, shown, tracks](size_t first, size_t end, files::LineBatch& batch) {
            std::string lead;
            for (size_t line = first; line < end; ++line) {
                const int row = shown ? (*shown)[line] : static_cast<int>(line);
                if (!tracks) {
                    batch.AppendLine([&cells, row](int column) { return cells.cell(row, column); }, form);
                    continue;
                }
                lead = static_cast<size_t>(row) < tracks->size() ? std::to_string((*tracks)[static_cast<size_t>(row)] + 1)
                                                                 : std::string();
                lead += ::rows::kCellJoint;
                lead += cells.cell(row, 0);
                batch.AppendLine(
                    [&cells, &lead, row](int column) { return column == 0 ? std::string_view(lead) : cells.cell(row, column); },
                    form);
            }
        });
    if (failure.Failed()) {
        file.Abort();
        AfxFileMessageBox(files::kOutputWriteFailedText, path, failure.Reason().c_str());
    } else if (!file.Close()) {
        AfxFileMessageBox(files::kOutputWriteFailedText, path, file.Error().Reason().c_str());
    }
}
