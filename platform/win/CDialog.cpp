#include "platform/win/CDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QListWidget>

#include "platform/win/CWinApp.h"
#include "platform/win/DialogBuilder.h"
#include "platform/win/DialogHost.h"
#include "classic/Resources.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParent(parent) {}

CDialog::~CDialog() { delete m_pHost.data(); }

INT_PTR CDialog::DoModal() {
    const DialogTemplate* t = AfxFindDialogTemplate(m_nIDTemplate);
    if (!t || !QApplication::instance()) return -1;

    // A dialog opened without a parent belongs to the program's main window,
    // if that is up (and is not this dialog): it stays above it and is
    // placed over it.
    CWnd* owner = m_pParent;
    if (!owner && AfxGetApp() && AfxGetApp()->m_pMainWnd != this) owner = AfxGetApp()->m_pMainWnd;
    QWidget* ownerWidget = owner && owner->GetSafeWidget() ? owner->GetSafeWidget()->window() : nullptr;

    auto* host = new DialogHost(this, WindowShapeOf(t->style, t->exStyle, m_pParent != nullptr));
    m_pHost = host;
    BuildDialog(*host, *t);
    if (ownerWidget) host->setParent(ownerWidget, host->windowFlags());
    Attach(host);
    // A dialog that handles dropped files takes them.
    host->setAcceptDrops(FindMessageEntry(WM_DROPFILES, 0) != nullptr);
    for (const DialogItem& item : t->items) {
        if (item.kind == ControlKind::ListBox && (item.style & LBS_NOTIFY)) {
            // A double click on an entry tells the dialog (LBN_DBLCLK).
            if (auto* list = qobject_cast<QListWidget*>(host->control(item.id))) {
                const WORD id = static_cast<WORD>(item.id);
                QObject::connect(list, &QListWidget::itemDoubleClicked, host,
                                 [this, id] { SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK)); });
            }
            continue;
        }
        if (item.kind != ControlKind::PushButton && item.kind != ControlKind::DefPushButton) continue;
        auto* button = qobject_cast<QAbstractButton*>(host->control(item.id));
        if (!button) continue;
        // A button fills its own background with the window's colour (all
        // there is behind it: group box frames keep clear of the controls),
        // so that Qt takes it as opaque and repaints a pressed, released or
        // greyed button alone.  Else the window and the group box behind it
        // are repainted too, for the same picture (bench/NOTES.md has the
        // paints; tests/test_desktop.cpp compares the pictures).
        button->setBackgroundRole(QPalette::Window);
        button->setAutoFillBackground(true);
        const WORD id = static_cast<WORD>(item.id);
        QObject::connect(button, &QAbstractButton::clicked, host,
                         [this, id] { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); });
    }

    m_bEnded = false;
    m_nModalResult = -1;
    CDataExchange dx(this);
    DoDataExchange(&dx);
    const BOOL setFocus = OnInitDialog();

    if (!m_bEnded) {
        host->show();
        if (setFocus) {
            // The focus goes to the first control that is a tab stop.
            for (const DialogItem& item : t->items) {
                QWidget* w = host->control(item.id);
                if ((item.style & WS_TABSTOP) && w && w->isEnabled()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }

    SendMessage(WM_DESTROY);
    for (CWnd* control : m_bound) control->Detach();
    m_bound.clear();
    m_items.clear();
    Detach();
    host->allowClose();
    host->hide();
    delete host;
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_bEnded = true;
    if (m_pHost) {
        m_pHost->allowClose();
        m_pHost->hide();
    }
    if (m_pLoop) m_pLoop->exit(result);
}

BOOL CDialog::ContinueModal() const { return m_pLoop != nullptr && !m_bEnded; }

CWnd* CDialog::GetDlgItem(int id) {
    QWidget* w = ControlWidget(id);
    if (!w) return nullptr;
    auto& item = m_items[id];
    if (!item) {
        item = std::make_unique<CWnd>();
        item->Attach(w);
    }
    return item.get();
}

QWidget* CDialog::ControlWidget(int id) const { return m_pHost ? m_pHost->control(id) : nullptr; }

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            if (m_pHost) m_pHost->showMinimized();
            return 0;
        case SC_MAXIMIZE:
            if (m_pHost) m_pHost->showMaximized();
            return 0;
        case SC_RESTORE:
            if (m_pHost) m_pHost->showNormal();
            return 0;
        }
        return 0;
    case WM_CLOSE:
        // Closing a dialog is its Cancel command.
        return SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    case WM_PAINT:
        if (m_pHost) m_pHost->defaultPaint();
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
