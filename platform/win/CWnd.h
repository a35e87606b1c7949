#pragma once
// A window of the layer: a Qt widget seen through the classic window API.
// Messages reach WindowProc, which runs the handler from the message map or
// the default handling.  A CWnd that is bound to no widget keeps working on
// its own state, so code that drives controls runs without a screen too.

#include <QPointer>
#include <memory>
#include <vector>

#include "platform/win/CCmdTarget.h"
#include "platform/win/CMenu.h"
#include "classic/CString.h"

#include <QWidget>

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Binding to a widget (done by DDX_Control and by the dialog itself).
    void Attach(QWidget* widget);
    void Detach();
    QWidget* GetSafeWidget() const { return m_pWidget.data(); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Sends the message once the events pending now are handled; FALSE (and
    // nothing sent) without a widget, or if the widget goes first.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled now.
    LRESULT Default();

    virtual void SetWindowText(LPCTSTR text);
    virtual CString GetWindowText() const;
    void GetClientRect(LPRECT rect) const;
    // The window's rectangle on the screen: a control's own, a top-level
    // window's with its frame.
    void GetWindowRect(LPRECT rect) const;
    // A rectangle on the screen, in this window's client coordinates.
    void ScreenToClient(LPRECT rect) const;
    // Places a control in its parent's client area (a top-level window's
    // client area on the screen).
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // The window's system menu.  The window manager owns the title bar's
    // menu, so the layer keeps one of its own, shown by ShowSystemMenu (the
    // dialog opens it on Alt+Space and on a right click on its background).
    // It starts with the commands the layer carries out and lives as long as
    // the window.  bRevert: back to those commands; returns null then.
    CMenu* GetSystemMenu(BOOL bRevert);
    // Shows the system menu at a point of the screen; a chosen item arrives
    // as WM_SYSCOMMAND with its id.
    void ShowSystemMenu(const QPoint& screenPos);

protected:
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnAttached() {}
    virtual void OnDetaching() {}

    QPointer<QWidget> m_pWidget;

private:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    Message m_current{0, 0, 0};
    CString m_text;  // the text while no widget is bound
    BOOL m_bEnabled = TRUE;
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    std::unique_ptr<CMenu> m_pSystemMenu;
};

// Data exchange: binds dialog members to the dialog's controls by id.
class CDialog;
class CDataExchange {
public:
    explicit CDataExchange(CDialog* dialog) : m_pDlgWnd(dialog) {}
    CDialog* m_pDlgWnd;
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
