#pragma once
// The main window and everything it knows: the loaded file, the decoder's
// results and the controls.  Its members are defined by what they do:
// TarvokDlg.cpp (the window itself), OpenFile.cpp (opening a file),
// Decode.cpp (decoding at the cursor), ListTrack.cpp (listing a track) and
// SaveRows.cpp (saving the rows).

#include <memory>

#include "platform/win/Platform.h"
#include "res/Resource.h"
#include "smf/EventDecoder.h"
#include "smf/SmfFile.h"

class CTarvokDlg : public CDialog {
public:
    explicit CTarvokDlg(CWnd* pParent = nullptr);
    ~CTarvokDlg() override;

    // --- Analysis state -----------------------------------------------------
    int m_nAbsTime = 0;          // ticks from the start of the track being listed
    BYTE m_byStatus = 0;         // last explicit status byte, for running status
    int m_nLastKind = smf::kUnknownKind;  // kind of the last decoded event (smf/EventDecoder.h)
    CString m_strEventName;      // name text of the last decoded event
    CString m_strEventValue;     // value text of the last decoded event
    int m_nPos = 0;              // the listing's cursor, an offset into m_pData
    // The loaded file's header values and its track table.
    smf::FileLayout m_layout;
    // The bytes of the Standard MIDI File in m_pData: the whole file, or the
    // data chunk of a RIFF MIDI file.
    int m_nDataSize = 0;
    const BYTE* m_pData = nullptr;  // m_spData's bytes, from the Standard MIDI File's first byte
    LV_ITEM m_lvItem;
    LV_COLUMN m_lvColumn;
    // The loaded file, shared with whatever reads it: a listing's threads
    // hold it until they end, so opening another file or closing the window
    // never frees bytes that are still being read.
    std::shared_ptr<const BYTE[]> m_spData;
    CString m_szPath;            // the file last opened, in the file system's encoding

    // --- Controls -----------------------------------------------------------
    CProgressCtrl m_progress;
    CListBox m_listTrack;
    CListCtrl m_listEvent;
    CEdit m_editDivision;
    CEdit m_editTracks;
    CEdit m_editFormat;
    CEdit m_editPath;
    HICON m_hIcon = nullptr;

    // --- Opening a file (OpenFile.cpp) --------------------------------------
    void OnBrowse();
    // Opens a file as OnBrowse does with the one picked in its dialog.
    void OpenMidiFile(const CString& path);
    int LoadMidiFile(LPCTSTR path);
    // The header boxes and the track list show m_layout.
    void ShowLayout();

    // --- Readers, formatters and decoders (Decode.cpp) ----------------------
    int ReadVarLen(int* pos);
    void FormatMetaText(int* pos);
    void FormatMetaHex(int count, int* pos);
    void FormatMetaNumber(int count, int* pos);
    void FormatMessageBytes(int count, int* pos);
    int DecodeMessage(int* pos);
    int DecodeEvent(int* pos);
    int DecodeMeta(int* pos);
    int DecodeExclusive(int* pos);

    // --- Listing and saving (ListTrack.cpp, SaveRows.cpp) -------------------
    void OnAnalyze();
    void ListTrack(long long start, long long end);
    void OnSaveResult();
    BOOL m_bListing = FALSE;     // TRUE while OnAnalyze lists a track

    // --- The window (TarvokDlg.cpp) -----------------------------------------
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnHelpButton();
    void OnDestroy();
    void OnDblclkTrackList();
    void OnDropFiles(HDROP hDropInfo);
    void OnOpenStartFile();
    // The file named on the command line, opened once the window is up;
    // empty for none.
    CString m_strStartFile;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Where LoadMidiFile gets its buffers; tests replace it to make the
    // allocation fail.  Buffers are freed with delete[].
    static BYTE* (*s_pfnAllocateBuffer)(size_t size);

    DECLARE_MESSAGE_MAP()
};
