#pragma once
// The application object: one per program, constructed as a global.  The
// layer's main function makes the Qt application and calls InitInstance.

#include "platform/win/CCmdTarget.h"
#include "classic/CString.h"
#include "classic/Resources.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // Three-dimensional controls are what Qt draws anyway.
    BOOL Enable3dControls() { return TRUE; }

    CString GetAppName() const;

    // Help.  HELP_CONTENTS shows the help file's contents in the layer's help
    // viewer, HELP_QUIT closes the viewer; other commands show the contents
    // too, since an HTML help file has no numbered topics.  dwData is unused.
    virtual void WinHelp(DWORD dwData, UINT nCmd);
    // The ID_HELP command (F1): help contents.
    void OnHelp();
    // The help file: m_strHelpFilePath if set, else the application's default
    // help file, the executable's name with ".html", looked for beside the
    // executable, then in share/<name>/ beside its bin folder.  A path in
    // the file system's encoding.
    CString GetHelpFilePath() const;

    CWnd* m_pMainWnd = nullptr;
    CString m_strHelpFilePath;

private:
    CString m_strAppName;
};

CWinApp* AfxGetApp();

// Shows a message with an OK button and the application's title; returns
// when it is closed.  Texts are code page 932.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The same message about a file, saying under the text, smaller, which file
// (path in the file system's encoding) and why (reason, code page 932).
int AfxFileMessageBox(LPCTSTR text, LPCTSTR path, LPCTSTR reason);

// The program's main: makes the Qt application, runs InitInstance.
int AfxWinMain(int argc, char** argv);
