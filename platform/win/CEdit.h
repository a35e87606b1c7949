#pragma once
#include "platform/win/CWnd.h"

// An edit box (QLineEdit).  Texts are code page 932; SetPathText shows a file
// system path, which keeps the file system's own encoding, scrolled to its
// end and whole in the tooltip.
class CEdit : public CWnd {
public:
    void SetWindowText(LPCTSTR text) override;
    CString GetWindowText() const override;
    void SetPathText(LPCTSTR path);

private:
    CString m_value;
};
