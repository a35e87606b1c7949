#pragma once
#include "platform/Platform.h"

// The application: runs the main window and ends when it closes.
class CTarvokApp : public CWinApp {
public:
    CTarvokApp() = default;
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
