#include "app/TarvokApp.h"

#include "app/TarvokDlg.h"

BEGIN_MESSAGE_MAP(CTarvokApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CTarvokApp::InitInstance() {
    Enable3dControls();
    CTarvokDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The program ends when the window closes.
    return FALSE;
}
