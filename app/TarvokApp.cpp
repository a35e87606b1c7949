#include "app/TarvokApp.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/TarvokDlg.h"

BEGIN_MESSAGE_MAP(CTarvokApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CString CTarvokApp::FileFromCommandLine(int argc, const char* const* argv) {
    if (argc != 2 || !argv[1] || argv[1][0] == '\0' || argv[1][0] == '-') return CString();
    // A full path, as the open dialog gives one: the path box shows it.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(argv[1], error);
    return CString(std::string_view(error ? std::string(argv[1]) : path.lexically_normal().string()));
}

BOOL CTarvokApp::InitInstance() {
    Enable3dControls();
    CTarvokDlg dlg;
    dlg.SetStartFile(m_strStartFile);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The program ends when the window closes.
    return FALSE;
}
