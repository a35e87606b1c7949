#pragma once
// The main window and everything it knows: the loaded file, its layout, the
// state the last listing left and the controls.  Its members are defined by
// what they do: TarvokDlg.cpp (the window itself), OpenFile.cpp (opening a
// file), ListTrack.cpp (listing a track) and SaveRows.cpp (saving the rows).
// The file format, the decoder and the rows of a track are the core's
// (smf/), the pages of a listing the listing's (listing/).

#include <memory>
#include <string>
#include <vector>

#include "encoding/TextReading.h"
#include "listing/RowPlaces.h"
#include "platform/win/Platform.h"
#include "res/Resource.h"
#include "smf/SmfFile.h"
#include "smf/TrackRows.h"

class ListTools;

class CTarvokDlg : public CDialog {
public:
    explicit CTarvokDlg(CWnd* pParent = nullptr);
    ~CTarvokDlg() override;

    // --- Analysis state -----------------------------------------------------
    // What the last listing left: where it stopped, its ticks, the running
    // status, the last kind and the last event's name.  The next listing
    // starts from its running status, kind and name, across files too.
    smf::RowState m_rowState;
    // The loaded file's header values and its track table.
    smf::FileLayout m_layout;
    // The bytes of the Standard MIDI File in m_pData: the whole file, or the
    // data chunk of a RIFF MIDI file.
    int m_nDataSize = 0;
    const BYTE* m_pData = nullptr;  // m_spData's bytes, from the Standard MIDI File's first byte
    LV_COLUMN m_lvColumn;
    // The loaded file, shared with whatever reads it: a listing's threads
    // hold it until they end, so opening another file or closing the window
    // never frees bytes that are still being read.
    std::shared_ptr<const BYTE[]> m_spData;
    CString m_szPath;            // the file last opened, in the file system's encoding
    CString m_szFolder;          // its folder, where the open and save dialogs start (empty till then)
    // Where m_pData's bytes start in the file: past a RIFF file's headers.
    size_t m_nDataOffset = 0;
    // Where each row of the list stands in its track: the state each page
    // of the listing started from (ListTrack.cpp), emptied with the list.
    listing::RowPlaces m_rowPlaces;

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
    // The tooltip of track index's number (from 0): its name and instrument
    // name, if it has them, its length and, for a chunk that is not "MTrk",
    // its type; UTF-8.  Made when the tooltip is to be shown.
    std::string TrackTip(int index) const;
    // How the file's texts in the tooltips are read as characters.
    encoding::Reading FileTextReading() const;

    // --- Listing and saving (ListTrack.cpp, SaveRows.cpp) -------------------
    void OnAnalyze();
    void ListTrack(long long start, long long end);
    void OnSaveResult();
    BOOL m_bListing = FALSE;     // TRUE while OnAnalyze lists a track

    // --- The list's tools: extra columns, find, go to (ListTools.cpp) -------
    std::unique_ptr<ListTools> m_pListTools;

    // --- The window (TarvokDlg.cpp) -----------------------------------------
    void OnSysCommand(UINT nID, LPARAM lParam);
    // The window grows from its template's size (see OnSize).
    void OnSize(UINT nType, int cx, int cy);
    // The client area at the template's size, and the places the template
    // gives the controls that grow with the window (kGrowing's, in order).
    RECT m_rcTemplate{};
    std::vector<RECT> m_rcGrowing;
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
