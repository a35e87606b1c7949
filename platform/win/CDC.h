#pragma once
// Device contexts: drawing on a window.  A CPaintDC paints a window while it
// handles WM_PAINT; outside a paint it draws nothing.

#include <QPainter>

#include "classic/Types.h"

class CWnd;
class CDC;
// A device context handle, as WM_ICONERASEBKGND carries it in wParam.
using HDC = CDC*;

class CDC {
public:
    CDC() = default;
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() { return this; }
    // Null while the context can't draw.
    QPainter* Painter() { return m_painter.isActive() ? &m_painter : nullptr; }

    // Draws the icon's picture of the system icon size with its top left
    // corner at x, y.
    BOOL DrawIcon(int x, int y, HICON icon);

protected:
    QPainter m_painter;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};

// System metrics the program asks for.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
int GetSystemMetrics(int index);
