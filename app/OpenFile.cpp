// Opening a file: the open command, loading the file whole, and showing its
// header and its tracks, as the core reads them (smf::ReadFileLayout,
// smf::ReadTrackNames), and what 自動 reads its texts as.

#include <QString>
#include <QWidget>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/TarvokDlg.h"
#include "app/tools/Choices.h"
#include "session/LoadedFile.h"
#include "smf/MeaningText.h"
#include "smf/SmfFile.h"
#include "smf/TrackNames.h"

void CTarvokDlg::OnBrowse() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "MIDIﾌｧｲﾙ(*.RMI;*.MID)|*.RMI;*.MID|すべてのﾌｧｲﾙ (*.*)|*.*||", nullptr);
    const CString folder = DialogFolder();
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK) return;
    OpenMidiFile(dlg.GetPathName());
}

CString CTarvokDlg::DialogFolder() const {
    const std::string& path = m_session.file().path;
    if (path.empty()) return m_pChoices ? CString(std::string_view(m_pChoices->folder)) : CString();
    // A full path, as the dialogs, the command line and drops give it.
    return CString(std::string_view(std::filesystem::path(path).parent_path().native()));
}

void CTarvokDlg::OpenMidiFile(const CString& path) {
    // The rules and the messages are tarvok-list's too (session::LoadFile);
    // every refusal says which file and why under its text, and leaves the
    // window and the open file exactly as they were: the loaded file stays
    // until the new one has been read whole.
    session::Loading loading = session::LoadFile(std::string(path.View()));
    if (!loading.loaded()) {
        AfxFileMessageBox(loading.failure, path, loading.reason.c_str());
        return;
    }
    m_session.open(std::move(loading.file));
    m_editPath.SetPathText(path);
    m_listEvent.DeleteAllItems();
    m_listTrack.ResetContent();
    // What 自動 reads this file's texts as, weighed when it opens.
    m_listEvent.SetAutoFound(m_session.fileReading());
    ShowLayout();
    m_listTrack.SetCurSel(0);
}

void CTarvokDlg::ShowLayout() {
    const smf::FileLayout& layout = m_session.file().layout;
    CString text;
    text.Format("%d", layout.format);
    m_editFormat.SetWindowText(text);
    text.Format("%d", layout.tracks);
    m_editTracks.SetWindowText(text);
    text.Format("%d", layout.division);
    m_editDivision.SetWindowText(text);
    // The number in words: a time-code division's frames a second and ticks
    // a frame, which its number (59176 for E7 28) does not tell.
    if (QWidget* box = m_editDivision.GetSafeWidget()) box->setToolTip(QString::fromStdString(smf::DivisionText(layout.division)));
    // The list reads "1", "2", ... in file order: item k (from 0) is the
    // (k + 1)-th chunk after the header.
    for (int i = 1; i <= layout.tracks; ++i) {
        text.Format("%d", i);
        m_listTrack.AddString(text);
    }
}

// As the event list reads them (文字コード in its menu).
encoding::Reading CTarvokDlg::FileTextReading() const { return m_listEvent.TextReading(); }

namespace {

// A name stays on one line of the tooltip, and a long one is cut after this
// many characters.
constexpr size_t kTipNameCharacters = 100;

std::string OneLine(std::string text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) text[i] = ' ';
        // UTF-8: a byte that is no continuation byte starts a character.
        if ((b & 0xC0) != 0x80 && ++characters > kTipNameCharacters) {
            text.resize(i);
            text += "\342\200\246";  // U+2026, in UTF-8
            break;
        }
    }
    return text;
}

}  // namespace

std::string CTarvokDlg::TrackTip(int index) const {
    const session::LoadedFile& file = m_session.file();
    const smf::FileLayout& layout = file.layout;
    if (index < 0 || static_cast<size_t>(index) >= layout.trackChunks.size() || !file.loaded()) return {};
    const smf::TrackChunk& chunk = layout.trackChunks[static_cast<size_t>(index)];
    // The program's texts are code page 932; the file's are read as the list
    // reads them.
    const auto text = [](std::string_view cp932) { return encoding::ToUtf8(cp932, encoding::Reading::Cp932); };
    const encoding::Reading reading = FileTextReading();
    std::string tip = text("トラック ") + std::to_string(index + 1);
    // Past the data's end: the chunk's header is not there whole.
    if (chunk.start > layout.dataSize) return tip + text("\nファイルはこのトラックより前で終わっています");

    const smf::TrackNames names = smf::ReadTrackNames(file.data(), static_cast<size_t>(file.size), chunk);
    if (names.name) tip += text("\n名前: ") + OneLine(encoding::ToUtf8(*names.name, reading));
    if (names.instrument) tip += text("\n楽器名: ") + OneLine(encoding::ToUtf8(*names.instrument, reading));
    tip += text("\n長さ: ") + std::to_string(chunk.end - chunk.start) + text(" バイト");
    // The chunk's header is there whole: its length field says how long the
    // chunk was meant to be, when the file ends before.
    const long long declared = smf::ReadBe32(file.data() + chunk.start - 4);
    if (declared != chunk.end - chunk.start)
        tip += text(" (ヘッダでは ") + std::to_string(declared) + text(" バイト)");
    if (std::string_view(chunk.type.data(), chunk.type.size()) != "MTrk")
        tip += text("\nチャンクの種類: ") +
               OneLine(encoding::ToUtf8(std::string_view(chunk.type.data(), chunk.type.size()), reading));
    return tip;
}
