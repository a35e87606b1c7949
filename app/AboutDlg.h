#pragma once
// The About box: the program's name, version and icon, closed with OK.

#include "platform/win/Platform.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
