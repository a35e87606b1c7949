#pragma once
#include <string>

#include "platform/win/Platform.h"

// The application: runs the main window and ends when it closes.
class CTarvokApp : public CWinApp {
public:
    CTarvokApp() = default;
    BOOL InitInstance() override;

    // What the command line asks for, read before Qt starts (so that --help
    // and --version need no display): start the window, opening file (the
    // first FILE named, as a full path; empty for none), or end with status
    // at once.  out and err are written to standard output and standard error
    // first: the help, the version, an unknown option, the files left out.
    struct CommandLine {
        bool start = true;
        int status = 0;
        std::string out, err;
        CString file;
    };
    // Qt's own options (-platform offscreen, -style Fusion, ...) are known
    // and left to Qt; tarvok [OPTION]... [FILE]...
    static CommandLine ReadCommandLine(int argc, const char* const* argv);
    CString m_strStartFile;

    DECLARE_MESSAGE_MAP()
};
