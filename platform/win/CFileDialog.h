#pragma once
// The open and save dialogs.

#include <string>
#include <utility>
#include <vector>

#include "classic/CString.h"
#include "classic/Types.h"

class CWnd;
class QFileDialog;
class QString;

// The fields of the classic dialog record that the program sets.
struct OPENFILENAME {
    // The folder the dialog starts in, in the file system's encoding; null,
    // empty or a folder that is not there: where Qt's dialog starts by
    // itself (the current folder, or the last one chosen in a dialog).
    LPCTSTR lpstrInitialDir = nullptr;
};

class CFileDialog {
public:
    // filter: pairs of display text and patterns, each ended by '|', the whole
    // list by one more '|': "Text (*.TXT)|*.TXT|All (*.*)|*.*||".  Patterns
    // are separated by ';' and match without regard to case.
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);
    ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    INT_PTR DoModal();  // IDOK when a file was chosen, IDCANCEL otherwise
    // Deletes the dialogs still waiting to go (see ~CFileDialog): the program
    // calls it when its window has closed, before Qt goes.
    static void DeleteHiddenDialogs();
    // The chosen file's full path, in the file system's encoding.
    CString GetPathName() const { return m_path; }
    // The file type (filter) chosen with it, from 1 in the filter's order,
    // as the classic dialog's nFilterIndex counts them.
    DWORD GetFilterIndex() const { return m_nFilterIndex; }

    // Set before DoModal; the texts it points to must last until then.
    OPENFILENAME m_ofn;

    // Sets up Qt's file dialog as this dialog is: mode, overwrite prompt,
    // filters (the patterns matched without regard to case), the folder it
    // starts in.
    void Configure(QFileDialog& dialog) const;

    // The place, from 1, of the filter Qt's dialog says was selected.
    DWORD FilterIndexOf(const QString& selected) const;

    using Filter = std::pair<std::string, std::string>;
    static std::vector<Filter> ParseFilter(LPCTSTR filter);
    static std::vector<std::string> SplitPatterns(const std::string& patterns);

private:
    BOOL m_bOpen;
    DWORD m_flags;
    std::vector<Filter> m_filters;
    CWnd* m_pParent;
    CString m_path;
    DWORD m_nFilterIndex = 1;
    // Qt's dialog, hidden once DoModal returns; it goes once the command
    // that asked for it is over (see ~CFileDialog).
    QFileDialog* m_pDialog = nullptr;
};
