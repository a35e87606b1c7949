// Opening a file: the open command, loading the file whole, and showing its
// header and its tracks, as the core reads them (smf::ReadFileLayout).

#include <memory>
#include <new>

#include "app/TarvokDlg.h"
#include "platform/files/LoadSmf.h"
#include "smf/SmfFile.h"

BYTE* (*CTarvokDlg::s_pfnAllocateBuffer)(size_t size) = [](size_t size) -> BYTE* {
    return new (std::nothrow) BYTE[size];
};

void CTarvokDlg::OnBrowse() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "MIDIﾌｧｲﾙ(*.RMI;*.MID)|*.RMI;*.MID|すべてのﾌｧｲﾙ (*.*)|*.*||", nullptr);
    if (dlg.DoModal() != IDOK) return;
    OpenMidiFile(dlg.GetPathName());
}

void CTarvokDlg::OpenMidiFile(const CString& path) {
    // A file that can't be loaded leaves the window and the loaded file
    // exactly as they were; LoadMidiFile has said why.
    const int size = LoadMidiFile(path);
    if (size == 0) return;

    m_szPath = path;
    m_editPath.SetPathText(m_szPath);
    m_listEvent.DeleteAllItems();
    m_listTrack.ResetContent();
    m_nDataSize = size;
    m_layout = smf::ReadFileLayout(m_pData, static_cast<size_t>(size));
    ShowLayout();
    m_listTrack.SetCurSel(0);
}

int CTarvokDlg::LoadMidiFile(LPCTSTR path) {
    // The rules and the messages are tarvok-list's too (LoadSmf.h); every
    // refusal says which file and why under its text.  The loaded file stays
    // until the new one has been read whole.
    LoadedSmf loaded = LoadSmfFile(path, s_pfnAllocateBuffer);
    if (!loaded.Loaded()) {
        AfxFileMessageBox(loaded.failure, path, loaded.reason);
        return 0;
    }
    m_spData = std::move(loaded.data);
    m_pData = m_spData.get();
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
