#pragma once
// The main window: its controls, the commands they run and what the program
// knows of the open file (a session::Session, the one it lists and saves
// from).  Its members are defined by what they do: TarvokDlg.cpp (the
// window itself), OpenFile.cpp (opening a file), ListTrack.cpp (listing a
// track) and SaveRows.cpp (saving the rows).  The file format, the decoder
// and the rows of a track are the core's (smf/), the pages of a listing the
// listing's (listing/), the extra columns, find and go to the tools'
// (app/tools/).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "encoding/TextReading.h"
#include "platform/win/Platform.h"
#include "res/Resource.h"
#include "session/Session.h"

class ListTools;
struct Choices;
namespace listing {
struct ListedPage;
}

class CTarvokDlg : public CDialog {
public:
    explicit CTarvokDlg(CWnd* pParent = nullptr);
    ~CTarvokDlg() override;

    // --- Opening a file (OpenFile.cpp) --------------------------------------
    void OnBrowse();
    // Opens a file as OnBrowse does with the one picked in its dialog.
    void OpenMidiFile(const CString& path);
    // The tooltip of track index's number (from 0): its name and instrument
    // name, if it has them, its length and, for a chunk that is not "MTrk",
    // its type; UTF-8.  Made when the tooltip is to be shown.
    std::string TrackTip(int index) const;
    // The file to open once the window is up (the command line's); empty
    // for none.
    void SetStartFile(const CString& path) { m_strStartFile = path; }

    // --- Listing and saving (ListTrack.cpp, SaveRows.cpp) -------------------
    // Lists the track chosen in the track list; with several chosen (Ctrl
    // and Shift), their rows merged in time order.
    void OnAnalyze();
    // Lists every track of the file merged in time order (Ctrl+M).
    void OnAnalyzeAll();
    void OnSaveResult();

    // --- The window (TarvokDlg.cpp) -----------------------------------------
    void OnSysCommand(UINT nID, LPARAM lParam);
    // The window grows from its template's size (see OnSize).
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnHelpButton();
    void OnDestroy();
    void OnDblclkTrackList();
    void OnDropFiles(HDROP hDropInfo);
    void OnOpenStartFile();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // --- For tests, the fuzzer and the benchmarks ---------------------------
    // What the window knows of the open file and its listing.
    const session::Session& GetSession() const { return m_session; }
    // The control bound to id (IDC_...) as the class it is, whether the
    // window's widgets are there or not; null for another id or class.
    template <class Control>
    Control* GetBoundControl(int id) {
        return dynamic_cast<Control*>(BoundControl(id));
    }
    // The event list's tools, made by OnInitDialog.
    ListTools* GetListTools() const { return m_pListTools.get(); }

    DECLARE_MESSAGE_MAP()

private:
    CWnd* BoundControl(int id);
    // The header boxes and the track list show the open file's layout.
    void ShowLayout();
    // How the file's texts in the tooltips are read as characters.
    encoding::Reading FileTextReading() const;
    // Where the open and save dialogs start: the folder of the file last
    // opened (before any, the one of the last start; empty before any
    // ever).
    CString DialogFolder() const;
    // The choices of the last start taken (Choices.h), and kept for the
    // next, as they are when the window closes.
    void RestoreChoices();
    void KeepChoices();
    // The command that lists every track merged: its key and menu item.
    void AddMergeCommand();
    // Lists a track from start, until its end or until messages let
    // through stop it; left: the state after the last row it put in.
    void ListTrack(const session::ListingStart& start, smf::RowState& left);
    // Lists tracks (from 0) merged in time order, as OnAnalyze lists one.
    void AnalyzeMerged(const std::vector<int>& tracks);
    void ListRows(const std::function<void()>& list);
    void ListMerged(const session::MergedStart& start);
    // Moves the bar after a page of rows as its rows would one by one, from
    // percent; where it is then.
    int ShowProgress(const listing::ListedPage& page, int rows, int percent);

    // A listing runs (m_session.listing().running) from OnAnalyze's start
    // of it to its end.
    session::Session m_session;

    // --- Controls -----------------------------------------------------------
    CProgressCtrl m_progress;
    CListBox m_listTrack;
    CListCtrl m_listEvent;
    CEdit m_editDivision;
    CEdit m_editTracks;
    CEdit m_editFormat;
    CEdit m_editPath;
    HICON m_hIcon = nullptr;
    // The list's tools: extra columns, find, go to (app/tools/).
    std::unique_ptr<ListTools> m_pListTools;
    // The choices that last, read when the window opens (its size and place
    // kept as they change, to be written when it closes).
    std::unique_ptr<Choices> m_pChoices;

    // The client area at the template's size, and the places the template
    // gives the controls that grow with the window (kGrowing's, in order).
    RECT m_rcTemplate{};
    std::vector<RECT> m_rcGrowing;
    CString m_strStartFile;
};
