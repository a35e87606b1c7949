#include "platform/win/CDC.h"

#include <QWidget>

#include "platform/win/CWnd.h"
#include "platform/win/Icons.h"

namespace {
// The classic icon size: the program's icon has a 32 x 32 picture for it.
constexpr int kIconSize = 32;
}  // namespace

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    QPainter* p = Painter();
    if (!p || !icon) return FALSE;
    const QPixmap picture = IconToPixmap(icon, kIconSize);
    if (picture.isNull()) return FALSE;
    p->drawPixmap(QRect(x, y, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)), picture);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) {
    // Qt lets a widget be painted only from its paint event, which is where
    // WM_PAINT comes from; anywhere else the context stays inactive.
    QWidget* w = wnd ? wnd->GetSafeWidget() : nullptr;
    if (w && w->testAttribute(Qt::WA_WState_InPaintEvent)) m_painter.begin(w);
}

CPaintDC::~CPaintDC() {
    if (m_painter.isActive()) m_painter.end();
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return kIconSize;
    default:
        return 0;
    }
}
