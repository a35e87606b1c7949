// Opening a file: the open command, loading the file whole, and showing its
// header and its tracks, as the core reads them (smf::ReadFileLayout,
// smf::ReadTrackNames), and what 自動 reads its texts as.

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "app/TarvokDlg.h"
#include "encoding/FileReading.h"
#include "files/LoadSmf.h"
#include "smf/FileTexts.h"
#include "smf/SmfFile.h"
#include "smf/TrackNames.h"

BYTE* (*CTarvokDlg::s_pfnAllocateBuffer)(size_t size) = [](size_t size) -> BYTE* {
    return new (std::nothrow) BYTE[size];
};

void CTarvokDlg::OnBrowse() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "MIDIﾌｧｲﾙ(*.RMI;*.MID)|*.RMI;*.MID|すべてのﾌｧｲﾙ (*.*)|*.*||", nullptr);
    dlg.m_ofn.lpstrInitialDir = m_szFolder;
    if (dlg.DoModal() != IDOK) return;
    OpenMidiFile(dlg.GetPathName());
}

void CTarvokDlg::OpenMidiFile(const CString& path) {
    // A file that can't be loaded leaves the window and the loaded file
    // exactly as they were; LoadMidiFile has said why.
    const int size = LoadMidiFile(path);
    if (size == 0) return;

    m_szPath = path;
    // A full path, as the dialogs, the command line and drops give it.
    m_szFolder = CString(std::string_view(std::filesystem::path(std::string(m_szPath.View())).parent_path().native()));
    m_editPath.SetPathText(m_szPath);
    m_listEvent.DeleteAllItems();
    m_listTrack.ResetContent();
    m_nDataSize = size;
    m_layout = smf::ReadFileLayout(m_pData, static_cast<size_t>(size));
    // What 自動 reads this file's texts as, weighed once, when it opens.
    m_listEvent.SetAutoFound(
        encoding::FindFileReading(smf::ReadFileTexts(m_pData, static_cast<size_t>(size), m_layout)));
    ShowLayout();
    m_listTrack.SetCurSel(0);
}

int CTarvokDlg::LoadMidiFile(LPCTSTR path) {
    // The rules and the messages are tarvok-list's too (LoadSmf.h); every
    // refusal says which file and why under its text.  The loaded file stays
    // until the new one has been read whole.
    files::LoadedSmf loaded = files::LoadSmfFile(path, s_pfnAllocateBuffer);
    if (!loaded.Loaded()) {
        AfxFileMessageBox(loaded.failure, path, loaded.reason.c_str());
        return 0;
    }
    m_spData = std::move(loaded.data);
    m_pData = m_spData.get();
    m_nDataOffset = loaded.dataOffset;
    return loaded.size;
}

void CTarvokDlg::ShowLayout() {
    CString text;
    text.Format("%d", m_layout.format);
    m_editFormat.SetWindowText(text);
    text.Format("%d", m_layout.tracks);
    m_editTracks.SetWindowText(text);
    text.Format("%d", m_layout.division);
    m_editDivision.SetWindowText(text);
    // The list reads "1", "2", ... in file order: item k (from 0) is the
    // (k + 1)-th chunk after the header.
    for (int i = 1; i <= m_layout.tracks; ++i) {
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
    if (index < 0 || static_cast<size_t>(index) >= m_layout.trackChunks.size() || !m_pData) return {};
    const smf::TrackChunk& chunk = m_layout.trackChunks[static_cast<size_t>(index)];
    // The program's texts are code page 932; the file's are read as the list
    // reads them.
    const auto text = [](std::string_view cp932) { return encoding::ToUtf8(cp932, encoding::Reading::Cp932); };
    const encoding::Reading reading = FileTextReading();
    std::string tip = text("トラック ") + std::to_string(index + 1);
    // Past the data's end: the chunk's header is not there whole.
    if (chunk.start > m_layout.dataSize) return tip + text("\nファイルはこのトラックより前で終わっています");

    const smf::TrackNames names = smf::ReadTrackNames(m_pData, static_cast<size_t>(m_nDataSize), chunk);
    if (names.name) tip += text("\n名前: ") + OneLine(encoding::ToUtf8(*names.name, reading));
    if (names.instrument) tip += text("\n楽器名: ") + OneLine(encoding::ToUtf8(*names.instrument, reading));
    tip += text("\n長さ: ") + std::to_string(chunk.end - chunk.start) + text(" バイト");
    // The chunk's header is there whole: its length field says how long the
    // chunk was meant to be, when the file ends before.
    const long long declared = smf::ReadBe32(m_pData + chunk.start - 4);
    if (declared != chunk.end - chunk.start)
        tip += text(" (ヘッダでは ") + std::to_string(declared) + text(" バイト)");
    if (std::string_view(chunk.type.data(), chunk.type.size()) != "MTrk")
        tip += text("\nチャンクの種類: ") +
               OneLine(encoding::ToUtf8(std::string_view(chunk.type.data(), chunk.type.size()), reading));
    return tip;
}
