#include "platform/win/CWnd.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <new>
#include <vector>

#include "platform/win/CDC.h"
#include "platform/win/CDialog.h"
#include "platform/win/CWinApp.h"
#include "platform/text/Cp932.h"
#include "platform/win/Icons.h"
#include "platform/tuning/QuietChange.h"
#include "files/Texts.h"

void CWnd::Attach(QWidget* widget) {
    m_pWidget = widget;
    OnAttached();
}

void CWnd::Detach() {
    if (m_pWidget) OnDetaching();
    m_pWidget = nullptr;
    // The system menu belongs to the window, not to the object.
    m_pSystemMenu.reset();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pWidget) return FALSE;
    // Queued on the widget: if the widget goes before, so does the message.
    QMetaObject::invokeMethod(
        m_pWidget.data(), [this, message, wParam, lParam] { SendMessage(message, wParam, lParam); },
        Qt::QueuedConnection);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const Message saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (const MessageMapEntry* e = FindMessageEntry(message, wParam)) {
        // An exception must not leave a handler into Qt's event loop, which
        // can't carry it.  The only one the program's handlers can meet is
        // running out of memory, which they tell themselves where they can;
        // one that still escapes is told here, and the window goes on.
        try {
            result = e->thunk(this, wParam, lParam);
        } catch (const std::bad_alloc&) {
            AfxMessageBox(files::kOutOfMemoryText);
        }
    } else if (message == WM_COMMAND && AfxGetApp() &&
               AfxGetApp()->OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) {
        // Commands the window doesn't handle go on to the application.
    } else {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_current = saved;
    return result;
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ICONERASEBKGND) {
        // Fills the window with its background colour.
        QPainter* p = wParam ? reinterpret_cast<HDC>(wParam)->Painter() : nullptr;
        if (!p || !m_pWidget) return 0;
        p->fillRect(m_pWidget->rect(), m_pWidget->palette().window());
        return 1;
    }
    return 0;
}

void CWnd::SetWindowText(LPCTSTR text) {
    m_text = text;
    if (m_pWidget) m_pWidget->setWindowTitle(Cp932ToUnicode(m_text.View()));
}

CString CWnd::GetWindowText() const { return m_text; }

void CWnd::GetClientRect(LPRECT rect) const {
    *rect = RECT{};
    if (!m_pWidget) return;
    const QRect r = m_pWidget->contentsRect();
    rect->right = r.width();
    rect->bottom = r.height();
}

namespace {
// A control looks different when enabled, focused or under the mouse;
// disabling a focused control moves the focus on.
platform::ShownState enabledState(const QWidget* w) {
    return {w->isEnabled(), w->hasFocus(), w->testAttribute(Qt::WA_UnderMouse)};
}

// The disabled controls that keep the focus of their window: a few at most.
// A list of the window's thread rather than a property on each control: a
// property is looked up by name among the class's own first, on every
// disable and enable of a button.
std::vector<QPointer<QWidget>>& keptFocus() {
    static std::vector<QPointer<QWidget>> controls;
    return controls;
}

bool takeKeptFocus(QWidget* w) {
    auto& kept = keptFocus();
    const auto it = std::find(kept.begin(), kept.end(), w);
    if (it == kept.end()) return false;
    kept.erase(it);
    return true;
}
}  // namespace

void CWnd::GetWindowRect(LPRECT rect) const {
    *rect = RECT{};
    if (!m_pWidget) return;
    const QRect r = m_pWidget->isWindow() ? m_pWidget->frameGeometry()
                                          : QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size());
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CWnd::ScreenToClient(LPRECT rect) const {
    if (!m_pWidget) return;
    const QPoint offset = m_pWidget->mapFromGlobal(QPoint(0, 0));
    rect->left += offset.x();
    rect->right += offset.x();
    rect->top += offset.y();
    rect->bottom += offset.y();
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (!m_pWidget) return;
    // Qt repaints what a move or a resize uncovers or changes in any case.
    (void)repaint;
    m_pWidget->setGeometry(x, y, width, height);
}

BOOL CWnd::EnableWindow(BOOL enable) {
    const BOOL wasDisabled = !IsWindowEnabled();
    m_bEnabled = enable;
    // Disabled at once (clicks are refused from now on), but painted once at
    // the next pass of the event loop: a control disabled and enabled again
    // within one pass, as the buttons are around a short listing, isn't
    // painted at all.
    //
    // A disabled control keeps the focus of its window, as in the classic
    // API, and has it again when enabled (unless another control took it
    // meanwhile).  Qt would pass it on to the next control, which then takes
    // Enter, and costs both controls and the window behind them a paint.
    if (QWidget* w = m_pWidget.data())
        platform::ChangeQuietly(w, [&] {
            if (!enable && w->window()->focusWidget() == w) {
                w->clearFocus();
                auto& kept = keptFocus();
                kept.erase(std::remove(kept.begin(), kept.end(), nullptr), kept.end());
                if (std::find(kept.begin(), kept.end(), w) == kept.end()) kept.emplace_back(w);
            }
            w->setEnabled(enable != FALSE);
            if (enable && takeKeptFocus(w) && !w->window()->focusWidget()) w->setFocus(Qt::OtherFocusReason);
        }, enabledState);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_pWidget ? m_pWidget->isEnabled() : m_bEnabled; }

BOOL CWnd::IsIconic() const { return m_pWidget && m_pWidget->isMinimized(); }

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    HICON& slot = bigIcon ? m_hBigIcon : m_hSmallIcon;
    const HICON previous = slot;
    slot = icon;
    // Qt keeps one window icon with all its sizes; both slots name it.
    if (m_pWidget && icon) m_pWidget->setWindowIcon(IconToQIcon(icon));
    return previous;
}

HICON CWnd::GetIcon(BOOL bigIcon) const { return bigIcon ? m_hBigIcon : m_hSmallIcon; }

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
    if (bRevert) {
        m_pSystemMenu.reset();
        return nullptr;
    }
    if (!m_pSystemMenu) {
        m_pSystemMenu = std::make_unique<CMenu>();
        auto add = [this](UINT id, const char16_t* text) {
            m_pSystemMenu->AppendMenu(MF_STRING, id, UnicodeToCp932(QString::fromUtf16(text)).c_str());
        };
        // What the title bar's buttons do, for a window that has them (the
        // main window: a modal dialog has no task bar entry to come back
        // from, and keeps its size).
        const Qt::WindowFlags flags = m_pWidget ? m_pWidget->windowFlags() : Qt::WindowFlags();
        const bool maximizes = flags & Qt::WindowMaximizeButtonHint;
        if (maximizes) add(SC_RESTORE, u"元のサイズに戻す(&R)");
        if (flags & Qt::WindowMinimizeButtonHint) add(SC_MINIMIZE, u"最小化(&N)");
        if (maximizes) add(SC_MAXIMIZE, u"最大化(&X)");
        add(SC_CLOSE, u"閉じる(&C)\tAlt+F4");
    }
    return m_pSystemMenu.get();
}

void CWnd::ShowSystemMenu(const QPoint& screenPos) {
    CMenu* menu = GetSystemMenu(FALSE);
    const QPointer<QWidget> widget = m_pWidget;
    // A maximized window can be restored and not maximized again; a window
    // of its normal size the other way round.
    const bool maximized = widget && widget->isMaximized();
    menu->EnableMenuItem(SC_RESTORE, MF_BYCOMMAND | (maximized ? MF_ENABLED : MF_GRAYED));
    menu->EnableMenuItem(SC_MAXIMIZE, MF_BYCOMMAND | (maximized ? MF_GRAYED : MF_ENABLED));
    const UINT id = menu->TrackPopup(screenPos, widget);
    // The window may have gone while the menu was open.
    if (id && widget) SendMessage(WM_SYSCOMMAND, id);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    control.Attach(pDX->m_pDlgWnd->ControlWidget(id));
    pDX->m_pDlgWnd->RememberBound(control);
}
