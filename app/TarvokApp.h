#pragma once
#include "platform/win/Platform.h"

// The application: runs the main window and ends when it closes.
class CTarvokApp : public CWinApp {
public:
    CTarvokApp() = default;
    BOOL InitInstance() override;

    // The file to open at start: the only argument, if there is exactly one
    // and it is not an option (starting with '-'), as a full path; otherwise
    // none (empty).
    static CString FileFromCommandLine(int argc, const char* const* argv);
    CString m_strStartFile;

    DECLARE_MESSAGE_MAP()
};
